/*
 * Shows drag feedback in a pop-up window that is created at the first visible frame and reused
 * until the object dies. Show logs each request in a per-thread trace before acting on it, so
 * hidden and failed ones count too. OnPaint fills the window, and the region set by Show cuts the
 * fill down to a ring.
 */
#include "drag_overlay.h"

#include "afx_app.h"
#include "afx_gdi.h"

namespace px::mfc {

namespace {

std::vector<DragFeedbackFrame>& Trace() {
    thread_local std::vector<DragFeedbackFrame> trace;
    return trace;
}

}  // namespace

const std::vector<DragFeedbackFrame>& DragFeedbackTrace() { return Trace(); }

BEGIN_MESSAGE_MAP(DragOverlay, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

DragOverlay::~DragOverlay() {
    if (m_hWnd) DestroyWindow();
}

void DragOverlay::BeginTrace() { Trace().clear(); }

void DragOverlay::Show(const CRect& rect, CSize size) {
    Trace().push_back({rect, size});
    if (size.cx <= 0 && size.cy <= 0) {
        if (m_hWnd) ShowWindow(SW_HIDE);
        return;
    }
    if (!m_hWnd && !CreateEx(WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                             AfxRegisterWndClass(0), nullptr, WS_POPUP, rect, nullptr, 0))
        return;
    HRGN ring = ::CreateRectRgn(0, 0, rect.Width(), rect.Height());
    HRGN inside = ::CreateRectRgn(size.cx, size.cy, rect.Width() - size.cx, rect.Height() - size.cy);
    ::CombineRgn(ring, ring, inside, RGN_DIFF);
    ::DeleteObject(inside);
    SetWindowPos(&wndTopMost, rect.left, rect.top, rect.Width(), rect.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The system owns the region after this call, so only the inner one is deleted here.
    SetWindowRgn(ring, TRUE);
}

void DragOverlay::OnPaint() {
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    dc.FillSolidRect(&rect, RGB(0, 0, 0));
    dc.FillRect(&rect, CDC::GetHalftoneBrush());
}

}  // namespace px::mfc
