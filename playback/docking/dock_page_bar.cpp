#include "dock_page_bar.h"

#include <vector>

#include "caption_fit.h"
#include "dock_page_bar_context.h"
#include "px_modal_loop.h"

namespace brindle {

IMPLEMENT_DYNAMIC(CDockPageBar, CSizingControlBar)

BEGIN_MESSAGE_MAP(CDockPageBar, CSizingControlBar)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kTabRow = RGB(247, 243, 233);
constexpr int kTitleInset = 4;
constexpr int kTitleRoom = 34;

bool IsFrameSide(UINT id) { return id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM; }

}  // namespace

// ---- the page record ----------------------------------------------------------------------------

void CPageItem::Draw(CDC* pDC, BOOL bActive) {
    CRect r = m_rect;
    r.top += 2;
    if (bActive) {
        r.bottom -= 2;
        pDC->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
        CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
        CPen* previous = pDC->SelectObject(&shadow);
        pDC->MoveTo(r.left, r.bottom);
        pDC->LineTo(r.right + 1, r.bottom);
        pDC->MoveTo(r.right, r.top);
        pDC->LineTo(r.right, r.bottom + 1);
        pDC->SelectObject(previous);
        pDC->SetTextColor(RGB(0, 0, 0));
        if (m_pWnd && !m_pWnd->IsWindowVisible()) m_pWnd->ShowWindow(SW_SHOW);
    } else {
        CPen grey(PS_SOLID, 1, kGrey);
        CPen* previous = pDC->SelectObject(&grey);
        pDC->MoveTo(r.right + 1, r.top + 3);
        pDC->LineTo(r.right + 1, r.bottom - 4);
        pDC->SelectObject(previous);
        pDC->SetTextColor(kGrey);
        if (m_pWnd && m_pWnd->IsWindowVisible()) m_pWnd->ShowWindow(SW_HIDE);
    }
    r.left += 5;
    r.right -= 2;
    r.top += 1;
    if (r.Width() > 16 && m_hIcon) {
        pDC->DrawIconEx(r.left, r.top + 3, m_hIcon, 16, 16, 0, 0, DI_NORMAL);
        r.left += 22;
    }
    if (!m_sText.IsEmpty()) {
        r.top += 2;
        const CString text = docking::ShortenTextByChars(pDC, m_sText, r.Width());
        pDC->SetBkMode(TRANSPARENT);
        pDC->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
    }
}

// ---- the bar ------------------------------------------------------------------------------------

CDockPageBar::CDockPageBar() {
    m_sizeHorzMin = CSize(50, 50);
    m_sizeVertMin = CSize(60, 60);
    m_sizeFloatMin = CSize(150, 150);
}

CDockPageBar::~CDockPageBar() {
    for (POSITION pos = m_PageList.GetHeadPosition(); pos;)
        delete static_cast<CPageItem*>(m_PageList.GetNext(pos));
    m_PageList.RemoveAll();
    for (POSITION pos = m_ContextList.GetHeadPosition(); pos;)
        delete static_cast<CDockPageBarContext*>(m_ContextList.GetNext(pos));
    m_ContextList.RemoveAll();
    // The contexts were the list's: the control bar must not delete the installed one again.
    m_pDockContext = nullptr;
}

CPageItem* CDockPageBar::PageAt(int nIndex) const {
    POSITION pos = nIndex >= 0 ? m_PageList.FindIndex(nIndex) : nullptr;
    return pos ? static_cast<CPageItem*>(const_cast<CPtrList&>(m_PageList).GetAt(pos)) : nullptr;
}

int CDockPageBar::FindPage(const CWnd* pWnd) const {
    int index = 0;
    for (POSITION pos = m_PageList.GetHeadPosition(); pos && pWnd; ++index)
        if (static_cast<const CPageItem*>(const_cast<CPtrList&>(m_PageList).GetNext(pos))->m_pWnd == pWnd)
            return index;
    return -1;
}

BOOL CDockPageBar::HasPage(const CWnd* pWnd) const { return FindPage(pWnd) >= 0; }

BOOL CDockPageBar::IsDocked() { return IsFrameSide(m_nDockSide); }

CRect CDockPageBar::TabBand() const {
    CRect client;
    GetClientRect(&client);
    return CRect(1, client.Height() - 24, client.Width() - 1, client.Height() - 1);
}

void CDockPageBar::MakeFirstPageActive() {
    if (m_nActivePage < 0 && !m_PageList.IsEmpty()) SetActivePage(0);
}

void CDockPageBar::HideWhenEmpty() {
    if (m_PageList.IsEmpty() && m_pDockSite && m_hWnd) m_pDockSite->ShowControlBar(this, FALSE, FALSE);
}

// ---- pages ------------------------------------------------------------------------------------------

BOOL CDockPageBar::AddPage(CWnd* pWnd, LPCTSTR lpszCaption, UINT nIconID) {
    if (!pWnd || !pWnd->m_hWnd) return FALSE;
    pWnd->SetParent(this);
    auto* page = new CPageItem;
    page->m_pWnd = pWnd;
    page->m_sText = lpszCaption ? lpszCaption : L"";
    page->m_hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIconID));
    {
        CClientDC dc(this);
        page->m_nWidth = dc.GetTextExtent(page->m_sText).cx + 28;
    }
    CRect client;
    GetClientRect(&client);
    if (m_PageList.GetCount() >= 2) client.bottom -= kTabBand;
    pWnd->MoveWindow(&client);
    pWnd->ShowWindow(SW_HIDE);
    m_PageList.AddTail(page);
    MakeFirstPageActive();
    UpdateTabs();
    Invalidate(FALSE);
    return TRUE;
}

BOOL CDockPageBar::AddPageItem(CPageItem* pItem) {
    if (!pItem) return FALSE;
    if (pItem->m_pWnd && pItem->m_pWnd->m_hWnd) pItem->m_pWnd->SetParent(this);
    m_PageList.AddTail(pItem);
    UpdateTabs();
    MakeFirstPageActive();
    Invalidate(FALSE);
    return TRUE;
}

void CDockPageBar::ShowPage(CWnd* pWnd, LPCTSTR lpszCaption) {
    if (!pWnd) return;
    if (CPageItem* page = PageAt(FindPage(pWnd))) {
        page->m_sText = lpszCaption ? lpszCaption : L"";
        SetActivePage(FindPage(pWnd));
        return;
    }
    if (!AddPage(pWnd, lpszCaption, kDefaultIcon)) return;
    SetActivePage(static_cast<int>(m_PageList.GetCount()) - 1);
    ActivatePage(pWnd);
}

void CDockPageBar::MergePages(CDockPageBar* pBar) {
    if (!pBar || pBar == this) return;
    while (!pBar->m_PageList.IsEmpty()) {
        auto* page = static_cast<CPageItem*>(pBar->m_PageList.RemoveHead());
        if (page->m_pWnd && page->m_pWnd->m_hWnd) page->m_pWnd->SetParent(this);
        m_PageList.AddTail(page);
    }
    pBar->m_nActivePage = -1;
    UpdateTabs();
    MakeFirstPageActive();
    Invalidate(FALSE);
    // Destroying the window takes the bar out of its dock bar and the frame's list; a floating
    // frame left empty goes by itself.
    pBar->DestroyWindow();
}

void CDockPageBar::SetActivePage(int nIndex) {
    CPageItem* page = PageAt(nIndex);
    if (nIndex == m_nActivePage || !page) return;
    m_nActivePage = nIndex;
    m_strTitle = page->m_sText;
    if (m_hWnd) {
        SetWindowText(m_strTitle);
        SendMessage(WM_NCPAINT);
        Invalidate(FALSE);
    }
}

void CDockPageBar::ActivatePage(CWnd* pWnd) {
    const int index = FindPage(pWnd);
    if (index < 0) return;
    SetActivePage(index);
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    MakeFirstPageActive();
    UpdateTabs();
    Invalidate(FALSE);
}

void CDockPageBar::SetPageTitle(CWnd* pWnd, LPCTSTR lpszText) {
    CPageItem* page = PageAt(FindPage(pWnd));
    if (!page) return;
    const CString text = lpszText ? lpszText : L"";
    if (page->m_sText == m_strTitle) {
        m_strTitle = text;
        SetWindowText(text);
    }
    page->m_sText = text;
    UpdateTabs();
    SendMessage(WM_NCPAINT);
    Invalidate(FALSE);
}

CPageItem* CDockPageBar::TakePage(int nIndex) {
    POSITION pos = m_PageList.FindIndex(nIndex);
    auto* page = static_cast<CPageItem*>(m_PageList.GetAt(pos));
    if (page->m_pWnd && page->m_pWnd->m_hWnd) page->m_pWnd->ShowWindow(SW_HIDE);
    m_PageList.RemoveAt(pos);
    m_nActivePage = -1;
    MakeFirstPageActive();
    UpdateTabs();
    Invalidate(FALSE);
    return page;
}

void CDockPageBar::RemovePage(CWnd* pWnd) {
    if (const int index = FindPage(pWnd); index >= 0) delete TakePage(index);
    HideWhenEmpty();
}

CPageItem* CDockPageBar::DetachActivePage() {
    return PageAt(m_nActivePage) ? TakePage(m_nActivePage) : nullptr;
}

void CDockPageBar::UpdateTabs() {
    if (m_PageList.IsEmpty() || !m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    if (m_PageList.GetCount() == 1) {
        CWnd* page = PageAt(0)->m_pWnd;
        if (page && page->m_hWnd) {
            page->MoveWindow(&client);
            page->ShowWindow(SW_SHOW);
        }
        return;
    }
    CRect pages = client;
    pages.bottom -= kTabBand;
    std::vector<int> widths;
    for (POSITION pos = m_PageList.GetHeadPosition(); pos;) {
        auto* page = static_cast<CPageItem*>(m_PageList.GetNext(pos));
        if (page->m_pWnd && page->m_pWnd->m_hWnd) page->m_pWnd->MoveWindow(&pages);
        widths.push_back(page->m_nWidth);
    }
    const CRect row(client.left + 6, client.bottom - 26, client.right - 6, client.bottom - 1);
    const std::vector<CRect> tabs = docking::LayoutTabs(widths, row);
    size_t i = 0;
    for (POSITION pos = m_PageList.GetHeadPosition(); pos; ++i)
        static_cast<CPageItem*>(m_PageList.GetNext(pos))->m_rect = tabs[i];
}

void CDockPageBar::EnableDocking(DWORD) {
    m_dwDockStyle = CBRS_ALIGN_ANY;
    if (m_ContextList.IsEmpty()) {
        auto* context = new CDockPageBarContext(this);
        m_ContextList.AddTail(context);
        m_pDockContext = context;
    }
    if (!m_hWndOwner && GetParent()) m_hWndOwner = GetParent()->m_hWnd;
}

// ---- caption and client area ---------------------------------------------------------------------------

void CDockPageBar::CalcClientRect(CRect& rc, UINT nDockSide) {
    CSizingControlBar::CalcClientRect(rc, nDockSide);
    if (!IsFrameSide(nDockSide)) return;
    rc.top += m_nCaptionHeight;
    if (nDockSide == AFX_IDW_DOCKBAR_TOP || nDockSide == AFX_IDW_DOCKBAR_BOTTOM) rc.right -= 2;
}

void CDockPageBar::PaintGripper(CDC* pDC, const CRect& rcClient) {
    if (!IsDocked()) return;
    CRect band = rcClient;
    band.DeflateRect(1, 1);
    band.top -= m_nCaptionHeight;
    band.bottom = band.top + 16;
    CBrush grey(kGrey);
    pDC->FrameRect(&band, &grey);
    CFont* previous = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->TextOut(band.left + kTitleInset, band.top + 2,
                 docking::ShortenText(pDC, m_strTitle, band.Width() - kTitleRoom));
    pDC->SelectObject(previous);
}

void CDockPageBar::OnPaint() {
    CPaintDC dc(this);
    if (m_PageList.IsEmpty()) return;
    const CRect band = TabBand();
    dc.FillSolidRect(&band, kTabRow);
    dc.FillSolidRect(band.left, band.top, band.Width(), 1, ::GetSysColor(COLOR_3DDKSHADOW));
    CFont* previous = dc.SelectObject(&m_font);
    int index = 0;
    for (POSITION pos = m_PageList.GetHeadPosition(); pos; ++index)
        static_cast<CPageItem*>(m_PageList.GetNext(pos))->Draw(&dc, index == m_nActivePage);
    dc.SelectObject(previous);
}

// The client area outside the pages and the tab band (the pages paint their own).
BOOL CDockPageBar::OnEraseBkgnd(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    CRect pages = client;
    if (m_PageList.GetCount() >= 2) pages.bottom -= kTabBand;
    CRgn area, covered, band;
    area.CreateRectRgnIndirect(&client);
    covered.CreateRectRgnIndirect(m_PageList.IsEmpty() ? CRect() : pages);
    const CRect tabBand = m_PageList.IsEmpty() ? CRect() : TabBand();
    band.CreateRectRgnIndirect(&tabBand);
    area.CombineRgn(&area, &covered, RGN_DIFF);
    area.CombineRgn(&area, &band, RGN_DIFF);
    CBrush face(::GetSysColor(COLOR_BTNFACE));
    pDC->FillRgn(&area, &face);
    return TRUE;
}

// ---- mouse --------------------------------------------------------------------------------------------

void CDockPageBar::OnLButtonDown(UINT nFlags, CPoint point) {
    SetFocus();
    int index = 0;
    for (POSITION pos = m_PageList.GetHeadPosition(); pos; ++index) {
        if (!static_cast<CPageItem*>(m_PageList.GetNext(pos))->m_rect.PtInRect(point)) continue;
        SetActivePage(index);
        DragTab();
        return;
    }
    if (auto* context = static_cast<CDockPageBarContext*>(m_pDockContext)) context->m_bDetachPage = FALSE;
    if (!m_pDockBar) CWnd::OnLButtonDown(nFlags, point);
}

void CDockPageBar::DragTab() {
    SetCapture();
    bool dragOut = false;
    CPoint outAt;
    px::win::NestedLoop loop;
    loop.captureWindow = m_hWnd;
    loop.preTranslate = [&](MSG& msg) {
        switch (msg.message) {
            case WM_MOUSEMOVE: {
                CPoint at(msg.lParam);
                ::ClientToScreen(msg.hwnd, &at);
                const CPoint screen = at;
                ScreenToClient(&at);
                CRect row;
                GetClientRect(&row);
                row.top = row.bottom - kTabDragRow;
                if (!row.PtInRect(at)) {
                    dragOut = true;
                    outAt = screen;
                    ::ReleaseCapture();
                    return true;
                }
                int index = 0;
                for (POSITION pos = m_PageList.GetHeadPosition(); pos; ++index) {
                    const POSITION over = pos;
                    auto* page = static_cast<CPageItem*>(m_PageList.GetNext(pos));
                    if (index == m_nActivePage || !page->m_rect.PtInRect(at)) continue;
                    // The tab moves on across the row while the drag lasts.
                    const POSITION active = m_PageList.FindIndex(m_nActivePage);
                    m_PageList.SetAt(over, m_PageList.GetAt(active));
                    m_PageList.SetAt(active, page);
                    m_nActivePage = index;
                    UpdateTabs();
                    Invalidate(FALSE);
                    break;
                }
                return true;
            }
            case WM_LBUTTONUP:
            case WM_RBUTTONDOWN: ::ReleaseCapture(); return true;
            case WM_KEYDOWN:
                if (msg.wParam != VK_ESCAPE) return false;
                ::ReleaseCapture();
                return true;
            default: return false;
        }
    };
    px::win::RunNestedLoop(loop);
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    auto* context = static_cast<CDockPageBarContext*>(m_pDockContext);
    if (!dragOut || !context) return;
    context->m_bDetachPage = TRUE;
    context->StartDrag(outAt);
    context->m_bDetachPage = FALSE;
}

void CDockPageBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {
    if (!IsDocked()) return;
    CWnd* focus = GetFocus();
    const BOOL hasFocus = focus && (focus == this || IsChild(focus));
    if (hasFocus == m_bFocus) return;
    m_bFocus = hasFocus;
    SendMessage(WM_NCPAINT);
}

// ---- creation ----------------------------------------------------------------------------------------

int CDockPageBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CSizingControlBar::OnCreate(lpCreateStruct) == -1) return -1;
    m_font.CreatePointFont(85, L"Tahoma");
    SetFont(&m_font, TRUE);
    m_bFocus = FALSE;
    return 0;
}

void CDockPageBar::OnSize(UINT, int, int) {
    UpdateTabs();
    Invalidate(FALSE);
}

}  // namespace brindle
