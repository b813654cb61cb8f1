// The number boxes of the settings pages: lists of numbers, each selected by the entry whose
// text begins with the stored value, and read back as the selected entry's number.
#pragma once

#include "afxwin.h"

// Selects the first entry whose text begins with `value` in decimal; FALSE, nothing selected,
// when no entry does.
BOOL SelectNumber(CComboBox& box, int value);
// The selected entry's number into `value`; FALSE, `value` unchanged, when nothing is selected.
BOOL SelectedNumber(const CComboBox& box, int& value);
