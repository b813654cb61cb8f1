// Menu item texts: read at their real length (no fixed buffer cuts them), and their mnemonic.
#pragma once

#include "afxwin.h"

// The text of the item at `position` of `menu`; empty for a missing item or one without text.
CString GetMenuItemText(HMENU menu, UINT position);

// The character after the first "&" that is not part of "&&", upper-cased; 0 when there is
// none ("&" missing or last).
wchar_t GetMenuMnemonic(const CString& text);
