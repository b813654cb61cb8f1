/*
 * Keeps pinned page bars as tab groups on an edge bar and lends the page under the mouse to the
 * group's pop-up window. Attaching a group hides its bar and takes over its size and active page;
 * after that a page window belongs to the bar except while it is the active one in the pop-up.
 * Painting lays the groups out, and mouse moves hit-test those same rectangles. Restoring reverses
 * the loan before the pop-up is destroyed and the bar given back.
 */
#include "auto_hide_bar.h"

#include "auto_hide_bar_core.h"

namespace brindle {

IMPLEMENT_DYNAMIC(CAutoHideBar, CControlBar)

BEGIN_MESSAGE_MAP(CAutoHideBar, CControlBar)
ON_MESSAGE(WM_SIZEPARENT, &CAutoHideBar::OnSizeParent)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_MESSAGE(CAutoHideBar::kMsgRestoreGroup, &CAutoHideBar::OnRestoreGroup)
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBackground = RGB(247, 243, 233);
constexpr int kThicknessHorz = 28;
constexpr int kThicknessVert = 26;
constexpr int kTabLength = 24;
constexpr int kGroupGap = 20;
// The pop-up's distance from the top or left edge bar's origin.
constexpr int kPopupOffset = 26;
const docking::HideTabLook kTabLook{false, CPoint(25, 6), CPoint(6, 25)};

}  // namespace

// ---- the group ------------------------------------------------------------------------------------

CHideItem::~CHideItem() {
    // The page on loan goes back to its bar first, because destroying the pop-up would destroy its
    // child windows too.
    ReleasePages();
    if (m_wndFloat.m_hWnd) m_wndFloat.DestroyWindow();
}

BOOL CHideItem::AttachBar(CDockPageBar* pBar, CAutoHideBar* pEdgeBar, DWORD dwAlign) {
    m_dwAlign = dwAlign;
    // Measured before the bar is hidden; the pop-up is created with this rectangle, and ShowPage
    // later takes its size from the pop-up.
    pBar->GetWindowRect(&m_rcBar);
    m_pEdgeBar = pEdgeBar;
    m_pBar = pBar;
    if (pBar->m_pDockSite) pBar->m_pDockSite->ShowControlBar(pBar, FALSE, FALSE);
    if (!m_wndFloat.Create(pEdgeBar, m_rcBar, dwAlign, this)) return FALSE;
    m_nActive = pBar->m_nActivePage;
    docking::CopyPages(*pBar, m_arrPages);
    return TRUE;
}

void CHideItem::Layout(CRect& rect, CDC* pDC) {
    m_rect = docking::LayoutTabGroup(m_arrPages, m_nActive, rect, Horizontal(), pDC, kTabLength, 6 + 26,
                                     kGroupGap);
}

void CHideItem::Draw(CDC* pDC) {
    pDC->FillSolidRect(&m_rect, ::GetSysColor(COLOR_BTNFACE));
    CPen grey(PS_SOLID, 1, kGrey);
    CPen* previous = pDC->SelectObject(&grey);
    docking::DrawTabs(pDC, m_arrPages, Horizontal(), kTabLook);
    pDC->SelectObject(previous);
}

int CHideItem::HitTab(CPoint point) const { return docking::HitTabGroup(m_arrPages, point); }

void CHideItem::ShowPage(int nIndex) {
    // Mouse moves arrive here with whatever HitTab returned, so an index outside the list is
    // normal and ignored.
    if (nIndex < 0 || nIndex >= m_arrPages.GetSize() || !m_wndFloat.m_hWnd) return;
    // Repeated moves over the tab already on show change nothing, but the active page is shown
    // again once its pop-up has been hidden.
    if (nIndex == m_nActive && m_wndFloat.IsWindowVisible()) return;
    CHidePageItem* page = m_arrPages[nIndex];
    CRect edgeBar, extent;
    m_pEdgeBar->GetWindowRect(&edgeBar);
    // The size has to be read before the window is shrunk to nothing below, since the target is
    // built from it.
    m_wndFloat.GetWindowRect(&extent);
    const CRect target = docking::SlideTarget(edgeBar, extent.Size(), m_dwAlign, kPopupOffset);
    m_wndFloat.ShowWindow(SW_HIDE);
    m_wndFloat.MoveWindow(0, 0, 0, 0, FALSE);
    // The old page returns hidden to its bar, so the pop-up holds one page at a time. When the
    // active page is reopened, previous and page are the same window, which goes back to the bar
    // and out again.
    if (CHidePageItem* previous =
            m_nActive >= 0 && m_nActive < m_arrPages.GetSize() ? m_arrPages[m_nActive] : nullptr;
        previous && previous->m_pWnd && previous->m_pWnd->m_hWnd) {
        previous->m_pWnd->ShowWindow(SW_HIDE);
        previous->m_pWnd->SetParent(m_pBar);
    }
    m_nActive = nIndex;
    if (page->m_pWnd) page->m_pWnd->SetParent(&m_wndFloat);
    m_wndFloat.m_strCaption = page->m_sText;
    m_wndFloat.MoveWindow(&target);
    if (page->m_pWnd) {
        CRect client;
        m_wndFloat.GetClientRect(&client);
        page->m_pWnd->MoveWindow(&client);
        page->m_pWnd->ShowWindow(SW_SHOW);
    }
    // Shown last, with page and caption in place. SW_SHOW also activates the pop-up, and its later
    // deactivation is what hides it.
    m_wndFloat.ShowWindow(SW_SHOW);
}

void CHideItem::ReleasePages() {
    if (m_nActive >= 0 && m_nActive < m_arrPages.GetSize()) {
        CWnd* wnd = m_arrPages[m_nActive]->m_pWnd;
        // A parent other than the bar means the page is on loan; if the pop-up was never used, the
        // page is left as it is.
        if (wnd && wnd->m_hWnd && m_pBar && m_pBar->m_hWnd && wnd->GetParent() != m_pBar) {
            wnd->ShowWindow(SW_HIDE);
            wnd->SetParent(m_pBar);
        }
    }
    // Deletes the group's records, not the page windows. With the list empty, a second call, as
    // from the destructor after RestoreBar, does nothing.
    for (int i = 0; i < m_arrPages.GetSize(); ++i) delete m_arrPages[i];
    m_arrPages.RemoveAll();
}

void CHideItem::RestoreBar() {
    ReleasePages();
    if (m_wndFloat.m_hWnd) m_wndFloat.DestroyWindow();
    docking::GiveBarBack(*this);
}

void CHideItem::PostRestore() { docking::PostRestore(*this); }

// ---- the edge bar ------------------------------------------------------------------------------------

LRESULT CAutoHideBar::OnSizeParent(WPARAM, LPARAM lParam) {
    return SizeParent(reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam), kThicknessHorz, kThicknessHorz,
                      kThicknessVert);
}

void CAutoHideBar::LayoutGroups(CDC* pDC) {
    CRect rect;
    GetClientRect(&rect);
    // The trims differ by side: a client 28 px high keeps y 0 to 24 at the top edge and 3 to 26 at
    // the bottom one.
    switch (m_dwStyle & CBRS_ALIGN_ANY) {
        case CBRS_ALIGN_TOP: rect.left += 2, rect.bottom -= 4; break;
        case CBRS_ALIGN_BOTTOM: rect.left += 2, rect.top += 3, rect.bottom -= 2; break;
        case CBRS_ALIGN_LEFT: rect.top += 2, rect.right -= 4; break;
        default: rect.top += 2, rect.left += 3; break;
    }
    docking::LayoutGroups<CHideItem>(m_listGroups, rect, pDC, m_font);
}

void CAutoHideBar::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kBackground);
    // The layout is redone on each paint, before drawing, and leaves in m_rect what OnMouseMove
    // tests.
    LayoutGroups(&dc);
    docking::DrawGroups<CHideItem>(m_listGroups, &dc, m_font);
}

void CAutoHideBar::OnMouseMove(UINT nFlags, CPoint point) {
    for (POSITION pos = m_listGroups.GetHeadPosition(); pos;) {
        auto* group = static_cast<CHideItem*>(m_listGroups.GetNext(pos));
        if (group->m_rect.PtInRect(point)) group->ShowPage(group->HitTab(point));
    }
    CControlBar::OnMouseMove(nFlags, point);
}

LRESULT CAutoHideBar::OnRestoreGroup(WPARAM, LPARAM lParam) {
    if (CHideItem* group = GroupOf(lParam)) group->RestoreBar();
    return 0;
}

}  // namespace brindle
