/*
 * Turns pinned page bars into tab groups along a frame's edges and slides their pages out on
 * demand. Mouse messages reach the edge bar's WindowProc, which finds the group under the cursor
 * and has it size, fill and start its slide-out window. A page's window changes parent on the way:
 * AttachBar moves it from the page bar to the slide-out window, and ReleasePages moves it back.
 * Hit testing relies on the tab rectangles of the last layout, which painting renews. Restoring a
 * group ends with its deletion.
 */
#include "auto_hide_bar.h"

#include <algorithm>

#include "auto_hide_bar_core.h"

IMPLEMENT_DYNAMIC(CAutoHideBar, CControlBar)

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
// Thickness of the edge bars; the bottom one is 2 px thinner.
constexpr int kThickness = 24;
constexpr int kBottomThickness = 22;
// A tab's length, and what the active tab adds around its caption.
constexpr int kTabLength = 21;
constexpr int kCaptionPad = 24;
constexpr int kGroupGap = 20;
constexpr UINT kHoverTime = 200;
// Along the bar the icon covers pixels 3 to 18 of a tab, so captions starting at 25 (horizontal)
// and 23 (vertical) clear it.
const docking::HideTabLook kTabLook{true, CPoint(25, 4), CPoint(3, 23)};

}  // namespace

// ---- the group ------------------------------------------------------------------------------------

CHideItem::~CHideItem() {
    // The pages leave first: destroying the slide-out window would destroy the page windows still
    // parented to it.
    ReleasePages();
    if (m_wndFloat.m_hWnd) m_wndFloat.DestroyWindow();
}

BOOL CHideItem::AttachBar(CDockPageBar* pBar, CAutoHideBar* pEdgeBar, DWORD dwAlign) {
    m_dwAlign = dwAlign;
    CFrameWnd* frame = pEdgeBar->GetParentFrame();
    pBar->GetWindowRect(&m_rcBar);
    frame->ScreenToClient(&m_rcBar);
    m_pEdgeBar = pEdgeBar;
    m_pBar = pBar;
    if (pBar->m_pDockSite) pBar->m_pDockSite->ShowControlBar(pBar, FALSE, FALSE);
    if (!m_wndFloat.Create(frame, m_rcBar, dwAlign, this)) return FALSE;
    m_nActive = pBar->m_nActivePage;
    docking::CopyPages(*pBar, m_arrPages);
    for (int i = 0; i < m_arrPages.GetSize(); ++i)
        if (CWnd* wnd = m_arrPages[i]->m_pWnd; wnd && wnd->m_hWnd) wnd->SetParent(&m_wndFloat);
    return TRUE;
}

void CHideItem::Layout(CRect& rect, CDC* pDC) {
    m_rect = docking::LayoutTabGroup(m_arrPages, m_nActive, rect, Horizontal(), pDC, kTabLength,
                                     2 * kCaptionPad, kGroupGap);
}

void CHideItem::Draw(CDC* pDC) {
    const bool horz = Horizontal();
    pDC->FillSolidRect(&m_rect, ::GetSysColor(COLOR_BTNFACE));
    CPen grey(PS_SOLID, 1, kGrey);
    CPen* previous = pDC->SelectObject(&grey);
    const CRect& r = m_rect;
    // Both ends across the bar, and the side away from the frame's edge.
    if (horz) {
        pDC->MoveTo(r.left, r.top), pDC->LineTo(r.left, r.bottom);
        pDC->MoveTo(r.right - 1, r.top), pDC->LineTo(r.right - 1, r.bottom);
        const int y = m_dwAlign == CBRS_ALIGN_TOP ? r.bottom - 1 : r.top;
        pDC->MoveTo(r.left, y), pDC->LineTo(r.right, y);
    } else {
        pDC->MoveTo(r.left, r.top), pDC->LineTo(r.right, r.top);
        pDC->MoveTo(r.left, r.bottom - 1), pDC->LineTo(r.right, r.bottom - 1);
        const int x = m_dwAlign == CBRS_ALIGN_LEFT ? r.right - 1 : r.left;
        pDC->MoveTo(x, r.top), pDC->LineTo(x, r.bottom);
    }
    docking::DrawTabs(pDC, m_arrPages, horz, kTabLook);
    pDC->SelectObject(previous);
}

int CHideItem::HitTab(CPoint point) const { return docking::HitTabGroup(m_arrPages, point); }

BOOL CHideItem::HoldsWindow(const CWnd* pWnd) const {
    // Page records may lack a window, so a null pWnd must not be compared: it would match them.
    for (int i = 0; pWnd && i < m_arrPages.GetSize(); ++i)
        if (m_arrPages[i]->m_pWnd == pWnd) return TRUE;
    return FALSE;
}

void CHideItem::ShowPage(int nIndex) {
    if (nIndex < 0 || nIndex >= m_arrPages.GetSize() || !m_wndFloat.m_hWnd) return;
    // Resting on the tab of a visible page changes nothing, and a slide under way is left to
    // finish, so a request during it is dropped.
    if ((nIndex == m_nActive && m_wndFloat.IsWindowVisible()) || m_wndFloat.m_bSliding) return;
    CHidePageItem* page = m_arrPages[nIndex];

    // How far the window reaches out of the edge: as the page was last shown, else as it is.
    CRect edgeBar, extent;
    m_pEdgeBar->GetWindowRect(&edgeBar);
    if (page->m_rcFloat.IsRectEmpty())
        m_wndFloat.GetWindowRect(&extent);
    else
        extent = page->m_rcFloat;
    // A left bar starting at x 0 with an extent 200 wide gives a target from 24 to 224; right and
    // bottom bars do not use the offset.
    CRect target = docking::SlideTarget(edgeBar, extent.Size(), m_dwAlign,
                                        m_dwAlign == CBRS_ALIGN_TOP ? 22 : kThickness);

    // The outgoing page's size is saved before the window shrinks to nothing below; an empty
    // rectangle is skipped because it marks a page not shown yet.
    if (m_wndFloat.m_pPage) {
        CRect current;
        m_wndFloat.GetWindowRect(&current);
        if (!current.IsRectEmpty()) m_wndFloat.m_pPage->m_rcFloat = current;
    }
    m_wndFloat.StopSliding();
    m_wndFloat.MoveWindow(0, 0, 0, 0, FALSE);

    if (m_wndFloat.m_pPage && m_wndFloat.m_pPage->m_pWnd) m_wndFloat.m_pPage->m_pWnd->ShowWindow(SW_HIDE);
    if (page->m_pWnd) page->m_pWnd->SetParent(&m_wndFloat);
    m_wndFloat.m_strCaption = page->m_sText;
    m_wndFloat.m_pPage = page;

    CFrameWnd* frame = m_pEdgeBar->GetParentFrame();
    if (CWnd* view = docking::FrameView(frame))
        view->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    frame->ScreenToClient(&target);
    // Placed right behind the edge bar in the z-order, at full size but still hidden, so the page
    // can be fitted before the slide starts. SWP_FRAMECHANGED makes the window recalculate its
    // client area, which is read just below.
    m_wndFloat.SetWindowPos(m_pEdgeBar, target.left, target.top, target.Width(), target.Height(),
                            SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    m_wndFloat.m_rcShown = target;
    if (page->m_pWnd) {
        CRect client;
        m_wndFloat.GetClientRect(&client);
        page->m_pWnd->MoveWindow(&client);
        page->m_pWnd->ShowWindow(SW_SHOW);
    }
    m_nActive = nIndex;
    m_wndFloat.StartSlide(CAHFloatWnd::kTimerSlideOut);
}

// Hands each page window back only while both it and the page bar exist; the records are freed
// either way. A second call finds the array empty, so the destructor can follow RestoreBar.
void CHideItem::ReleasePages() {
    for (int i = 0; i < m_arrPages.GetSize(); ++i) {
        CWnd* wnd = m_arrPages[i]->m_pWnd;
        if (wnd && wnd->m_hWnd && m_pBar && m_pBar->m_hWnd) {
            wnd->ShowWindow(SW_HIDE);
            wnd->SetParent(m_pBar);
        }
        delete m_arrPages[i];
    }
    m_arrPages.RemoveAll();
    m_wndFloat.m_pPage = nullptr;
}

void CHideItem::RestoreBar() {
    if (m_wndFloat.m_hWnd) {
        m_wndFloat.StopSliding();
        m_wndFloat.ShowWindow(SW_HIDE);
    }
    ReleasePages();
    if (m_wndFloat.m_hWnd) m_wndFloat.DestroyWindow();
    // With its pages gone the group counts as empty and is deleted in here, so no member may be
    // touched afterwards.
    docking::GiveBarBack(*this);
}

void CHideItem::PostRestore() { docking::PostRestore(*this); }

// ---- the edge bar ------------------------------------------------------------------------------------

CHideItem* CAutoHideBar::FindGroup(const CWnd* pWnd) const {
    for (POSITION pos = m_listGroups.GetHeadPosition(); pos && pWnd;) {
        auto* group = static_cast<CHideItem*>(const_cast<CPtrList&>(m_listGroups).GetNext(pos));
        if (group->HoldsWindow(pWnd)) return group;
    }
    return nullptr;
}

void CAutoHideBar::RemoveEmptyGroups() {
    // Cleared before the base class deletes the group it points to.
    if (m_pHoverGroup && m_pHoverGroup->m_arrPages.IsEmpty()) m_pHoverGroup = nullptr;
    EdgeBarCore::RemoveEmptyGroups();
}

void CAutoHideBar::LayoutGroups(CDC* pDC) {
    CRect rect;
    GetClientRect(&rect);
    const DWORD side = m_dwStyle & CBRS_ALIGN_ANY;
    // The margins add up to tabs 20 px deep on a top bar 24 px high (1 + 3 off) and on a bottom
    // bar 22 px high (2 off).
    if (side == CBRS_ALIGN_TOP) rect.bottom -= 1;
    if (side == CBRS_ALIGN_LEFT) rect.right -= 1;
    switch (side) {
        case CBRS_ALIGN_TOP: rect.left += 2, rect.bottom -= 3; break;
        case CBRS_ALIGN_BOTTOM: rect.left += 2, rect.top += 2; break;
        case CBRS_ALIGN_LEFT: rect.top += 2, rect.right -= 3; break;
        default: rect.top += 2, rect.left += 2; break;
    }
    docking::LayoutGroups<CHideItem>(m_listGroups, rect, pDC, m_font);
}

void CAutoHideBar::OnPaintBar() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, std::max(client.Width(), 1), std::max(client.Height(), 1));
    CBitmap* previousBitmap = memory.SelectObject(&bitmap);
    memory.FillSolidRect(&client, RGB(255, 255, 255));
    CBrush grey(kGrey);
    memory.FrameRect(&client, &grey);
    LayoutGroups(&memory);
    docking::DrawGroups<CHideItem>(m_listGroups, &memory, m_font);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // A bitmap still selected into a DC cannot be deleted, and this one is destroyed before the
    // DC.
    memory.SelectObject(previousBitmap);
}

void CAutoHideBar::ShowGroupAt(CPoint point) {
    m_pHoverGroup = nullptr;
    for (POSITION pos = m_listGroups.GetHeadPosition(); pos;) {
        auto* group = static_cast<CHideItem*>(m_listGroups.GetNext(pos));
        if (!group->m_rect.PtInRect(point)) {
            // A group the cursor is not on loses its hold, so its window may slide back in.
            group->m_wndFloat.m_bKeepOpen = FALSE;
            continue;
        }
        group->ShowPage(group->HitTab(point));
        group->m_wndFloat.m_bKeepOpen = TRUE;
        m_pHoverGroup = group;
    }
    Invalidate();
}

LRESULT CAutoHideBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZEPARENT:
            return SizeParent(reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam), kThickness, kBottomThickness,
                              kThickness);
        case WM_PAINT: OnPaintBar(); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_MOUSEMOVE: {
            // Windows ends hover tracking once it has reported, so each move asks again.
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, kHoverTime};
            ::TrackMouseEvent(&track);
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_MOUSEHOVER: ShowGroupAt(CPoint(lParam)); return 0;
        case WM_MOUSELEAVE:
            if (m_pHoverGroup) m_pHoverGroup->m_wndFloat.m_bKeepOpen = FALSE;
            m_pHoverGroup = nullptr;
            return 0;
        case kMsgRestoreGroup:
            if (CHideItem* group = GroupOf(lParam)) group->RestoreBar();
            return 0;
        case WM_DESTROY:
            // Deleting the groups hands their pages back to page bars that still have a window.
            DeleteGroups();
            m_pHoverGroup = nullptr;
            break;
        default: break;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}
