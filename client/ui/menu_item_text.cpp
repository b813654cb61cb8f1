#include "menu_item_text.h"

#include <cwctype>

CString GetMenuItemText(HMENU menu, UINT position) {
    CString text;
    const int length = ::GetMenuString(menu, position, nullptr, 0, MF_BYPOSITION);
    if (length <= 0) return text;
    const int copied = ::GetMenuString(menu, position, text.GetBuffer(length + 1), length + 1, MF_BYPOSITION);
    text.ReleaseBuffer(copied);
    return text;
}

wchar_t GetMenuMnemonic(const CString& text) {
    const int length = text.GetLength();
    for (int i = 0; i + 1 < length; ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] != L'&') return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[i + 1])));
        ++i;  // "&&" shows one "&"
    }
    return 0;
}
