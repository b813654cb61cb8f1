/*
 * Holds several page windows in one dockable bar, with a row of tabs along the bottom and a title
 * band at the top when docked. Page records live in m_PageList, and the active one is known by its
 * index, so list order, tab order and m_nActivePage must agree. Adding, merging and resizing feed
 * the same page and tab rectangles into the layout, which painting and mouse hits then rely on.
 * Dragging a tab out of the row hands over to the dock context to move that page alone.
 */
#include "dock_page_bar.h"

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

}  // namespace

// ---- the page record ----------------------------------------------------------------------------

void CPageItem::Draw(CDC* pDC, BOOL bActive) {
    docking::TabParts parts;
    // The tab starts 2 px below its record's rectangle. For a rectangle from 10,100 to 70,124 the
    // face is 10,102 to 70,122, and the separator stands at x 71 from y 105 to 120.
    const CRect r(m_rect.left, m_rect.top + 2, m_rect.right, m_rect.bottom);
    parts.face = CRect(r.left, r.top, r.right, r.bottom - 2);
    parts.shadowCorner = CPoint(r.right, r.bottom - 2);
    parts.separatorX = r.right + 1;
    parts.separatorTop = r.top + 3;
    parts.separatorBottom = r.bottom - 4;
    // The active tab's text sits 1 px higher.
    parts.content = CRect(r.left + 5, r.top + 1, r.right - 2, bActive ? r.bottom - 2 : r.bottom);
    parts.shorten = docking::ShortenTextByChars;
    docking::DrawTab(pDC, *this, bActive, parts);
}

// ---- the bar ------------------------------------------------------------------------------------

CDockPageBar::CDockPageBar() = default;

CDockPageBar::~CDockPageBar() = default;

BOOL CDockPageBar::HasPage(const CWnd* pWnd) const { return FindPage(pWnd) >= 0; }

CRect CDockPageBar::TabBand() const {
    CRect client;
    GetClientRect(&client);
    // In a client of 300 by 200 the band runs from 1,176 to 299,199.
    return CRect(1, client.Height() - 24, client.Width() - 1, client.Height() - 1);
}

CRect CDockPageBar::PagesRect() const {
    CRect pages;
    GetClientRect(&pages);
    // Room for tabs is given up only from the second page on; a single page fills the client area
    // and covers the band. OnEraseBkgnd repeats this rule and must change with it.
    if (m_PageList.GetCount() >= 2) pages.bottom -= kTabBand;
    return pages;
}

// ---- pages ------------------------------------------------------------------------------------------

BOOL CDockPageBar::AddPage(CWnd* pWnd, LPCTSTR lpszCaption, UINT nIconID) {
    // A page must already have a window; a null pointer or an uncreated CWnd is turned away before
    // a record is allocated.
    if (!pWnd || !pWnd->m_hWnd) return FALSE;
    auto* page = new CPageItem;
    page->m_pWnd = pWnd;
    page->m_sText = lpszCaption ? lpszCaption : L"";
    page->m_hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIconID));
    {
        CClientDC dc(this);
        page->m_nWidth = dc.GetTextExtent(page->m_sText).cx + 28;
    }
    AppendPage(page, PagesRect());
    return TRUE;
}

BOOL CDockPageBar::AddPageItem(CPageItem* pItem) {
    if (!pItem) return FALSE;
    // The record goes in as it stands, without the measuring AddPage does, so its text, icon and
    // width must already be set.
    AppendPage(pItem, PagesRect());
    return TRUE;
}

void CDockPageBar::ShowPage(CWnd* pWnd, LPCTSTR lpszCaption) {
    if (!pWnd) return;
    // A window that already has a page is not added twice: its page takes the new caption and
    // comes to the front.
    if (CPageItem* page = PageAt(FindPage(pWnd))) {
        page->m_sText = lpszCaption ? lpszCaption : L"";
        SetActivePage(FindPage(pWnd));
        return;
    }
    if (!AddPage(pWnd, lpszCaption, kDefaultIcon)) return;
    // The new page is the last in the list, so with three pages it has index 2.
    SetActivePage(static_cast<int>(m_PageList.GetCount()) - 1);
    ActivatePage(pWnd);
}

void CDockPageBar::MergePages(CDockPageBar* pBar) {
    // Merging a bar into itself would move its head to its own tail forever, as the list would
    // never empty.
    if (!pBar || pBar == this) return;
    while (!pBar->m_PageList.IsEmpty())
        AppendPage(static_cast<CPageItem*>(pBar->m_PageList.RemoveHead()), PagesRect());
    // The emptied bar has no page left for the index to name, and it is reset before the window
    // goes.
    pBar->m_nActivePage = -1;
    // Destroying the window takes the bar out of its dock bar and the frame's list; a floating
    // frame left empty goes by itself.
    pBar->DestroyWindow();
}

void CDockPageBar::UpdateTabs() {
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    // The tabs are laid out 6 px in from each side: a client of 300 by 200 gives a row from 6,174
    // to 294,199.
    LayOutPages(PagesRect(), CRect(client.left + 6, client.bottom - 26, client.right - 6, client.bottom - 1));
}

// ---- caption and client area ---------------------------------------------------------------------------

void CDockPageBar::CalcClientRect(CRect& rc, UINT nDockSide) {
    CSizingControlBar::CalcClientRect(rc, nDockSide);
    if (!IsFrameSide(nDockSide)) return;
    // Reserves the title band that PaintGripper finds again by going up the same m_nCaptionHeight;
    // the two must stay in step.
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
    // The title is cut to the band width less 34: a band of 200 leaves 166 px for text that starts
    // 4 px in.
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
    // Counts along with the list walk, because the active page is kept as an index and not as a
    // record.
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
    // Subtracts the pages and the tab band from the client area and fills what is left, which
    // avoids flicker under both. Without pages both regions are empty and the whole client is
    // filled, matching the early return in OnPaint.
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
    auto* context = static_cast<CDockPageBarContext*>(m_pDockContext);
    if (const int index = TabAt(point); index >= 0) {
        SetActivePage(index);
        // The tab moves across the row while the drag lasts; out of the row its page is dragged
        // alone.
        CRect row;
        GetClientRect(&row);
        row.top = row.bottom - kTabDragRow;
        const std::optional<CPoint> out = DragTab(row, false, false);
        // No point means the drag ended without leaving the row, so there is nothing to detach.
        if (!out || !context) return;
        // The flag holds just for this StartDrag; left set, it would make a later drag count as a
        // page drag too.
        context->m_bDetachPage = TRUE;
        context->StartDrag(*out);
        context->m_bDetachPage = FALSE;
        return;
    }
    if (context) context->m_bDetachPage = FALSE;
    // Off the tabs, a docked bar does nothing more with the click; without a dock bar it goes to
    // CWnd, past the handler of CSizingControlBar.
    if (!m_pDockBar) CWnd::OnLButtonDown(nFlags, point);
}

void CDockPageBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {
    if (!IsDocked()) return;
    CWnd* focus = GetFocus();
    const BOOL hasFocus = focus && (focus == this || IsChild(focus));
    // This runs again and again while the program idles, so the non-client area is repainted only
    // when focus enters or leaves the bar or its children.
    if (hasFocus == m_bFocus) return;
    m_bFocus = hasFocus;
    SendMessage(WM_NCPAINT);
}

// ---- creation ----------------------------------------------------------------------------------------

int CDockPageBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CSizingControlBar::OnCreate(lpCreateStruct) == -1) return -1;
    MakeFont();
    return 0;
}

void CDockPageBar::OnSize(UINT, int, int) {
    // The tabs get their new rectangles before the repaint is requested, so OnPaint draws them
    // where they now are.
    UpdateTabs();
    Invalidate(FALSE);
}

}  // namespace brindle
