// CView: a frame's child that shows a document; CScrollView: a view that scrolls its drawing.
#include <algorithm>

#include "afx_frame.h"
#include "afx_gdi.h"
#include "frame_or_view.h"
#include "winuser.h"

// Ties a child window to a document and draws it, with a scrolling variant on top. A view joins
// its document while its window is created, draws through OnPrepareDC and then OnDraw, and deletes
// itself once the window is gone. The scrolling view keeps its scroll offset in the window's
// scroll bars and nowhere else: OnPrepareDC reads it back to shift the drawing. UpdateBars decides
// which bars are needed and sets their ranges, while scroll messages, the wheel and
// ScrollToPosition go through ScrollBy.
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
    // The document holds a pointer to this view, which must be gone before the object is.
    if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    // A class name chosen by a derived view or by the caller is kept.
    if (!cs.lpszClass) cs.lpszClass = px::mfc::FrameOrViewClass();
    cs.style |= WS_CLIPSIBLINGS;
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    // The creation parameter is cast unchecked, so it must be a CCreateContext or null. With null
    // the view starts without a document.
    auto* context = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    // The frame must not keep a view that is going.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

// Views must therefore be allocated with new, and nobody may touch one after its window has been
// destroyed.
void CView::PostNcDestroy() { delete this; }

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The view gets the first chance at a command; its document sees only what the view leaves
    // unhandled.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnPaint() {
    CPaintDC dc(this);
    // Must precede OnDraw: a scrolling view moves the origin here, and OnDraw can then use
    // document coordinates.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*) {}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    const int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // A parent that refuses activation is respected, and the active view stays as it was.
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
    // A click makes the view its frame's active one.
    if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(this);
    return result;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

// No sender and no hint stand for a change of everything, so a view that overrides only OnUpdate
// is also filled at the start.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
    // The call also reports deactivation and may name another view; focus moves only for the view
    // that is becoming active.
    if (!bActivate || pActivateView != this) return;
    // The keyboard follows the active view while its frame is the active window.
    CWnd* top = GetTopLevelParent();
    if (top && ::GetActiveWindow() == top->m_hWnd) SetFocus();
}

// ---- CScrollView ----------------------------------------------------------------------------------

const SIZE CScrollView::sizeDefault = {0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
    m_nMapMode = nMapMode;
    // Negative extents count as 0, which needs no scroll bar.
    m_totalLog = CSize(std::max<LONG>(sizeTotal.cx, 0), std::max<LONG>(sizeTotal.cy, 0));
    m_pageDev = sizePage;
    // A size of 0, as in sizeDefault, asks for a tenth of the next larger unit: a total of 1000
    // gives pages of 100 and lines of 10. The line is at least 1, so that a small drawing can
    // still be scrolled by lines.
    if (m_pageDev.cx == 0) m_pageDev.cx = m_totalLog.cx / 10;
    if (m_pageDev.cy == 0) m_pageDev.cy = m_totalLog.cy / 10;
    m_lineDev = sizeLine;
    if (m_lineDev.cx == 0) m_lineDev.cx = std::max<LONG>(m_pageDev.cx / 10, 1);
    if (m_lineDev.cy == 0) m_lineDev.cy = std::max<LONG>(m_pageDev.cy / 10, 1);
    // Before the window exists the sizes are only stored; OnSize applies them later.
    if (m_hWnd) UpdateBars();
}

CPoint CScrollView::GetScrollPosition() const { return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT)); }

void CScrollView::ScrollToPosition(POINT pt) {
    ScrollBy(SB_HORZ, pt.x);
    ScrollBy(SB_VERT, pt.y);
}

void CScrollView::OnPrepareDC(CDC* pDC) {
    pDC->SetMapMode(MM_TEXT);
    const CPoint position = GetScrollPosition();
    // The origin moves against the scroll offset: at position 120, document row 120 is drawn at
    // the top of the client area. An override has to call this one to keep scrolling.
    pDC->SetViewportOrg(-position.x, -position.y);
}

void CScrollView::UpdateBars() {
    // The client area as it would be without scroll bars; each bar shown takes its room from it,
    // which may make the other one necessary.
    CRect client;
    GetClientRect(&client);
    const DWORD style = GetStyle();
    CSize room(client.Width() + ((style & WS_VSCROLL) ? ::GetSystemMetrics(SM_CXVSCROLL) : 0),
               client.Height() + ((style & WS_HSCROLL) ? ::GetSystemMetrics(SM_CYHSCROLL) : 0));
    bool horz = false;
    bool vert = false;
    // The second pass is for a horizontal bar that makes a vertical one necessary. With bars of
    // 17, room for 200 by 100 and a drawing of 210 by 95, the first pass finds only the horizontal
    // bar; the second sees 95 > 83 and adds the vertical one.
    for (int pass = 0; pass < 2; ++pass) {
        vert = m_totalLog.cy > room.cy - (horz ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
        horz = m_totalLog.cx > room.cx - (vert ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
    }
    const CSize visible(room.cx - (vert ? ::GetSystemMetrics(SM_CXVSCROLL) : 0),
                        room.cy - (horz ? ::GetSystemMetrics(SM_CYHSCROLL) : 0));
    // Taken before the ranges change, since a smaller range can pull the position back.
    const CPoint before = GetScrollPosition();
    const struct {
        int bar;
        bool shown;
        LONG total;
        LONG page;
    } axes[] = {{SB_HORZ, horz, m_totalLog.cx, visible.cx}, {SB_VERT, vert, m_totalLog.cy, visible.cy}};
    for (const auto& axis : axes) {
        // Showing or hiding a bar changes the client area and may lead back here through OnSize,
        // which is why the room above is worked out independently of the bars.
        ShowScrollBar(axis.bar, axis.shown);
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        // The upper limit is inclusive and the page counts within the range: a total of 1000 and a
        // page of 300 give limits 0 to 999 and a last position of 700.
        info.nMax = axis.shown ? axis.total - 1 : 0;
        info.nPage = axis.shown ? static_cast<UINT>(std::max<LONG>(axis.page, 0)) : 0;
        const int last = std::max<LONG>(axis.total - axis.page, 0);
        info.nPos = axis.shown ? std::clamp(GetScrollPos(axis.bar), 0, last) : 0;
        SetScrollInfo(axis.bar, &info, TRUE);
    }
    const CPoint after = GetScrollPosition();
    // When the window grows at the end of the drawing, the position drops, say from 700 to 600,
    // and the pixels already shown move down by 100.
    if (after != before) ScrollWindow(before.x - after.x, before.y - after.y);
}

void CScrollView::ScrollBy(int nBar, int nPos) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(nBar, &info)) return;
    // Despite the method's name, nPos is an absolute position. It is held between the minimum and
    // the last position that still fills a page.
    const int last = std::max(info.nMax - static_cast<int>(info.nPage) + 1, info.nMin);
    const int position = std::clamp(nPos, info.nMin, last);
    const int delta = info.nPos - position;
    if (delta == 0) return;
    // The bar is set before the window scrolls, because painting the uncovered strip reads the
    // position back in OnPrepareDC.
    SetScrollPos(nBar, position);
    if (nBar == SB_HORZ) {
        ScrollWindow(delta, 0);
    } else {
        ScrollWindow(0, delta);
    }
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    UpdateBars();
}

namespace {

// Where a scroll request moves a bar from `pos`.
int ScrollTarget(UINT nSBCode, UINT nTrackPos, int pos, int line, int page, int total) {
    // The target may lie outside the range; ScrollBy clamps it. The horizontal codes have the same
    // values as these vertical ones, so one switch serves both bars.
    switch (nSBCode) {
        case SB_LINEUP: return pos - line;
        case SB_LINEDOWN: return pos + line;
        case SB_PAGEUP: return pos - page;
        case SB_PAGEDOWN: return pos + page;
        case SB_TOP: return 0;
        // Lies beyond the last position and is cut back to it by ScrollBy.
        case SB_BOTTOM: return total;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: return static_cast<int>(nTrackPos);
        // Codes such as the end of a scroll keep the position, and ScrollBy then does nothing.
        default: return pos;
    }
}

}  // namespace

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    // A non-null pScrollBar is a separate scroll bar control, not the view's own bar.
    if (pScrollBar) return CView::OnHScroll(nSBCode, nPos, pScrollBar);
    ScrollBy(SB_HORZ,
             ScrollTarget(nSBCode, nPos, GetScrollPos(SB_HORZ), m_lineDev.cx, m_pageDev.cx, m_totalLog.cx));
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    if (pScrollBar) return CView::OnVScroll(nSBCode, nPos, pScrollBar);
    ScrollBy(SB_VERT,
             ScrollTarget(nSBCode, nPos, GetScrollPos(SB_VERT), m_lineDev.cy, m_pageDev.cy, m_totalLog.cy));
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint) {
    // Below, the multiplication comes before the division so that part of a notch still counts:
    // with lines of 10, a full notch of 120 moves 30 and a third of one moves 10. Turning the
    // wheel away from the user is positive and lowers the position.
    if (!(GetStyle() & WS_VSCROLL)) return FALSE;
    // Three lines a notch, as the system's default.
    ScrollBy(SB_VERT, GetScrollPos(SB_VERT) - zDelta * 3 * m_lineDev.cy / WHEEL_DELTA);
    return TRUE;
}
