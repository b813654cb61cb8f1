/*
 * Draws a button by its press, toggle, disabled and hover state. The first mouse movement sets the
 * hover flag and asks for a leave message, which clears it again; both invalidate the button so
 * that DrawItem picks the matching image. The background is saved at the first drawing and reused
 * until marked stale. The tooltip is made on demand by whichever of the tip text, message relay or
 * mouse movement needs it first.
 */
#include "hover_button.h"

#include "playback_state.h"

BEGIN_MESSAGE_MAP(CHoverButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_MOUSEHOVER()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

int CHoverButton::ImageFor(bool pressed, bool toggled, bool disabled, bool hovered) {
    // Toggled on wins over disabled, so a disabled button that is toggled on still shows image 2.
    if (pressed || toggled) return 2;
    if (disabled) return 3;
    return hovered ? 1 : 0;
}

void CHoverButton::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    // The type bits are replaced as a whole: button types are values within BS_TYPEMASK, and
    // combining two could give a third.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

CToolTipCtrl& CHoverButton::Tooltip() {
    // Creation is tried again on each call until it succeeds, so callers check the handle before
    // using the control.
    if (!tooltip_.GetSafeHwnd() && tooltip_.Create(this)) {
        tooltip_.AddTool(this, tipText_);
        tooltip_.Activate(FALSE);
    }
    return tooltip_;
}

void CHoverButton::SetTooltipText(LPCWSTR text) {
    // Stored before Tooltip() runs, so that a control created by this call already gets the new
    // text.
    tipText_ = text;
    if (Tooltip().GetSafeHwnd()) tooltip_.UpdateTipText(tipText_, this);
}

BOOL CHoverButton::PreTranslateMessage(MSG* pMsg) {
    if (Tooltip().GetSafeHwnd()) tooltip_.RelayEvent(pMsg);
    return CButton::PreTranslateMessage(pMsg);
}

void CHoverButton::OnMouseMove(UINT nFlags, CPoint point) {
    // Only the first movement after entering gets in here. A tracking request ends with its leave
    // message, so OnMouseLeave clears the flag to let the next entry ask again. If the request
    // fails, the flag stays false and the next movement retries.
    if (!tracking_) {
        hovered_ = true;
        if (Tooltip().GetSafeHwnd()) tooltip_.Activate(TRUE);
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, m_hWnd, 1};
        tracking_ = ::TrackMouseEvent(&track) != FALSE;
        Invalidate();
    }
    CButton::OnMouseMove(nFlags, point);
}

void CHoverButton::OnMouseLeave() {
    if (tooltip_.GetSafeHwnd()) tooltip_.Activate(FALSE);
    tracking_ = false;
    hovered_ = false;
    Invalidate();
    CButton::OnMouseLeave();
}

void CHoverButton::OnMouseHover(UINT, CPoint) {}

BOOL CHoverButton::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (const HCURSOR cursor = GetFrameCursor()) {
        ::SetCursor(cursor);
        return TRUE;
    }
    return CButton::OnSetCursor(pWnd, nHitTest, message);
}

void CHoverButton::SaveBackground(CDC& dc, const CRect& rect) {
    CWnd* parent = GetParent();
    if (!parent) return;
    CRect inParent = rect;
    // The pixels come from the parent's DC, so the rectangle is moved to its coordinates: for a
    // button at (40, 10), the point (0, 0) becomes (40, 10).
    MapWindowPoints(parent, &inParent);
    CClientDC parentDc(parent);
    background_.DeleteObject();
    background_.CreateCompatibleBitmap(&dc, rect.Width(), rect.Height());
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* previous = memory.SelectObject(&background_);
    memory.BitBlt(0, 0, rect.Width(), rect.Height(), &parentDc, inParent.left, inParent.top, SRCCOPY);
    // Deselected because a bitmap can be in only one DC at a time, and DrawItem selects it into
    // another.
    memory.SelectObject(previous);
    backgroundStale_ = false;
}

void CHoverButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    const CRect rect(lpDrawItemStruct->rcItem);
    if (backgroundStale_ || !background_.GetSafeHandle()) SaveBackground(*dc, rect);
    if (background_.GetSafeHandle()) {
        CDC memory;
        memory.CreateCompatibleDC(dc);
        CBitmap* previous = memory.SelectObject(&background_);
        dc->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
        memory.SelectObject(previous);
    }
    const bool pressed = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    if (pressed && toggleMode_) toggled_ = !toggled_;
    const bool disabled = (lpDrawItemStruct->itemState & ODS_DISABLED) != 0;
    const int image = ImageFor(pressed, toggleMode_ && toggled_, disabled, hovered_);
    // With fewer images than the state needs, just the background is drawn.
    if (imageList.GetSafeHandle() && image < imageList.GetImageCount())
        imageList.Draw(dc, image, CPoint(rect.left, rect.top), ILD_TRANSPARENT);
}
