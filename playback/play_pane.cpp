/*
 * Paints a bar filled from the left in proportion to position_ over range_, and converts a mouse x
 * into seconds for the parent. Painting goes through buffer_ and covers the whole client area.
 * hovered_ is set by the first mouse move and cleared on leave, and the cursor choice depends on
 * it.
 */
#include "play_pane.h"

#include <algorithm>

#include "playback_messages.h"

BEGIN_MESSAGE_MAP(CPlayPane, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

void CPlayPane::SetColors(COLORREF frame, COLORREF track, COLORREF fill) {
    frame_ = frame;
    track_ = track;
    fill_ = fill;
}

int CPlayPane::SecondAt(int x, int width, int range) {
    // int64_t keeps range * x from overflowing. The division rounds down: x 50 on a bar 200 wide
    // with range 3601 gives 900, and x at the full width gives range itself.
    if (width <= 0) return -1;
    x = std::clamp(x, 0, width);
    return static_cast<int>(static_cast<int64_t>(range) * x / width);
}

void CPlayPane::OnPaint() {
    CPaintDC screen(this);
    CRect client;
    GetClientRect(&client);
    CDC& dc = buffer_.Begin(screen, client.Size());
    dc.FillSolidRect(&client, frame_);
    CRect track = client;
    track.DeflateRect(0, 3);
    dc.FillSolidRect(&track, track_);
    // A range of 0 would divide by zero, so then only the empty track shows.
    if (range_ > 0) {
        const double part = static_cast<double>(client.Width()) * std::clamp(position_, 0, range_) / range_;
        CRect filled = track;
        filled.right = filled.left + static_cast<int>(part);
        dc.FillSolidRect(&filled, fill_);
    }
    buffer_.End(screen);
}

BOOL CPlayPane::OnEraseBkgnd(CDC*) { return TRUE; }

void CPlayPane::OnLButtonDown(UINT nFlags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    const int second = SecondAt(point.x, client.Width(), range_);
    if (second >= 0) GetParent()->PostMessage(WM_SEEK_TO, static_cast<WPARAM>(second), 0);
    CStatic::OnLButtonDown(nFlags, point);
}

void CPlayPane::OnMouseMove(UINT nFlags, CPoint point) {
    if (!hovered_) {
        // Leave tracking ends once it has fired, so the first move after each leave asks for it
        // again.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, m_hWnd, 100};
        ::TrackMouseEvent(&track);
        hovered_ = true;
    }
    CStatic::OnMouseMove(nFlags, point);
}

void CPlayPane::OnMouseLeave() {
    hovered_ = false;
    ::SetCursor(::LoadCursor(0, IDC_ARROW));
    CStatic::OnMouseLeave();
}

BOOL CPlayPane::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (!hovered_) return CStatic::OnSetCursor(pWnd, nHitTest, message);
    ::SetCursor(::LoadCursor(0, IDC_HAND));
    return TRUE;
}
