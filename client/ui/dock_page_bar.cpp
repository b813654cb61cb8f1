/*
 * Paints a page bar's caption band and tab row into its non-client area and turns mouse hits there
 * into page changes, drags, closing and auto-hide. CalcClientRect keeps the strips free of the
 * page, OnNcPaint fills them, and OnNcHitTest names the part under the cursor with a hit code that
 * the button handlers act on. There is no single layout behind this: the methods use matching
 * distances from the window's edges, and the caption buttons are found where PaintGripper last put
 * them, so a strip moved in one method must be moved in the others.
 */
#include "dock_page_bar.h"

#include "auto_hide_bar.h"

IMPLEMENT_DYNAMIC(CDockPageBar, CSizingControlBar)

BEGIN_MESSAGE_MAP(CDockPageBar, CSizingControlBar)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_NCHITTEST()
ON_WM_NCPAINT()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONUP()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kFace = RGB(221, 221, 240);
constexpr COLORREF kFocusBand = RGB(70, 70, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kTabRow = RGB(247, 243, 233);
// The tab row below the pages when the bar holds two or more.
constexpr int kTabRowHeight = 24;
// The title's inset in the band, and the room it leaves for the buttons.
constexpr int kTitleInset = 4;
constexpr int kButtonsRoom = 30;
// The caption buttons: the close button 15 px from the band's right end, the pin 17 px further.
constexpr int kCloseFromRight = 15;
constexpr int kPinBeforeClose = 17;

// The auto-hide edge bar taking a page bar docked at each side.
UINT EdgeBarFor(UINT dockSide) {
    switch (dockSide) {
        case AFX_IDW_DOCKBAR_TOP: return kEdgeBarTop;
        case AFX_IDW_DOCKBAR_LEFT: return kEdgeBarLeft;
        case AFX_IDW_DOCKBAR_RIGHT: return kEdgeBarRight;
        case AFX_IDW_DOCKBAR_BOTTOM: return kEdgeBarBottom;
        default: return 0;
    }
}

}  // namespace

// ---- the page record ------------------------------------------------------------------------------

void CPageItem::Draw(CDC* pDC, BOOL bActive) {
    docking::TabParts parts;
    const CRect r(m_rect.left, m_rect.top + 2, m_rect.right, m_rect.bottom);
    parts.face = CRect(r.left - 1, r.top, r.right, r.bottom);
    parts.shadowCorner = CPoint(r.right - 1, r.bottom);
    parts.separatorX = r.right;
    parts.separatorTop = r.top + 5;
    parts.separatorBottom = r.bottom - 1;
    // The active tab's text sits 1 px higher.
    parts.content = CRect(r.left + 3, r.top, r.right - 2, bActive ? r.bottom - 2 : r.bottom);
    docking::DrawTab(pDC, *this, bActive, parts);
}

// ---- the bar ------------------------------------------------------------------------------------------

CDockPageBar::CDockPageBar() = default;

CDockPageBar::~CDockPageBar() = default;

CSize CDockPageBar::WindowSize() const {
    CRect window;
    GetWindowRect(&window);
    return window.Size();
}

CRect CDockPageBar::TabLayoutRow() const {
    const CSize size = WindowSize();
    // Must stay in step with TabHitRow and with the row OnNcPaint fills. In a window of 200 by 300
    // the tabs are laid out from y 274 to 296, the painted row runs from 276 to 298 and the hit
    // row from 277 to 299.
    return CRect(5, size.cy - 26, size.cx - 7, size.cy - 4);
}

CRect CDockPageBar::TabHitRow() const {
    const CSize size = WindowSize();
    return CRect(1, size.cy - 23, size.cx - 3, size.cy - 1);
}

CRect CDockPageBar::CaptionHitRect() const { return CRect(1, -1, WindowSize().cx - 3, 15); }

// ---- pages ------------------------------------------------------------------------------------------

BOOL CDockPageBar::AddPage(CWnd* pWnd, LPCTSTR lpszCaption, HICON hIcon) {
    if (!pWnd || !pWnd->m_hWnd) return FALSE;
    if (!(pWnd->GetStyle() & WS_CHILD)) pWnd->ModifyStyle(WS_POPUP, WS_CHILD);
    // The record lives on the heap and is handed to AppendPage. When a page is closed,
    // OnNcLButtonUp deletes the record that DetachActivePage gives back.
    auto* page = new CPageItem;
    page->m_pWnd = pWnd;
    page->m_sText = lpszCaption ? lpszCaption : L"";
    page->m_hIcon = hIcon;
    {
        CClientDC dc(this);
        // A 60 px caption with an icon makes a tab of 60 + 18 + 9 = 87 px, without one 69.
        page->m_nWidth = dc.GetTextExtent(page->m_sText).cx + (hIcon ? 18 : 0) + 9;
    }
    CRect client;
    GetClientRect(&client);
    AppendPage(page, client);
    return TRUE;
}

void CDockPageBar::UpdateTabs() {
    CRect client;
    if (m_hWnd) GetClientRect(&client);
    // The two rectangles use different origins: the pages are placed in client coordinates, the
    // tabs in window coordinates, since their row lies outside the client area.
    LayOutPages(client, TabLayoutRow());
}

// ---- non-client area --------------------------------------------------------------------------------

void CDockPageBar::CalcClientRect(CRect& rc, UINT nDockSide) {
    CSizingControlBar::CalcClientRect(rc, nDockSide);
    const bool docked = nDockSide == AFX_IDW_DOCKBAR_TOP || nDockSide == AFX_IDW_DOCKBAR_LEFT ||
                        nDockSide == AFX_IDW_DOCKBAR_RIGHT || nDockSide == AFX_IDW_DOCKBAR_BOTTOM;
    if (!docked && m_PageList.IsEmpty()) return;
    rc.DeflateRect(1, 0);
    if (docked) {
        // PaintGripper puts its band 21 px above the client area, so this height must leave room
        // for it. With a caption height of 22 the client area starts 21 px down and the band
        // begins right at the top. A floating bar draws no band and gives up no room.
        rc.top += m_nCaptionHeight - 1;
        if (nDockSide == AFX_IDW_DOCKBAR_TOP || nDockSide == AFX_IDW_DOCKBAR_BOTTOM) rc.right -= 2;
    }
    if (m_PageList.GetCount() >= 2) rc.bottom -= kTabRowHeight;
}

void CDockPageBar::PaintGripper(CDC* pDC, const CRect& rcClient) {
    if (!IsDocked()) return;
    const CRect band(rcClient.left - 1, rcClient.top - 21, rcClient.right, rcClient.top - 21 + 16);
    if (m_bFocus) {
        pDC->FillSolidRect(&band, kFocusBand);
    } else {
        CBrush grey(kGrey);
        pDC->FrameRect(&band, &grey);
    }
    CFont* previous = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_bFocus ? RGB(255, 255, 255) : RGB(0, 0, 0));
    const CString title = docking::ShortenText(pDC, m_strTitle, band.Width() - kTitleInset - kButtonsRoom);
    pDC->TextOut(band.left + kTitleInset, band.top + 2, title);
    pDC->SelectObject(previous);

    // These positions are also what OnNcHitTest tests, in window coordinates. For a band ending at
    // x 197 the close button goes to 182 and the pin to 165. A floating bar returns above and
    // keeps old positions, which is why the hit test asks IsDocked first.
    m_btnClose.m_x = band.right - kCloseFromRight;
    m_btnClose.m_y = band.top + 2;
    m_btnClose.Paint(pDC, m_bFocus);
    m_btnPin.m_x = m_btnClose.m_x - kPinBeforeClose;
    m_btnPin.m_y = m_btnClose.m_y;
    m_btnPin.Paint(pDC, m_bFocus);
}

void CDockPageBar::OnNcPaint() {
    // While an edge is being dragged the bar leaves its non-client area unpainted.
    if (g_bSizingBarTracking) return;
    CWindowDC dc(this);
    CRect window, client;
    GetNcRects(window, client);
    const int height = window.Height();
    const bool tabs = m_PageList.GetCount() >= 2;

    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, window.Width(), height);
    CBitmap* previousBitmap = memory.SelectObject(&bitmap);
    CRect face = window;
    DrawBorders(&memory, face);
    memory.FillSolidRect(&face, kFace);
    CRect gripper = client;
    gripper.InflateRect(1, 0);
    PaintGripper(&memory, gripper);

    CBrush grey(kGrey);
    // The frame around the page ends above the tab row. In a window 300 px high its bottom is 274
    // with tabs, 2 px above the row at 276, and 298 without.
    memory.FrameRect(
        CRect(client.left - 2, m_nCaptionHeight, client.right + 2, (tabs ? height - 27 : height - 3) + 1),
        &grey);
    if (tabs) {
        const CRect row(1, height - kTabRowHeight, window.Width() - 3, height - 2);
        memory.FillSolidRect(&row, kTabRow);
        memory.FillSolidRect(row.left, row.top, row.Width(), 1, ::GetSysColor(COLOR_3DDKSHADOW));
        CFont* previousFont = memory.SelectObject(&m_font);
        int index = 0;
        for (POSITION pos = m_PageList.GetHeadPosition(); pos; ++index)
            static_cast<CPageItem*>(m_PageList.GetNext(pos))->Draw(&memory, index == m_nActivePage);
        memory.SelectObject(previousFont);
    }

    // The bitmap holds plain face colour where the page is, so the client area is cut out of the
    // copy and the page's window is not painted over.
    dc.ExcludeClipRect(&client);
    dc.BitBlt(0, 0, window.Width(), height, &memory, 0, 0, SRCCOPY);
    // GDI does not delete a bitmap that is still selected, and the bitmap's destructor runs before
    // the memory DC's.
    memory.SelectObject(previousBitmap);
}

// ---- mouse ----------------------------------------------------------------------------------------------

LRESULT CDockPageBar::OnNcHitTest(CPoint point) {
    const LRESULT edge = CSizingControlBar::OnNcHitTest(point);
    // The sizing edges win over the parts inside. Further down, the buttons are tested before the
    // caption band because they lie within it and would otherwise start a drag.
    if (edge != HTCLIENT) return edge;
    CRect window;
    GetWindowRect(&window);
    const CPoint at = point - window.TopLeft();
    // The buttons are where the docked caption last drew them.
    if (IsDocked() && m_btnClose.GetRect().PtInRect(at)) return HTCLOSEBUTTON;
    if (IsDocked() && m_btnPin.GetRect().PtInRect(at)) return HTPIN;
    if (TabHitRow().PtInRect(at)) return HTTABROW;
    if (CaptionHitRect().PtInRect(at)) return HTCAPTIONBAND;
    return HTCLIENT;
}

void CDockPageBar::OnNcLButtonDown(UINT nHitTest, CPoint point) {
    CRect window;
    GetWindowRect(&window);
    const CPoint at = point - window.TopLeft();
    if (nHitTest == HTTABROW) {
        // A press in the row beside the tabs gives a negative index and falls through to the
        // default handling at the end.
        if (const int index = TabAt(at); index >= 0) {
            SetFocus();
            SetActivePage(index);
            // One swap with the tab under the cursor ends the drag, as does leaving the row.
            DragTab(TabHitRow(), true, true);
            return;
        }
    } else if (nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT) {
        if (!g_bSizingBarTracking && IsDocked()) BeginTrack(nHitTest, point);
        return;
    }
    auto* context = static_cast<CDockPageBarContext*>(m_pDockContext);
    if (context) context->m_bDetachPage = FALSE;
    if (nHitTest == HTCAPTIONBAND && m_pDockBar && context) {
        SetFocus();
        context->StartDrag(point);
        return;
    }
    CWnd::OnNcLButtonDown(nHitTest, point);
}

void CDockPageBar::OnNcLButtonUp(UINT nHitTest, CPoint point) {
    if (nHitTest == HTCLOSEBUTTON) {
        if (m_PageList.GetCount() == 1) {
            // The last page is hidden together with the bar and not detached, so it is still there
            // when the bar is shown again.
            if (m_pDockSite) m_pDockSite->ShowControlBar(this, FALSE, FALSE);
        } else {
            delete DetachActivePage();
        }
    } else if (nHitTest == HTPIN) {
        AutoHide();
    }
    CWnd::OnNcLButtonUp(nHitTest, point);
    // The handling above may have destroyed the window, so the handle is tested before the caption
    // is redrawn.
    if (m_hWnd) SendMessage(WM_NCPAINT);
}

void CDockPageBar::AutoHide() {
    if (!IsDocked()) return;
    // The frame the bar docks in: Ostrel's main window.
    CFrameWnd* main = m_pDockSite;
    CControlBar* edge = main ? main->GetControlBar(EdgeBarFor(m_nDockSide)) : nullptr;
    if (!edge || !edge->IsKindOf(RUNTIME_CLASS(CAutoHideBar))) return;
    // The edge bar's kind is checked first, which makes this cast valid. The layout follows the
    // move, so the frame can close the gap the bar leaves.
    static_cast<CAutoHideBar*>(edge)->AddBar(this);
    main->RecalcLayout(TRUE);
}

void CDockPageBar::OnNcLButtonDblClk(UINT nHitTest, CPoint point) {
    if (nHitTest == HTCAPTIONBAND && m_pDockBar && m_pDockContext) {
        m_pDockContext->ToggleDocking();
        return;
    }
    CWnd::OnNcLButtonDblClk(nHitTest, point);
}

void CDockPageBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {
    if (!IsDocked()) return;
    CWnd* focus = GetFocus();
    const BOOL hasFocus = focus && (focus == this || IsChild(focus));
    CPoint cursor;
    ::GetCursorPos(&cursor);
    const bool overClose = OnNcHitTest(cursor) == HTCLOSEBUTTON;
    const bool buttonDown = ::GetKeyState(VK_LBUTTON) < 0;
    const BOOL pushed = overClose && buttonDown;
    const BOOL hover = overClose && !buttonDown;
    // MFC calls this again and again while idle, so the caption is repainted just when the focus
    // or the state of the close button has changed. The new values are stored before the message
    // is sent because painting reads them.
    if (hasFocus == m_bFocus && pushed == m_btnClose.m_bPushed && hover == m_btnClose.m_bHover) return;
    m_bFocus = hasFocus;
    m_btnClose.m_bPushed = pushed;
    m_btnClose.m_bHover = hover;
    SendMessage(WM_NCPAINT);
}

// ---- creation --------------------------------------------------------------------------------------------

int CDockPageBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CSizingControlBar::OnCreate(lpCreateStruct) == -1) return -1;
    m_bDragFullWindows = FALSE;
    MakeFont();
    return 0;
}

void CDockPageBar::OnSize(UINT, int, int) {
    // The tab positions depend on the window's height and width, so they are laid out anew before
    // the repaint uses them.
    UpdateTabs();
    Repaint();
}
