/*
 * Divides the client area from the bottom up into strip, optional bar and video area, and paints
 * strip and video background in one buffer. Mouse input goes to strip_, and a change of the
 * pressed or hovered button invalidates just that button's rectangle, leaving the drawing to
 * OnPaint. The derived class supplies the actions, tips and looks through its virtual methods.
 */
#include "playback_pane.h"

BEGIN_MESSAGE_MAP(CPlaybackPane, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CPlaybackPane::CPlaybackPane(UINT templateId, CWnd* parent, std::vector<PaneStrip::Button> buttons)
    : CDialog(templateId, parent), strip_(std::move(buttons)) {}

void CPlaybackPane::CreatePaneParts() {
    video_.Create(this);
    strip_.Load();
}

void CPlaybackPane::RepaintButton(int code) {
    if (!m_hWnd) return;
    const CRect rect = strip_.RectOf(code);
    InvalidateRect(&rect, FALSE);
}

void CPlaybackPane::OnPaint() {
    CPaintDC screen(this);
    CRect client;
    GetClientRect(&client);
    CDC& dc = buffer_.Begin(screen, client.Size());
    const int stripTop = client.bottom - PaneStrip::kHeight;
    // The lower limit of 0 keeps the rectangle from turning upside down when the pane is lower
    // than strip and bar together.
    CRect video(client.left, client.top, client.right, std::max(0, stripTop - BarHeight()));
    dc.FillSolidRect(&video, PaneStrip::kVideoColor);
    strip_.PaintStrip(dc, client, stripTop);
    PaintStrip(dc, client);
    buffer_.End(screen);
}

BOOL CPlaybackPane::OnEraseBkgnd(CDC*) { return TRUE; }

void CPlaybackPane::OnLButtonDown(UINT nFlags, CPoint point) {
    SetFocus();  // the pane's keys work once it was clicked
    if (strip_.Press(point)) RepaintButton(strip_.PressedCode());
    CDialog::OnLButtonDown(nFlags, point);
}

void CPlaybackPane::OnLButtonUp(UINT nFlags, CPoint point) {
    const int code = strip_.Release();
    // A negative code means there is no button to act on.
    if (code >= 0) {
        RepaintButton(code);
        ActOn(code);
    }
    CDialog::OnLButtonUp(nFlags, point);
}

void CPlaybackPane::OnMouseMove(UINT nFlags, CPoint point) {
    // The old code is read first because TrackTooltip can change it; the button left and the
    // button entered both need a repaint.
    const int hovered = strip_.HoveredCode();
    strip_.TrackTooltip(*this, point, [this](int code) { return TipOf(code); });
    if (strip_.HoveredCode() != hovered) {
        RepaintButton(hovered);
        RepaintButton(strip_.HoveredCode());
    }
    CDialog::OnMouseMove(nFlags, point);
}

BOOL CPlaybackPane::PreTranslateMessage(MSG* pMsg) {
    strip_.RelayTooltip(*this, pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}
