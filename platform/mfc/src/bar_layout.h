// Helpers of the bars' answers to WM_SIZEPARENT.
#pragma once

#include "afx_frame.h"

namespace px::mfc {

// The window's rectangle in its parent's client coordinates.
CRect RectInParent(HWND hWnd);
// Moves hWnd to rect (parent's client coordinates) in hDWP's batch when it is not there already;
// a batch of null (measuring) moves nothing. Returns the batch.
HDWP PlaceWindow(HDWP hDWP, HWND hWnd, const CRect& rect);
// Gives the bar hWnd `size` (clipped to what is left) on the side of `align` (CBRS_ALIGN_*) of
// layout.rect, takes that space away and places the bar.
void TakeSide(AFX_SIZEPARENTPARAMS& layout, HWND hWnd, DWORD align, CSize size);

// Posted to a floating frame its last bar left: it goes unless a bar came meanwhile. In the
// framework's private range next to WM_SIZEPARENT.
constexpr UINT kDestroyEmptyFloatingFrame = 0x037E;

}  // namespace px::mfc
