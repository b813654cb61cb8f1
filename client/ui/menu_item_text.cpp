#include "menu_item_text.h"

CString GetMenuItemText(HMENU menu, UINT position) {
    CString text;
    const int length = ::GetMenuString(menu, position, nullptr, 0, MF_BYPOSITION);
    if (length <= 0) return text;
    const int copied = ::GetMenuString(menu, position, text.GetBuffer(length + 1), length + 1, MF_BYPOSITION);
    text.ReleaseBuffer(copied);
    return text;
}
