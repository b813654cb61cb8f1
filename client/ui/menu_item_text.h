// An item's text read at its real length, whatever it is (no fixed buffer cuts it).
#pragma once

#include "afxwin.h"

// The text of the item at `position` of `menu`; empty for a missing item or one without text.
CString GetMenuItemText(HMENU menu, UINT position);
