/*
 * Converts between a stored number and a combo box selection through the entries' text, keeping no
 * state.
 */
#include "settings_boxes.h"

#include <cwchar>

BOOL SelectNumber(CComboBox& box, int value) {
    CString text;
    text.Format(L"%d", value);
    const int found = box.FindString(-1, text);
    box.SetCurSel(found);
    return found >= 0 ? TRUE : FALSE;
}

BOOL SelectedNumber(const CComboBox& box, int& value) {
    const int selected = box.GetCurSel();
    if (selected < 0) return FALSE;
    CString text;
    box.GetLBText(selected, text);
    // Parsing stops at the first non-digit: "25 fps" reads as 25.
    value = static_cast<int>(std::wcstol(text, nullptr, 10));
    return TRUE;
}
