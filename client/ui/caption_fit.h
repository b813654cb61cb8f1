// How captions and tabs of the docking bars fit the room they have: texts shortened with an
// ellipsis, tabs squeezed into their row.
#pragma once

#include <vector>

#include "afxwin.h"

namespace docking {

// While `text` is wider than `width` in the DC's font, it loses its last 2 characters, at most
// 10 times; shortened, it loses 2 more and ends with "...". Never shorter than empty.
CString ShortenText(CDC* pDC, CString text, int width);
// While `text` is wider than `width`, it loses its last character, down to empty; shortened,
// it loses one more and ends with "...".
CString ShortenTextByChars(CDC* pDC, CString text, int width);

// The rectangles of tabs of the given widths in `row`, left to right: a tab of width w at x
// spans x to x + w - 1 and the next starts one pixel after it. When the widths add up to more
// than the row's width, each tab spans x to x + min(w, row width / count), so every tab gets
// a share; a row too narrow for any gives empty tabs, never negative ones.
std::vector<CRect> LayoutTabs(const std::vector<int>& widths, const CRect& row);

}  // namespace docking
