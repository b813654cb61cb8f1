#include "dock_page_bar.h"

#include <vector>

#include "auto_hide_bar.h"
#include "caption_fit.h"
#include "dock_page_bar_context.h"
#include "px_modal_loop.h"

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
    CRect r = m_rect;
    r.top += 2;
    if (bActive) {
        r.bottom -= 2;
        pDC->FillSolidRect(CRect(r.left - 1, r.top, r.right, r.bottom + 2), ::GetSysColor(COLOR_BTNFACE));
        CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
        CPen* previous = pDC->SelectObject(&shadow);
        pDC->MoveTo(r.left - 1, r.bottom + 2);
        pDC->LineTo(r.right, r.bottom + 2);
        pDC->MoveTo(r.right - 1, r.top);
        pDC->LineTo(r.right - 1, r.bottom + 3);
        pDC->SelectObject(previous);
        pDC->SetTextColor(RGB(0, 0, 0));
        if (m_pWnd && !m_pWnd->IsWindowVisible()) m_pWnd->ShowWindow(SW_SHOW);
    } else {
        CPen grey(PS_SOLID, 1, kGrey);
        CPen* previous = pDC->SelectObject(&grey);
        pDC->MoveTo(r.right, r.top + 5);
        pDC->LineTo(r.right, r.bottom - 1);
        pDC->SelectObject(previous);
        pDC->SetTextColor(kGrey);
        if (m_pWnd && m_pWnd->IsWindowVisible()) m_pWnd->ShowWindow(SW_HIDE);
    }
    r.left += 3;
    r.right -= 2;
    if (r.Width() > 16 && m_hIcon) {
        pDC->DrawIconEx(r.left, r.top + 3, m_hIcon, 16, 16, 0, 0, DI_NORMAL);
        r.left += 22;
    }
    if (!m_sText.IsEmpty()) {
        r.top += 2;
        const CString text = docking::ShortenText(pDC, m_sText, r.Width());
        pDC->SetBkMode(TRANSPARENT);
        pDC->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
    }
}

// ---- the bar ------------------------------------------------------------------------------------------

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
    POSITION pos = m_PageList.FindIndex(nIndex);
    return pos ? static_cast<CPageItem*>(const_cast<CPtrList&>(m_PageList).GetAt(pos)) : nullptr;
}

int CDockPageBar::FindPage(CWnd* pWnd) const {
    int index = 0;
    for (POSITION pos = m_PageList.GetHeadPosition(); pos; ++index)
        if (static_cast<const CPageItem*>(m_PageList.GetNext(pos))->m_pWnd == pWnd && pWnd) return index;
    return -1;
}

CSize CDockPageBar::WindowSize() const {
    CRect window;
    GetWindowRect(&window);
    return window.Size();
}

CRect CDockPageBar::TabLayoutRow() const {
    const CSize size = WindowSize();
    return CRect(5, size.cy - 26, size.cx - 7, size.cy - 4);
}

CRect CDockPageBar::TabHitRow() const {
    const CSize size = WindowSize();
    return CRect(1, size.cy - 23, size.cx - 3, size.cy - 1);
}

CRect CDockPageBar::CaptionHitRect() const { return CRect(1, -1, WindowSize().cx - 3, 15); }

BOOL CDockPageBar::IsDocked() {
    return m_nDockSide == AFX_IDW_DOCKBAR_TOP || m_nDockSide == AFX_IDW_DOCKBAR_LEFT ||
           m_nDockSide == AFX_IDW_DOCKBAR_RIGHT || m_nDockSide == AFX_IDW_DOCKBAR_BOTTOM;
}

void CDockPageBar::Repaint(BOOL bErase) {
    if (!m_hWnd) return;
    SendMessage(WM_NCPAINT);
    Invalidate(bErase);
}

void CDockPageBar::MakeFirstPageActive() {
    if (m_nActivePage < 0 && !m_PageList.IsEmpty()) SetActivePage(0);
}

// ---- pages ------------------------------------------------------------------------------------------

BOOL CDockPageBar::AddPage(CWnd* pWnd, LPCTSTR lpszCaption, HICON hIcon) {
    if (!pWnd || !pWnd->m_hWnd) return FALSE;
    if (!(pWnd->GetStyle() & WS_CHILD)) pWnd->ModifyStyle(WS_POPUP, WS_CHILD);
    pWnd->SetParent(this);

    auto* page = new CPageItem;
    page->m_pWnd = pWnd;
    page->m_sText = lpszCaption ? lpszCaption : L"";
    page->m_hIcon = hIcon;
    {
        CClientDC dc(this);
        page->m_nWidth = dc.GetTextExtent(page->m_sText).cx + (hIcon ? 18 : 0) + 9;
    }
    CRect client;
    GetClientRect(&client);
    pWnd->MoveWindow(&client);
    pWnd->ShowWindow(SW_HIDE);
    m_PageList.AddTail(page);
    // The second page brings the tab row: the client area shrinks.
    if (m_PageList.GetCount() == 2)
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    MakeFirstPageActive();
    UpdateTabs();
    Repaint(TRUE);
    return TRUE;
}

void CDockPageBar::SetActivePage(int nIndex) {
    CPageItem* page = PageAt(nIndex);
    if (nIndex == m_nActivePage || !page) return;
    m_nActivePage = nIndex;
    m_strTitle = page->m_sText;
    if (m_hWnd) SetWindowText(m_strTitle);
    Repaint();
}

void CDockPageBar::ActivatePage(CWnd* pWnd) {
    int index = 0;
    bool found = false;
    for (POSITION pos = m_PageList.GetHeadPosition(); pos; ++index) {
        if (static_cast<CPageItem*>(m_PageList.GetNext(pos))->m_pWnd != pWnd || !pWnd) continue;
        SetActivePage(index);
        found = true;
    }
    if (!found) return;
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    MakeFirstPageActive();
    UpdateTabs();
    Repaint();
}

void CDockPageBar::SetPageTitle(CWnd* pWnd, LPCTSTR lpszText) {
    CPageItem* page = PageAt(FindPage(pWnd));
    if (!page) return;
    const CString text = lpszText ? lpszText : L"";
    CString windowText;
    GetWindowText(windowText);
    if (page->m_sText == windowText) {
        m_strTitle = text;
        SetWindowText(text);
    }
    page->m_sText = text;
    MakeFirstPageActive();
    UpdateTabs();
    Repaint();
}

CPageItem* CDockPageBar::TakePage(int nIndex) {
    POSITION pos = m_PageList.FindIndex(nIndex);
    auto* page = static_cast<CPageItem*>(m_PageList.GetAt(pos));
    if (page->m_pWnd && page->m_pWnd->m_hWnd) page->m_pWnd->ShowWindow(SW_HIDE);
    m_PageList.RemoveAt(pos);
    m_nActivePage = -1;
    if (m_PageList.GetCount() == 1)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    MakeFirstPageActive();
    UpdateTabs();
    Repaint();
    return page;
}

void CDockPageBar::RemovePage(CWnd* pWnd) {
    if (const int index = FindPage(pWnd); index >= 0) delete TakePage(index);
    if (m_PageList.IsEmpty() && m_pDockSite && m_hWnd) m_pDockSite->ShowControlBar(this, FALSE, FALSE);
}

CPageItem* CDockPageBar::DetachActivePage() {
    if (!PageAt(m_nActivePage)) return nullptr;
    return TakePage(m_nActivePage);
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
    std::vector<int> widths;
    for (POSITION pos = m_PageList.GetHeadPosition(); pos;) {
        auto* page = static_cast<CPageItem*>(m_PageList.GetNext(pos));
        if (page->m_pWnd && page->m_pWnd->m_hWnd) page->m_pWnd->MoveWindow(&client);
        widths.push_back(page->m_nWidth);
    }
    const std::vector<CRect> tabs = docking::LayoutTabs(widths, TabLayoutRow());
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

// ---- non-client area --------------------------------------------------------------------------------

void CDockPageBar::CalcClientRect(CRect& rc, UINT nDockSide) {
    CSizingControlBar::CalcClientRect(rc, nDockSide);
    const bool docked = nDockSide == AFX_IDW_DOCKBAR_TOP || nDockSide == AFX_IDW_DOCKBAR_LEFT ||
                        nDockSide == AFX_IDW_DOCKBAR_RIGHT || nDockSide == AFX_IDW_DOCKBAR_BOTTOM;
    if (!docked && m_PageList.IsEmpty()) return;
    rc.DeflateRect(1, 0);
    if (docked) {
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

    m_btnClose.m_x = band.right - kCloseFromRight;
    m_btnClose.m_y = band.top + 2;
    m_btnClose.Paint(pDC, m_bFocus);
    m_btnPin.m_x = m_btnClose.m_x - kPinBeforeClose;
    m_btnPin.m_y = m_btnClose.m_y;
    m_btnPin.Paint(pDC, m_bFocus);
}

void CDockPageBar::OnNcPaint() {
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

    dc.ExcludeClipRect(&client);
    dc.BitBlt(0, 0, window.Width(), height, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previousBitmap);
}

// ---- mouse ----------------------------------------------------------------------------------------------

LRESULT CDockPageBar::OnNcHitTest(CPoint point) {
    const LRESULT edge = CSizingControlBar::OnNcHitTest(point);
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
        int index = 0;
        for (POSITION pos = m_PageList.GetHeadPosition(); pos; ++index) {
            if (!static_cast<CPageItem*>(m_PageList.GetNext(pos))->m_rect.PtInRect(at)) continue;
            SetFocus();
            SetActivePage(index);
            DragTab();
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

void CDockPageBar::DragTab() {
    SetCapture();
    px::win::NestedLoop loop;
    loop.captureWindow = m_hWnd;
    loop.preTranslate = [this](MSG& msg) {
        switch (msg.message) {
            case WM_MOUSEMOVE: {
                CPoint at(msg.lParam);
                ::ClientToScreen(msg.hwnd, &at);
                CRect window;
                GetWindowRect(&window);
                at -= window.TopLeft();
                if (!TabHitRow().PtInRect(at)) {
                    ::ReleaseCapture();
                    return true;
                }
                int index = 0;
                for (POSITION pos = m_PageList.GetHeadPosition(); pos; ++index) {
                    const POSITION over = pos;
                    auto* page = static_cast<CPageItem*>(m_PageList.GetNext(pos));
                    if (index == m_nActivePage || !page->m_rect.PtInRect(at)) continue;
                    // One exchange with the tab under the cursor ends the drag.
                    const POSITION active = m_PageList.FindIndex(m_nActivePage);
                    m_PageList.SetAt(over, m_PageList.GetAt(active));
                    m_PageList.SetAt(active, page);
                    m_nActivePage = index;
                    UpdateTabs();
                    Repaint();
                    ::ReleaseCapture();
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
}

void CDockPageBar::OnNcLButtonUp(UINT nHitTest, CPoint point) {
    if (nHitTest == HTCLOSEBUTTON) {
        if (m_PageList.GetCount() == 1) {
            if (m_pDockSite) m_pDockSite->ShowControlBar(this, FALSE, FALSE);
        } else {
            delete DetachActivePage();
        }
    } else if (nHitTest == HTPIN) {
        AutoHide();
    }
    CWnd::OnNcLButtonUp(nHitTest, point);
    if (m_hWnd) SendMessage(WM_NCPAINT);
}

void CDockPageBar::AutoHide() {
    if (!IsDocked()) return;
    // The frame the bar docks in: Ostrel's main window.
    CFrameWnd* main = m_pDockSite;
    CControlBar* edge = main ? main->GetControlBar(EdgeBarFor(m_nDockSide)) : nullptr;
    if (!edge || !edge->IsKindOf(RUNTIME_CLASS(CAutoHideBar))) return;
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
    m_font.CreatePointFont(85, L"Tahoma");
    SetFont(&m_font, TRUE);
    m_bFocus = FALSE;
    return 0;
}

void CDockPageBar::OnSize(UINT, int, int) {
    UpdateTabs();
    Repaint();
}
