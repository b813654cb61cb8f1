/*
 * Docked bars share one rectangle: TakeSide cuts a strip off layout.rect for the calling bar, so
 * each later bar sees only what remains and the order of calls decides the layout. Positions are
 * compared and set in the parent's coordinates.
 */
#include "bar_layout.h"

#include <algorithm>

namespace px::mfc {

CRect RectInParent(HWND hWnd) {
    CRect rect;
    ::GetWindowRect(hWnd, &rect);
    // For a pop-up, ::GetParent gives the owner, so without the style test its screen rectangle
    // would be mapped into the owner's coordinates.
    HWND parent = (::GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD) ? ::GetParent(hWnd) : 0;
    if (parent) ::MapWindowPoints(0, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

HDWP PlaceWindow(HDWP hDWP, HWND hWnd, const CRect& rect) {
    if (!hDWP || RectInParent(hWnd) == rect) return hDWP;
    return ::DeferWindowPos(hDWP, hWnd, 0, rect.left, rect.top, rect.Width(), rect.Height(),
                            SWP_NOACTIVATE | SWP_NOZORDER);
}

void TakeSide(AFX_SIZEPARENTPARAMS& layout, HWND hWnd, DWORD align, CSize size) {
    CRect rect(layout.rect);
    // A bar asking for 40 with 30 left gets 30, leaving layout.rect empty rather than inverted.
    size.cx = std::min(size.cx, static_cast<LONG>(rect.Width()));
    size.cy = std::min(size.cy, static_cast<LONG>(rect.Height()));
    if (align & CBRS_ALIGN_TOP) {
        rect.bottom = rect.top + size.cy;
        rect.right = rect.left + size.cx;
        layout.rect.top += size.cy;
    } else if (align & CBRS_ALIGN_BOTTOM) {
        rect.top = rect.bottom - size.cy;
        rect.right = rect.left + size.cx;
        layout.rect.bottom -= size.cy;
    } else if (align & CBRS_ALIGN_LEFT) {
        rect.right = rect.left + size.cx;
        rect.bottom = rect.top + size.cy;
        layout.rect.left += size.cx;
    } else {
        rect.left = rect.right - size.cx;
        rect.bottom = rect.top + size.cy;
        layout.rect.right -= size.cx;
    }
    // Horizontal bars of 200 by 20 and 150 by 30 total 200 by 50.
    if (align & CBRS_ORIENT_HORZ) {
        layout.sizeTotal.cy += size.cy;
        layout.sizeTotal.cx = std::max(layout.sizeTotal.cx, size.cx);
    } else {
        layout.sizeTotal.cx += size.cx;
        layout.sizeTotal.cy = std::max(layout.sizeTotal.cy, size.cy);
    }
    // DeferWindowPos may return another handle, or null on failure, so its result must replace the
    // batch.
    layout.hDWP = PlaceWindow(layout.hDWP, hWnd, rect);
}

}  // namespace px::mfc
