/*
 * Gives a pop-up window a caption of its own by enlarging the non-client area, painting it and
 * hit-testing its two buttons there. The size calculation reserves the band, CaptionBand finds it
 * again from the resulting client area, and the hit codes returned for the buttons come back in
 * the button-up handler. Losing activation hides the window without destroying it, so its owner
 * item can show it again.
 */
#include "ah_float_wnd.h"

#include <algorithm>

#include "auto_hide_bar.h"
#include "edge_bar_core.h"

namespace brindle {

IMPLEMENT_DYNAMIC(CAHFloatWnd, CWnd)

BEGIN_MESSAGE_MAP(CAHFloatWnd, CWnd)
ON_WM_NCCALCSIZE()
ON_WM_NCHITTEST()
ON_WM_NCPAINT()
ON_WM_NCACTIVATE()
ON_WM_NCLBUTTONUP()
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// The caption above the default non-client area.
constexpr int kCaptionHeight = 20;

}  // namespace

CAHFloatWnd::CAHFloatWnd() { m_font.CreatePointFont(85, L"Tahoma"); }

BOOL CAHFloatWnd::Create(CWnd* pOwner, const CRect& rect, DWORD dwAlign, CHideItem* pItem) {
    m_dwAlign = dwAlign;
    m_pOwnerItem = pItem;
    LPCTSTR className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    if (!CWnd::CreateEx(0, className, L"", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_THICKFRAME, rect, pOwner,
                        0))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

CRect CAHFloatWnd::CaptionBand() const {
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    ClientToScreen(&client);
    client.OffsetRect(-window.TopLeft());
    // The band sits in the strip above the client area, 2 px clear at both ends: a client top at
    // window y 27 gives 9 to 25, 16 px high.
    return CRect(client.left, client.top - kCaptionHeight + 2, client.right, client.top - 2);
}

void CAHFloatWnd::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
    CWnd::OnNcCalcSize(bCalcValidRects, lpncsp);
    // The base class has already put the client rectangle in rgrc[0]. The clamp keeps top from
    // passing bottom when the window is very small, as when CHideItem::ShowPage moves it to size
    // 0.
    lpncsp->rgrc[0].top = std::min(lpncsp->rgrc[0].top + kCaptionHeight, lpncsp->rgrc[0].bottom);
}

LRESULT CAHFloatWnd::OnNcHitTest(CPoint point) {
    CRect window;
    GetWindowRect(&window);
    // The button rectangles are compared in window coordinates, the system the caption is painted
    // in, while the point arrives in screen coordinates.
    const CPoint at = point - window.TopLeft();
    if (m_btnClose.GetRect().PtInRect(at)) return kHitClose;
    if (m_btnPin.GetRect().PtInRect(at)) return kHitPin;
    return docking::FacingBorderHit(m_dwAlign, CWnd::OnNcHitTest(point));
}

void CAHFloatWnd::OnNcPaint() {
    CWindowDC dc(this);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    ClientToScreen(&client);
    // The client rectangle must be shifted before the window rectangle, whose top left becomes 0,0
    // on the next line.
    client.OffsetRect(-window.TopLeft());
    window.OffsetRect(-window.TopLeft());
    dc.ExcludeClipRect(&client);
    // The frame, SM_CXFRAME wide, in the button face.
    dc.FillSolidRect(&window, ::GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&window, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_3DDKSHADOW));
    docking::PaintSlideCaption(&dc, CaptionBand(), m_strCaption, m_bActive, &m_font, m_btnClose, m_btnPin, 0);
}

BOOL CAHFloatWnd::OnNcActivate(BOOL bActive) {
    m_bActive = bActive;
    // Clicking anywhere else puts it away.
    if (!bActive) ShowWindow(SW_HIDE);
    return CWnd::OnNcActivate(bActive);
}

void CAHFloatWnd::OnNcLButtonUp(UINT nHitTest, CPoint point) {
    if (nHitTest == kHitClose) {
        ShowWindow(SW_HIDE);
        return;
    }
    if (nHitTest == kHitPin && m_pOwnerItem) {
        // Restoring destroys this window: after this handler returned.
        m_pOwnerItem->PostRestore();
        return;
    }
    CWnd::OnNcLButtonUp(nHitTest, point);
}

void CAHFloatWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (CWnd* child = GetWindow(GW_CHILD)) child->MoveWindow(0, 0, cx, cy);
}

}  // namespace brindle
