/*
 * Slides a docked pane in and out at an edge of its parent and draws its caption and buttons in
 * the non-client area. StartSlide sets the step and the timer, OnTimer counts the steps, and
 * MoveToSlideStep places the window relative to m_rcShown, which must hold the fully shown
 * rectangle by then. While the pane is out, a second timer watches for the cursor leaving and
 * starts the slide back. Hit testing, painting and the mouse handlers share button and caption
 * rectangles in window coordinates.
 */
#include "ah_float_wnd.h"

#include "edge_bar_core.h"

#include "auto_hide_bar.h"

IMPLEMENT_DYNAMIC(CAHFloatWnd, CWnd)

BEGIN_MESSAGE_MAP(CAHFloatWnd, CWnd)
ON_WM_NCCALCSIZE()
ON_WM_NCHITTEST()
ON_WM_NCPAINT()
ON_WM_NCMOUSEMOVE()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONUP()
ON_WM_MOUSEACTIVATE()
ON_WM_SHOWWINDOW()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

// The caption band: 2 to 18 px below the window's top; the buttons' room at its right end.
constexpr int kBandTop = 2;
constexpr int kBandBottom = 18;

}  // namespace

CAHFloatWnd::CAHFloatWnd() { m_font.CreatePointFont(85, L"Tahoma"); }

BOOL CAHFloatWnd::Create(CWnd* pParent, const CRect& rect, DWORD dwAlign, CHideItem* pOwner) {
    LPCTSTR className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_THICKFRAME;
    // Set before CreateEx, because creation already sends WM_NCCALCSIZE, whose handler reads
    // m_dwAlign through Insets.
    m_dwAlign = dwAlign;
    m_pOwnerItem = pOwner;
    if (!CWnd::CreateEx(0, className, L"", style, rect, pParent, 0)) return FALSE;
    // The window waits hidden; the slide steps show it through SWP_SHOWWINDOW.
    ShowWindow(SW_HIDE);
    return TRUE;
}

// The margins between window and client area. The top one of 21 holds the caption band; for a pane
// at the left or right, the side facing the frame's centre gets the width of the sizing border.
CRect CAHFloatWnd::Insets() const {
    const int frame = ::GetSystemMetrics(SM_CXFRAME);
    switch (m_dwAlign) {
        case CBRS_ALIGN_TOP: return CRect(1, 21, 2, 4);
        case CBRS_ALIGN_BOTTOM: return CRect(1, 21, 2, 3);
        case CBRS_ALIGN_LEFT: return CRect(1, 21, frame + 1, 1);
        default: return CRect(frame + 1, 21, 2, 1);
    }
}

void CAHFloatWnd::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
    // Copied before the base call, which overwrites rgrc[0] with its own client rectangle.
    const CRect window(lpncsp->rgrc[0]);
    CWnd::OnNcCalcSize(bCalcValidRects, lpncsp);
    const CRect inset = Insets();
    CRect client(window.left + inset.left, window.top + inset.top, window.right - inset.right,
                 window.bottom - inset.bottom);
    // A window smaller than its margins would give a negative size. With a height of 5 at the top
    // edge, the client would run from 21 to 1; it becomes empty at 21 instead.
    if (client.right < client.left) client.right = client.left;
    if (client.bottom < client.top) client.bottom = client.top;
    lpncsp->rgrc[0] = client;
    // In window coordinates, one pixel left of the client area and as wide. A top pane 200 wide
    // has a client width of 197, so its caption runs from 0 to 197.
    m_rcCaption = CRect(inset.left - 1, kBandTop, inset.left - 1 + client.Width(), kBandBottom);
}

LRESULT CAHFloatWnd::OnNcHitTest(CPoint point) {
    CRect window;
    GetWindowRect(&window);
    // The point comes in screen coordinates; the button and caption rectangles start at the
    // window's corner.
    const CPoint at = point - window.TopLeft();
    const bool wasHovering = m_btnClose.m_bHover || m_btnPin.m_bHover;
    if (m_btnClose.GetRect().PtInRect(at)) return HTFLOATCLOSE;
    if (m_btnPin.GetRect().PtInRect(at)) return HTPIN;
    // The pointer is on neither button now, so a highlight left from before is cleared and painted
    // away.
    if (wasHovering) {
        m_btnClose.m_bHover = m_btnPin.m_bHover = FALSE;
        RepaintFrame();
    }
    if (m_rcCaption.PtInRect(at)) return HTFLOATCAPTION;
    // Only the border facing the frame's centre resizes; the window never moves.
    return docking::FacingBorderHit(m_dwAlign, CWnd::OnNcHitTest(point));
}

void CAHFloatWnd::OnNcPaint() {
    CWindowDC dc(this);
    CRect window;
    GetWindowRect(&window);
    window.OffsetRect(-window.TopLeft());
    CRect client;
    GetClientRect(&client);
    // GetClientRect starts at 0,0; the shift brings it into window coordinates, so that the
    // exclusion keeps the fill below off the client area.
    client.OffsetRect(Insets().TopLeft());
    dc.ExcludeClipRect(&client);

    dc.FillSolidRect(&window, ::GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&window, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_3DDKSHADOW));
    docking::PaintSlideCaption(&dc, m_rcCaption, m_strCaption, m_bActive, &m_font, m_btnClose, m_btnPin,
                               window.Width());
}

// Sets both buttons from the pointer and the left mouse button: pushed when over and down,
// hovering when over and not down. The result tells whether a repaint is needed, which saves
// flicker on plain moves.
bool CAHFloatWnd::TrackButtons(CPoint at) {
    const BOOL down = ::GetKeyState(VK_LBUTTON) < 0;
    bool changed = false;
    for (docking::CMyButton* button :
         {static_cast<docking::CMyButton*>(&m_btnClose), static_cast<docking::CMyButton*>(&m_btnPin)}) {
        const BOOL over = button->GetRect().PtInRect(at);
        const BOOL pushed = over && down, hover = over && !down;
        changed = changed || pushed != button->m_bPushed || hover != button->m_bHover;
        button->m_bPushed = pushed;
        button->m_bHover = hover;
    }
    return changed;
}

void CAHFloatWnd::OnNcMouseMove(UINT nHitTest, CPoint point) {
    CRect window;
    GetWindowRect(&window);
    if (TrackButtons(point - window.TopLeft())) RepaintFrame();
    // Once the mouse has moved over the frame, the leave check may close the pane again.
    m_bKeepOpen = FALSE;
    CWnd::OnNcMouseMove(nHitTest, point);
}

void CAHFloatWnd::OnNcLButtonDown(UINT nHitTest, CPoint point) {
    CRect window;
    GetWindowRect(&window);
    const CPoint at = point - window.TopLeft();
    bool changed = !m_bActive;
    m_bActive = TRUE;
    for (docking::CMyButton* button :
         {static_cast<docking::CMyButton*>(&m_btnClose), static_cast<docking::CMyButton*>(&m_btnPin)}) {
        const BOOL pushed = button->GetRect().PtInRect(at);
        changed = changed || pushed != button->m_bPushed;
        button->m_bPushed = pushed;
    }
    if (changed) RepaintFrame();
    // The window's own three hit codes end here; the others, such as the sizing borders, go on to
    // the default handling.
    if (nHitTest != HTFLOATCLOSE && nHitTest != HTPIN && nHitTest != HTFLOATCAPTION)
        CWnd::OnNcLButtonDown(nHitTest, point);
}

void CAHFloatWnd::OnNcLButtonUp(UINT nHitTest, CPoint point) {
    m_btnClose.m_bPushed = m_btnPin.m_bPushed = FALSE;
    if (nHitTest == HTFLOATCLOSE) {
        // Closed, it stays closed: no timer slides it back.
        StopSliding();
        ShowWindow(SW_HIDE);
        return;
    }
    if (nHitTest == HTPIN && m_pOwnerItem) {
        // Restoring deletes the group that embeds this window: after this handler returned.
        m_pOwnerItem->PostRestore();
        return;
    }
    CWnd::OnNcLButtonUp(nHitTest, point);
}

int CAHFloatWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    m_bActive = TRUE;
    RepaintFrame();
    SetFocus();
    return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

void CAHFloatWnd::OnShowWindow(BOOL bShow, UINT nStatus) {
    CWnd::OnShowWindow(bShow, nStatus);
    // Active only when the focus is on this window itself; focus in its child does not count.
    m_bActive = GetFocus() == this;
}

void CAHFloatWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // Only the first child is fitted; it fills the whole client area.
    if (CWnd* child = GetWindow(GW_CHILD)) child->MoveWindow(0, 0, cx, cy);
    RepaintFrame();
}

void CAHFloatWnd::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    CWnd::OnGetMinMaxInfo(lpMMI);
    if (m_bSliding) lpMMI->ptMinTrackSize = CPoint(5, 5);
}

void CAHFloatWnd::StartSlide(UINT_PTR nTimer) {
    m_bSliding = TRUE;
    // Steps run from 0 to 5, where 5 is fully shown; a slide in goes one further, to -1, which is
    // fully hidden.
    m_nSteps = 6;
    if (nTimer == kTimerSlideOut) {
        SetTimer(kTimerLeaveCheck, kLeaveCheckPeriod);
        m_nStep = 0;
    } else {
        m_nStep = m_nSteps - 1;
        // The page remembers the rectangle before the first step moves the window away.
        if (m_pPage) GetWindowRect(&m_pPage->m_rcFloat);
        KillTimer(kTimerLeaveCheck);
    }
    // Only one slide timer may run: turning round in mid-slide would otherwise have both pulling
    // at m_nStep.
    if (m_nSlideTimer) KillTimer(m_nSlideTimer);
    m_nSlideTimer = nTimer;
    SetTimer(nTimer, kSlidePeriod);
}

void CAHFloatWnd::StopSliding() {
    // Killing a timer that is not running does nothing, so all three go without a check.
    for (UINT_PTR timer : {kTimerLeaveCheck, kTimerSlideOut, kTimerSlideIn}) KillTimer(timer);
    m_nSlideTimer = 0;
    m_nStep = m_nSteps - 1;
    m_bSliding = FALSE;
}

void CAHFloatWnd::MoveToSlideStep() {
    CRect rect = m_rcShown;
    const int width = rect.Width(), height = rect.Height();
    // The part still hidden at this step. For a width of 100, step 1 hides 100 - 200 / 6 = 67,
    // step 5 hides 0 and step -1 hides all 100. Multiplying before dividing makes the last step
    // land exactly.
    const int hiddenX = width - (m_nStep + 1) * width / m_nSteps;
    const int hiddenY = height - (m_nStep + 1) * height / m_nSteps;
    switch (m_dwAlign) {
        // The offset goes towards the pane's own edge, so the window keeps its size and comes out
        // from there.
        case CBRS_ALIGN_LEFT: rect.OffsetRect(-hiddenX, 0); break;
        case CBRS_ALIGN_TOP: rect.OffsetRect(0, -hiddenY); break;
        case CBRS_ALIGN_RIGHT: rect.OffsetRect(hiddenX, 0); break;
        default: rect.OffsetRect(0, hiddenY); break;
    }
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW | SWP_NOZORDER);
    Invalidate(FALSE);
}

void CAHFloatWnd::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
        case kTimerSlideOut:
            // From step 0, five ticks move the window to steps 1 to 5; the sixth settles it on
            // m_rcShown and ends the slide.
            if (m_nStep < m_nSteps - 1) {
                ++m_nStep;
                MoveToSlideStep();
                return;
            }
            SetWindowPos(nullptr, m_rcShown.left, m_rcShown.top, m_rcShown.Width(), m_rcShown.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE);
            Invalidate(TRUE);
            KillTimer(kTimerSlideOut);
            m_nSlideTimer = 0;
            m_nStep = 0;
            m_bSliding = FALSE;
            return;
        case kTimerSlideIn:
            // From step 5, six ticks lead to step -1, with the window wholly past its edge; only
            // the seventh hides it.
            if (m_nStep >= 0) {
                --m_nStep;
                MoveToSlideStep();
                return;
            }
            KillTimer(kTimerSlideIn);
            m_nSlideTimer = 0;
            ShowWindow(SW_HIDE);
            m_nStep = m_nSteps - 1;
            m_bSliding = FALSE;
            return;
        case kTimerLeaveCheck: {
            CRect window;
            GetWindowRect(&window);
            CPoint cursor;
            ::GetCursorPos(&cursor);
            // The pane stays while the cursor is on it, while it is told to stay open, or while a
            // window of this thread has the mouse captured, as during a drag.
            if (window.PtInRect(cursor) || m_bKeepOpen || ::GetCapture()) return;
            KillTimer(kTimerLeaveCheck);
            StartSlide(kTimerSlideIn);
            return;
        }
        default: CWnd::OnTimer(nIDEvent);
    }
}
