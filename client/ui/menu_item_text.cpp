/*
 * Reads menu texts, extracts their mnemonics and matches a typed letter against them.
 * AnswerMenuChar gets the texts through a callback, so owners with different item records can
 * share it.
 */
#include "menu_item_text.h"

#include <algorithm>
#include <cwctype>
#include <vector>

CString GetMenuItemText(HMENU menu, UINT position) {
    CString text;
    // The first call only asks for the length, which excludes the terminating null; hence the + 1
    // below.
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
        // For "A&&B&c" the pair at 1 is skipped and the "&" at 4 gives "C".
        if (text[i + 1] != L'&') return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[i + 1])));
        ++i;  // "&&" shows one "&"
    }
    return 0;
}

LRESULT AnswerMenuChar(HMENU menu, UINT typed, const std::function<const CString*(ULONG_PTR)>& textOf) {
    if (!::IsMenu(menu)) return 0;
    const auto key = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(typed)));
    std::vector<UINT> matches;
    int highlighted = -1;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const auto position = static_cast<UINT>(i);
        MENUITEMINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA | MIIM_FTYPE | MIIM_STATE;
        if (!::GetMenuItemInfo(menu, position, TRUE, &info)) continue;
        // Noted before the owner-draw test, so stepping can also start from an item that is not
        // matched itself.
        if (info.fState & MFS_HILITE) highlighted = i;
        if (!(info.fType & MFT_OWNERDRAW)) continue;
        const CString* text = textOf(info.dwItemData);
        if (text && GetMenuMnemonic(*text) == key) matches.push_back(position);
    }
    if (matches.empty()) return 0;
    if (matches.size() == 1) return MAKELRESULT(static_cast<WORD>(matches.front()), MNC_EXECUTE);
    // With matches 1, 4 and 6, highlight 4 leads to 6, highlight 6 wraps round to 1, and no
    // highlight (-1) gives 1.
    const auto next = std::find_if(matches.begin(), matches.end(),
                                   [&](UINT position) { return static_cast<int>(position) > highlighted; });
    return MAKELRESULT(static_cast<WORD>(next != matches.end() ? *next : matches.front()), MNC_SELECT);
}
