// CControlBar: the base of everything the frame lays out around its view.
#include <algorithm>

#include "afx_app.h"
#include "afx_docking.h"
#include "afx_gdi.h"
#include "bar_layout.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, &CControlBar::OnSizeParent)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

namespace {

// Each CBRS_BORDER_* side is drawn as a shadow and a highlight line.
constexpr int kBorderThickness = 2;

}  // namespace

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() {
    if (m_hWnd) DestroyWindow();
    // A destroyed window has already led here through WM_NCDESTROY, and a second call finds both
    // pointers null. A bar without a window still leaves its site by this call.
    LeaveDockSite();
    delete m_pDockContext;
    m_pDockContext = nullptr;
}

void CControlBar::SetBarStyle(DWORD dwStyle) {
    if (m_dwStyle == dwStyle) return;
    const DWORD changed = m_dwStyle ^ dwStyle;
    m_dwStyle = dwStyle;
    // A change in the border bits alters the frame and needs a repaint; changes in other bits are
    // just stored for whoever reads the style next.
    if (m_hWnd && (changed & CBRS_BORDER_ANY)) {
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        Invalidate();
    }
}

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom) {
    m_cxLeftBorder = cxLeft;
    m_cyTopBorder = cyTop;
    m_cxRightBorder = cxRight;
    m_cyBottomBorder = cyBottom;
}

void CControlBar::SetBorders(LPCRECT lpRect) {
    // The rectangle serves as four widths here, not as two corners.
    SetBorders(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

CRect CControlBar::GetBorders() const {
    return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder);
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CSize size;
    // 32767 asks for as much length as there is, along the direction in which the bar stretches.
    size.cx = (bStretch && bHorz) ? 32767 : 0;
    size.cy = (bStretch && !bHorz) ? 32767 : 0;
    CRect borders;
    // The rectangle starts empty, so insetting it makes its size negative by the total of the
    // edges. With top and bottom lines of 2 each and gaps of 1 each, top is 3, bottom is -3 and
    // Height() is -6, which gives a thickness of 6.
    CalcInsideRect(borders, bHorz);
    // The borders alone: a bar without contents is as thick as its edges.
    if (!bStretch || !bHorz) size.cx = std::max<LONG>(size.cx, -borders.Width());
    if (!bStretch || bHorz) size.cy = std::max<LONG>(size.cy, -borders.Height());
    return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD dwMode) {
    // The requested length is ignored; derived bars that can wrap override this.
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

// Narrows rect in place by the drawn lines and then by the gaps. Given an empty rectangle it
// measures the edges, as CalcFixedLayout does.
void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const {
    const DWORD style = m_dwStyle;
    if (style & CBRS_BORDER_LEFT) rect.left += kBorderThickness;
    if (style & CBRS_BORDER_TOP) rect.top += kBorderThickness;
    if (style & CBRS_BORDER_RIGHT) rect.right -= kBorderThickness;
    if (style & CBRS_BORDER_BOTTOM) rect.bottom -= kBorderThickness;
    // The gaps run along the bar: left and right for horizontal bars, top and bottom otherwise.
    if (bHorz) {
        rect.left += m_cxLeftBorder;
        rect.top += m_cyTopBorder;
        rect.right -= m_cxRightBorder;
        rect.bottom -= m_cyBottomBorder;
    } else {
        // A vertical bar has its gaps turned with it: a left gap of 6 and a top gap of 1 become 6
        // at the top and 1 at the left.
        rect.left += m_cyTopBorder;
        rect.top += m_cxLeftBorder;
        rect.right -= m_cyBottomBorder;
        rect.bottom -= m_cxRightBorder;
    }
}

// Each side drawn is cut off rect before the next, so the lines do not overlap and the caller is
// left with the inside. The amounts must match those in CalcInsideRect.
void CControlBar::DrawBorders(CDC* pDC, CRect& rect) {
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    if (m_dwStyle & CBRS_BORDER_LEFT) {
        pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), shadow);
        pDC->FillSolidRect(rect.left + 1, rect.top, 1, rect.Height(), light);
        rect.left += kBorderThickness;
    }
    if (m_dwStyle & CBRS_BORDER_TOP) {
        pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, shadow);
        pDC->FillSolidRect(rect.left, rect.top + 1, rect.Width(), 1, light);
        rect.top += kBorderThickness;
    }
    if (m_dwStyle & CBRS_BORDER_RIGHT) {
        pDC->FillSolidRect(rect.right - 2, rect.top, 1, rect.Height(), shadow);
        pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), light);
        rect.right -= kBorderThickness;
    }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) {
        pDC->FillSolidRect(rect.left, rect.bottom - 2, rect.Width(), 1, shadow);
        pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, light);
        rect.bottom -= kBorderThickness;
    }
}

void CControlBar::EnableDocking(DWORD dwDockStyle) {
    m_dwDockStyle = dwDockStyle;
    // The context is made once; later calls change only the permitted sides.
    if (!m_pDockContext) m_pDockContext = new CDockContext(this);
    if (!m_hWndOwner && GetParent()) m_hWndOwner = GetParent()->m_hWnd;
}

BOOL CControlBar::IsFloating() const { return m_pDockBar && m_pDockBar->m_bFloating; }

BOOL CControlBar::IsVisible() const {
    // A pending change counts as done already, so callers see the state the bar is about to have.
    if (m_nStateFlags & delayHide) return FALSE;
    return (m_nStateFlags & delayShow) || (m_hWnd && (GetStyle() & WS_VISIBLE));
}

CFrameWnd* CControlBar::GetDockingFrame() const {
    // A floating bar sits in a dock bar of its own, and the frame around that one is the answer.
    if (IsFloating()) return m_pDockBar->GetParentFrame();
    return m_pDockSite ? m_pDockSite : GetParentFrame();
}

// Returns the window style as it will be after a pending show or hide. Without a layout the change
// is made at once, with a deferred batch it joins the batch, and with a layout lacking one it is
// merely reported.
DWORD CControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout) {
    DWORD style = m_hWnd ? GetStyle() : 0;
    if (!(m_nStateFlags & (delayHide | delayShow))) return style;
    const bool show = (m_nStateFlags & delayShow) != 0;
    style = show ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE);
    // Measuring leaves the change pending for the layout that moves.
    if (lpLayout && !lpLayout->hDWP) return style;
    m_nStateFlags &= ~(delayHide | delayShow);
    const UINT flags =
        SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    // The batch handle can change with every call, so it must be stored back.
    if (lpLayout)
        lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, m_hWnd, 0, 0, 0, 0, 0, flags);
    else
        SetWindowPos(nullptr, 0, 0, 0, 0, flags);
    return style;
}

BOOL CControlBar::PreCreateWindow(CREATESTRUCT& cs) {
    // The CBRS_ bits were taken out of the style by the bar's Create: what is left may be the
    // control's own style bits, which share their values.
    cs.style |= WS_CLIPSIBLINGS;
    // A class already chosen by a derived bar is kept. CS_DBLCLKS is needed for the double click
    // that toggles docking.
    if (!cs.lpszClass)
        cs.lpszClass =
            AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(0, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
    return CWnd::PreCreateWindow(cs);
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Joining and leaving the frame do not depend on what a derived class maps.
    if (message == WM_CREATE) JoinDockSite();
    // This has to precede the base call, which ends in PostNcDestroy, where the object may delete
    // itself.
    if (message == WM_NCDESTROY) LeaveDockSite();
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CControlBar::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (CWnd::OnCommand(wParam, lParam)) return TRUE;
    CWnd* owner = GetOwner();
    // Sending to itself would bring the command straight back here without end.
    if (!owner || owner == this) return FALSE;
    owner->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
}

BOOL CControlBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (CWnd::OnNotify(wParam, lParam, pResult)) return TRUE;
    // What the bar's own pop-ups ask (a tool bar control's tooltip wanting a button's text) is
    // the control's to answer; its children's notifications go on to the owner.
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || !::IsChild(m_hWnd, header->hwndFrom)) return FALSE;
    CWnd* owner = GetOwner();
    if (!owner || owner == this) return FALSE;
    *pResult = owner->SendMessage(WM_NOTIFY, wParam, lParam);
    return TRUE;
}

void CControlBar::PostNcDestroy() {
    // Such a bar must have been allocated with new, and nothing may touch it after this.
    if (m_bAutoDelete) delete this;
}

void CControlBar::JoinDockSite() {
    CWnd* parent = GetParent();
    if (!m_hWndOwner && parent) m_hWndOwner = parent->m_hWnd;
    if (!m_pDockSite) m_pDockSite = GetParentFrame();
    // The search keeps a bar from being entered twice.
    if (m_pDockSite && !m_pDockSite->m_listControlBars.Find(this)) m_pDockSite->AddControlBar(this);
}

void CControlBar::LeaveDockSite() {
    if (m_pDockBar) {
        CDockBar* dockBar = m_pDockBar;
        // Cleared before the call, so the bar no longer counts as docked while it is being taken
        // out.
        m_pDockBar = nullptr;
        dockBar->RemoveControlBar(this, -1, -1);
    }
    if (m_pDockSite) {
        // Places kept for the bar in other dock bars go with it.
        for (POSITION pos = m_pDockSite->m_listControlBars.GetHeadPosition(); pos && m_hWnd;) {
            auto* bar = static_cast<CControlBar*>(m_pDockSite->m_listControlBars.GetNext(pos));
            if (bar->IsDockBar()) static_cast<CDockBar*>(bar)->RemovePlaceHolder(this);
        }
        if (m_pDockSite->m_listControlBars.Find(this)) m_pDockSite->RemoveControlBar(this);
        m_pDockSite = nullptr;
    }
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    const DWORD style = RecalcDelayShow(layout);
    // Hidden bars and bars without a side take no room. This comes after RecalcDelayShow, so a bar
    // about to appear is already counted.
    if (!(style & WS_VISIBLE) || !(m_dwStyle & CBRS_ALIGN_ANY)) return 0;
    const BOOL horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    // Dynamic sizing applies to horizontal bars alone; vertical ones use the fixed layout.
    CSize size = (horz && (m_dwStyle & CBRS_SIZE_DYNAMIC)) ? CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK)
                                                           : CalcFixedLayout(layout->bStretch, horz);
    px::mfc::TakeSide(*layout, m_hWnd, m_dwStyle & CBRS_ALIGN_ANY, size);
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    // Carries out a show or hide that no layout has picked up so far.
    if (m_nStateFlags & (delayHide | delayShow)) RecalcDelayShow(nullptr);
    if (!(GetStyle() & WS_VISIBLE)) return 0;
    // A bar can have the visible style inside a hidden dock bar; updating it would be wasted.
    if (m_pDockBar && !(m_pDockBar->GetStyle() & WS_VISIBLE)) return 0;
    CFrameWnd* target = m_pDockSite ? m_pDockSite : GetParentFrame();
    if (target) OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
    return 0;
}

void CControlBar::OnLButtonDown(UINT nFlags, CPoint point) {
    // Dragging needs both EnableDocking and a place in a dock bar; other bars get the normal
    // handling. The point is converted because the drag takes screen coordinates.
    if (m_pDockContext && m_pDockBar) {
        ClientToScreen(&point);
        m_pDockContext->StartDrag(point);
        return;
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CControlBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (m_pDockContext && m_pDockBar) {
        m_pDockContext->ToggleDocking();
        return;
    }
    CWnd::OnLButtonDblClk(nFlags, point);
}

void CControlBar::OnPaint() {
    CPaintDC dc(this);
    DoPaint(&dc);
}

int CControlBar::OnMouseActivate(CWnd*, UINT, UINT) {
    // A click on a bar leaves the activation where it is.
    return MA_NOACTIVATE;
}

void CControlBar::DoPaint(CDC* pDC) {
    CRect rect;
    GetClientRect(&rect);
    // Must come before the fill: it shrinks rect to the inside, so the background does not cover
    // the lines.
    DrawBorders(pDC, rect);
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
}
