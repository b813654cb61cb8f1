// The floating frames of control bars.
#include "afx_app.h"
#include "afx_docking.h"
#include "bar_layout.h"

// Provides the small captioned pop-ups in which control bars float. CMiniFrameWnd sets the
// tool-window style, and CMiniDockFrameWnd adds a dock bar that holds the floating bars. Sizes run
// from the inside out: the bar states its size, the dock bar takes it, and the frame grows around
// both. Mouse presses on the caption or edges go to the bar's dock context, which does the
// dragging, resizing and docking.
IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

namespace {

// Used both to create the window and to compute its borders in CalcBorders; the two must agree, or
// the computed size is off.
constexpr DWORD kMiniFrameExStyle = WS_EX_TOOLWINDOW;
constexpr DWORD kFloatingFrameStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | MFS_MOVEFRAME | MFS_4THICKFRAME;

bool IsCorner(UINT hit) {
    return hit == HTTOPLEFT || hit == HTTOPRIGHT || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
}

}  // namespace

BOOL CMiniFrameWnd::Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID) {
    return CreateEx(0, lpClassName, lpWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CMiniFrameWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle,
                             const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // Without a class name the frame gets the button-face background, and its class leaves out the
    // redraw-on-size styles.
    if (!lpClassName)
        lpClassName =
            AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(0, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
    return CWnd::CreateEx(dwExStyle | kMiniFrameExStyle, lpClassName, lpWindowName, dwStyle | WS_POPUP,
                          rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                          pParentWnd ? pParentWnd->m_hWnd : 0, static_cast<HMENU>(nID));
}

// Grows a client rectangle in place into the window rectangle around it, for a frame without a
// menu.
void CMiniFrameWnd::CalcBorders(LPRECT lpClientRect, DWORD dwStyle) {
    ::AdjustWindowRectEx(lpClientRect, dwStyle | WS_POPUP, FALSE, kMiniFrameExStyle);
}

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
ON_WM_CLOSE()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONDBLCLK()
ON_MESSAGE(px::mfc::kDestroyEmptyFloatingFrame, &CMiniDockFrameWnd::OnDestroyIfEmpty)
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle) {
    // The cast is unchecked, so the parent must be a CFrameWnd. It is the frame that the bars are
    // shown and hidden through.
    m_wndDockBar.m_pDockSite = static_cast<CFrameWnd*>(pParent);
    // Starts with an empty rectangle, as RecalcLayout sets the size once there is a bar to
    // measure.
    if (!CMiniFrameWnd::CreateEx(0, nullptr, L"", kFloatingFrameStyle, CRect(), pParent)) return FALSE;
    return m_wndDockBar.Create(this,
                               WS_CHILD | WS_VISIBLE | (dwBarStyle & (CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI)),
                               AFX_IDW_DOCKBAR_FLOAT);
}

CControlBar* CMiniDockFrameWnd::FloatingBar() {
    for (INT_PTR i = 0; i < m_wndDockBar.m_arrBars.GetSize(); ++i) {
        void* entry = m_wndDockBar.m_arrBars[i];
        // The array also holds null entries and placeholders, which are not pointers to bars and
        // must not be used as such.
        if (entry && !IsPlaceHolder(entry)) return static_cast<CControlBar*>(entry);
    }
    return nullptr;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL) {
    m_nIdleFlags &= ~idleLayout;
    CControlBar* bar = m_wndDockBar.m_hWnd ? FloatingBar() : nullptr;
    // Without a floating bar there is nothing to measure, and the frame keeps its size.
    if (!bar) return;
    const bool horz = (m_wndDockBar.m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    // A dynamic bar is laid out at its most recently used width and commits the result; any other
    // bar has one fixed size per orientation.
    const CSize size = (bar->m_dwStyle & CBRS_SIZE_DYNAMIC)
                           ? bar->CalcDynamicLayout(0, (horz ? LM_HORZ : 0) | LM_MRUWIDTH | LM_COMMIT)
                           : bar->CalcFixedLayout(FALSE, horz);
    const CRect client(CPoint(0, 0), size);
    // Windows are moved only when their rectangle differs, which spares repaints and lets repeated
    // layouts settle.
    if (px::mfc::RectInParent(m_wndDockBar.m_hWnd) != client) m_wndDockBar.MoveWindow(&client);
    if (px::mfc::RectInParent(bar->m_hWnd) != client) bar->MoveWindow(&client);
    CRect window = client;
    ::AdjustWindowRectEx(&window, GetStyle(), FALSE, GetExStyle());
    CRect now;
    GetWindowRect(&now);
    // Only the size is compared and set. The adjusted rectangle has a negative origin, because the
    // borders lie outside the client area, and it must not move the frame.
    if (now.Size() != window.Size())
        SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CString text, caption;
    m_wndDockBar.GetWindowText(text);
    GetWindowText(caption);
    if (text != caption) SetWindowText(text);
}

void CMiniDockFrameWnd::OnClose() {
    // An empty frame has nothing worth keeping and goes for good.
    if (m_wndDockBar.GetDockedCount() == 0) {
        DestroyWindow();
        return;
    }
    // Closing hides the bars; the frame keeps them.
    for (INT_PTR i = 0; i < m_wndDockBar.m_arrBars.GetSize(); ++i) {
        void* entry = m_wndDockBar.m_arrBars[i];
        if (entry && !IsPlaceHolder(entry))
            m_wndDockBar.m_pDockSite->ShowControlBar(static_cast<CControlBar*>(entry), FALSE, FALSE);
    }
}

LRESULT CMiniDockFrameWnd::OnDestroyIfEmpty(WPARAM, LPARAM) {
    // The bars are counted when the message arrives, so a frame that has received a bar by then
    // stays.
    if (m_wndDockBar.GetDockedCount() == 0) DestroyWindow();
    return 0;
}

void CMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint point) {
    CControlBar* bar = FloatingBar();
    if (bar && bar->m_pDockContext) {
        if (nHitTest == HTCAPTION) {
            // Returning without the base class keeps the system's own move loop from starting
            // beside the dock context's drag.
            bar->m_pDockContext->StartDrag(point);
            return;
        }
        // The hit codes of the four sides and four corners are consecutive, so one range test
        // covers them.
        const bool sizing = nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT;
        // With MFS_4THICKFRAME only the sides size the frame.
        if (sizing && (bar->m_dwStyle & CBRS_SIZE_DYNAMIC)) {
            if (!IsCorner(nHitTest) || !(GetStyle() & MFS_4THICKFRAME))
                bar->m_pDockContext->StartResize(static_cast<int>(nHitTest), point);
            // A press on a corner ends here too, without any resizing. A bar that is not dynamic
            // falls through to the default handling.
            return;
        }
    }
    CMiniFrameWnd::OnNcLButtonDown(nHitTest, point);
}

void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT nHitTest, CPoint point) {
    CControlBar* bar = FloatingBar();
    // On the caption a double click docks the bar, in place of the system's usual maximizing.
    if (nHitTest == HTCAPTION && bar && bar->m_pDockContext) {
        bar->m_pDockContext->ToggleDocking();
        return;
    }
    CMiniFrameWnd::OnNcLButtonDblClk(nHitTest, point);
}
