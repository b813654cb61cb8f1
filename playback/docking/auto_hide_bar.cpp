#include "auto_hide_bar.h"

#include <algorithm>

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

}  // namespace

// ---- the group ------------------------------------------------------------------------------------

CHideItem::~CHideItem() {
    ReleasePages();
    if (m_wndFloat.m_hWnd) m_wndFloat.DestroyWindow();
}

BOOL CHideItem::AttachBar(CDockPageBar* pBar, CAutoHideBar* pEdgeBar, DWORD dwAlign) {
    m_dwAlign = dwAlign;
    pBar->GetWindowRect(&m_rcBar);
    m_pEdgeBar = pEdgeBar;
    m_pBar = pBar;
    if (pBar->m_pDockSite) pBar->m_pDockSite->ShowControlBar(pBar, FALSE, FALSE);
    if (!m_wndFloat.Create(pEdgeBar, m_rcBar, dwAlign, this)) return FALSE;
    m_nActive = pBar->m_nActivePage;
    for (POSITION pos = pBar->m_PageList.GetHeadPosition(); pos;) {
        const auto* page = static_cast<CPageItem*>(pBar->m_PageList.GetNext(pos));
        auto* hidden = new CHidePageItem;
        hidden->m_pWnd = page->m_pWnd;
        hidden->m_sText = page->m_sText;
        hidden->m_hIcon = page->m_hIcon;
        m_arrPages.Add(hidden);
    }
    return TRUE;
}

void CHideItem::Layout(CRect& rect, CDC* pDC) {
    m_rect = docking::LayoutTabGroup(m_arrPages, m_nActive, rect, Horizontal(), pDC, kTabLength, 6 + 26,
                                     kGroupGap);
}

void CHideItem::Draw(CDC* pDC) {
    const bool horz = Horizontal();
    pDC->FillSolidRect(&m_rect, ::GetSysColor(COLOR_BTNFACE));
    CPen grey(PS_SOLID, 1, kGrey);
    CPen* previous = pDC->SelectObject(&grey);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    for (int i = 0; i < m_arrPages.GetSize(); ++i) {
        const CHidePageItem* page = m_arrPages[i];
        const CRect& tab = page->m_rect;
        if (page->m_hIcon) pDC->DrawIconEx(tab.left + 3, tab.top + 3, page->m_hIcon, 16, 16, 0, 0, DI_NORMAL);
        if (page->m_bActive) {
            if (horz)
                pDC->TextOut(tab.left + 25, tab.top + 6, page->m_sText);
            else
                pDC->TextOut(tab.right - 6, tab.top + 25, page->m_sText);
        }
        if (horz) {
            pDC->MoveTo(tab.right - 1, tab.top + 2), pDC->LineTo(tab.right - 1, tab.bottom);
        } else {
            pDC->MoveTo(tab.left, tab.bottom - 1), pDC->LineTo(tab.right, tab.bottom - 1);
        }
    }
    pDC->SelectObject(previous);
}

int CHideItem::HitTab(CPoint point) const { return docking::HitTabGroup(m_arrPages, point); }

void CHideItem::ShowPage(int nIndex) {
    if (nIndex < 0 || nIndex >= m_arrPages.GetSize() || !m_wndFloat.m_hWnd) return;
    if (nIndex == m_nActive && m_wndFloat.IsWindowVisible()) return;
    CHidePageItem* page = m_arrPages[nIndex];
    CRect target, extent;
    m_pEdgeBar->GetWindowRect(&target);
    m_wndFloat.GetWindowRect(&extent);
    switch (m_dwAlign) {
        case CBRS_ALIGN_TOP:
            target.top += kPopupOffset;
            target.bottom = target.top + extent.Height();
            break;
        case CBRS_ALIGN_BOTTOM:
            target.bottom = target.top;
            target.top = target.bottom - extent.Height();
            break;
        case CBRS_ALIGN_LEFT:
            target.left += kPopupOffset;
            target.right = target.left + extent.Width();
            break;
        default:
            target.right = target.left;
            target.left = target.right - extent.Width();
            break;
    }
    m_wndFloat.ShowWindow(SW_HIDE);
    m_wndFloat.MoveWindow(0, 0, 0, 0, FALSE);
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
    m_wndFloat.ShowWindow(SW_SHOW);
}

void CHideItem::ReleasePages() {
    if (m_nActive >= 0 && m_nActive < m_arrPages.GetSize()) {
        CWnd* wnd = m_arrPages[m_nActive]->m_pWnd;
        if (wnd && wnd->m_hWnd && m_pBar && m_pBar->m_hWnd && wnd->GetParent() != m_pBar) {
            wnd->ShowWindow(SW_HIDE);
            wnd->SetParent(m_pBar);
        }
    }
    for (int i = 0; i < m_arrPages.GetSize(); ++i) delete m_arrPages[i];
    m_arrPages.RemoveAll();
}

void CHideItem::RestoreBar() {
    ReleasePages();
    if (m_wndFloat.m_hWnd) m_wndFloat.DestroyWindow();
    if (m_pBar && m_pBar->m_hWnd) {
        if (m_pBar->m_pDockSite) m_pBar->m_pDockSite->ShowControlBar(m_pBar, TRUE, FALSE);
        m_pBar->UpdateTabs();
    }
    // Deletes this group.
    m_pEdgeBar->RemoveEmptyGroups();
}

void CHideItem::PostRestore() {
    if (m_pEdgeBar && m_pEdgeBar->m_hWnd)
        m_pEdgeBar->PostMessage(CAutoHideBar::kMsgRestoreGroup, 0, reinterpret_cast<LPARAM>(this));
}

// ---- the edge bar ------------------------------------------------------------------------------------

LRESULT CAutoHideBar::OnSizeParent(WPARAM, LPARAM lParam) {
    return SizeParent(reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam), kThicknessHorz, kThicknessHorz,
                      kThicknessVert);
}

void CAutoHideBar::LayoutGroups(CDC* pDC) {
    CRect rect;
    GetClientRect(&rect);
    switch (m_dwStyle & CBRS_ALIGN_ANY) {
        case CBRS_ALIGN_TOP: rect.left += 2, rect.bottom -= 4; break;
        case CBRS_ALIGN_BOTTOM: rect.left += 2, rect.top += 3, rect.bottom -= 2; break;
        case CBRS_ALIGN_LEFT: rect.top += 2, rect.right -= 4; break;
        default: rect.top += 2, rect.left += 3; break;
    }
    CFont* previous = pDC->SelectObject(&m_font);
    for (POSITION pos = m_listGroups.GetHeadPosition(); pos;)
        static_cast<CHideItem*>(m_listGroups.GetNext(pos))->Layout(rect, pDC);
    pDC->SelectObject(previous);
}

void CAutoHideBar::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kBackground);
    LayoutGroups(&dc);
    CFont* previous = dc.SelectObject(&m_font);
    for (POSITION pos = m_listGroups.GetHeadPosition(); pos;)
        static_cast<CHideItem*>(m_listGroups.GetNext(pos))->Draw(&dc);
    dc.SelectObject(previous);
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
