// Menu item texts: read at their real length (no fixed buffer cuts them), their mnemonic, and
// the answer an owner of owner-drawn items gives the menu loop for a typed letter.
#pragma once

#include <functional>

#include "afxwin.h"

// The text of the item at `position` of `menu`; empty for a missing item or one without text.
CString GetMenuItemText(HMENU menu, UINT position);

// The character after the first "&" that is not part of "&&", upper-cased; 0 when there is
// none ("&" missing or last).
wchar_t GetMenuMnemonic(const CString& text);

// What the owner of owner-drawn items answers to WM_MENUCHAR: the menu loop cannot read what
// such items show, so the owner matches `typed` against the mnemonics of the texts it keeps.
// `textOf` gives the text behind an owner-drawn item's data, null for items that are not the
// owner's. One match runs (MNC_EXECUTE); several are stepped through, the first after the
// highlighted item selected (MNC_SELECT); none answers 0, the loop's default.
LRESULT AnswerMenuChar(HMENU menu, UINT typed, const std::function<const CString*(ULONG_PTR)>& textOf);
