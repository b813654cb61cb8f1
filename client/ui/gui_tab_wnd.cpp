/*
 * Shows one of several windows at a time below a strip of tabs, with two optional buttons at the
 * strip's right end. Adding, deleting and selecting change the tab list and the selected index,
 * then have the tabs measured by CalcTabRects and, where the list changed, the windows placed by
 * Layout. Painting packs the measured rectangles together and positions the buttons, and the mouse
 * handlers test against those same rectangles. The buttons hold the mouse capture while hovered or
 * pressed, so a lost capture resets them. The records only point to the windows; removing a tab
 * does not destroy its window.
 */
#include "gui_tab_wnd.h"

#include <algorithm>

#include "common/language.h"
#include "common/skin.h"
#include "gradient.h"

namespace {

constexpr int kOpenAllImage = 102;
constexpr int kCloseAllImage = 103;
constexpr UINT kOpenAllTip = 370;   // "open all video"
constexpr UINT kCloseAllTip = 371;  // "close all video"
// The strip buttons' room at the strip's right end, kept free of tabs.
constexpr int kButtonsRoom = 47;
constexpr COLORREF kOutline = RGB(59, 116, 207);

void CreateTabFont(CFont& font, int weight, BYTE underline) {
    font.CreateFont(11, 0, 0, 0, weight, 0, underline, 0, ANSI_CHARSET, OUT_STRING_PRECIS, CLIP_STROKE_PRECIS,
                    DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"MS Sans Serif");
}

// LineTo leaves out the end point, so each line stops one pixel short of (x2, y2).
void Line(CDC* pDC, int x1, int y1, int x2, int y2) {
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

}  // namespace

// ---- the strip buttons ----------------------------------------------------------------------------

void CToolButton::Draw(CDC* pDC) {
    const CRect rect = Rect();
    // A press takes precedence over hovering and swaps the two edge colours, which makes the frame
    // look sunken instead of raised.
    if (m_bPushed)
        pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    else if (m_bHover)
        pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    m_image.DrawImage(pDC->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height());
}

// ---- the tab window ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGuiTabWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CGuiTabWnd::CGuiTabWnd() {
    CreateTabFont(m_fontNormal, FW_NORMAL, FALSE);
    CreateTabFont(m_fontSelected, FW_BOLD, TRUE);
    // Missing images leave the buttons' frames; missing strings, empty tips.
    m_btnOpenAll.m_image.LoadImageFile(GetSkinImagePath(kOpenAllImage));
    m_btnCloseAll.m_image.LoadImageFile(GetSkinImagePath(kCloseAllImage));
    m_btnOpenAll.m_strTip = LoadLangString(kOpenAllTip);
    m_btnCloseAll.m_strTip = LoadLangString(kCloseAllTip);
}

CGuiTabWnd::~CGuiTabWnd() = default;

BOOL CGuiTabWnd::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // The null class name selects the framework's default window class. The clip styles keep the
    // strip's painting off the tabs' windows.
    return CWnd::Create(nullptr, L"", dwStyle | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect, pParentWnd, nID);
}

int CGuiTabWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    // TTS_ALWAYSTIP shows tips even while the owner window is inactive. No tool is registered yet;
    // TrackHover adds it at the first hover.
    m_toolTip.Create(this, TTS_ALWAYSTIP);
    m_toolTip.SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return 0;
}

void CGuiTabWnd::OnDestroy() {
    m_tabs.clear();
    m_nSelected = -1;
    CWnd::OnDestroy();
}

// An index out of range, such as the -1 of no selection, gives null, so callers test the result
// and not the index.
const CGuiTabWnd::CGuiTab* CGuiTabWnd::GetTab(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_tabs[static_cast<size_t>(nIndex)].get() : nullptr;
}

void CGuiTabWnd::ShowTabWindow(CWnd* pWnd, bool show) {
    if (pWnd && pWnd->m_hWnd) pWnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CGuiTabWnd::AddTab(CWnd* pWnd, LPCTSTR lpszCaption, int nImage, int nPosition) {
    // A negative position turns into a huge unsigned number and so means the end: with three tabs
    // both -1 and 7 insert at 3.
    const size_t position = std::min(static_cast<size_t>(static_cast<unsigned>(nPosition)), m_tabs.size());
    auto tab = std::make_unique<CGuiTab>();
    tab->pWnd = pWnd;
    tab->strCaption = lpszCaption ? lpszCaption : L"";
    tab->nImage = nImage;
    // This is tested before the insertion: only the first tab's window is shown, and later ones
    // stay hidden until selected.
    ShowTabWindow(pWnd, m_tabs.empty());
    m_tabs.insert(m_tabs.begin() + static_cast<std::ptrdiff_t>(position), std::move(tab));
    // -1 (no tab) counts as above every position, so the first tab becomes selected.
    if (static_cast<unsigned>(m_nSelected) >= position) ++m_nSelected;
    // Before the window exists Layout does nothing; tabs added that early are placed by a later
    // Layout, such as the one in OnSize.
    Layout();
}

void CGuiTabWnd::DeleteTab(CWnd* pWnd) {
    // The tabs of the window as they are now: a WM_TAB_REMOVED handler may add, delete or
    // select tabs, and tabs it adds are not this call's to remove.
    std::vector<const CGuiTab*> doomed;
    for (const auto& tab : m_tabs)
        if (tab->pWnd == pWnd) doomed.push_back(tab.get());
    // The pointers collected are only compared with the list, not followed, because a handler may
    // have deleted the record. The index is looked up again each time, since earlier removals and
    // handlers shift it.
    for (const CGuiTab* record : doomed) {
        const auto at =
            std::find_if(m_tabs.begin(), m_tabs.end(), [record](const auto& t) { return t.get() == record; });
        if (at == m_tabs.end()) continue;  // a handler removed it already
        const int removed = static_cast<int>(at - m_tabs.begin());
        const std::unique_ptr<CGuiTab> tab = std::move(*at);
        m_tabs.erase(at);
        // Removing the selected tab selects its left neighbour, or the new first tab. With tab 2
        // selected, removing 2 selects 1, while removing 0 turns the index into 1 and keeps the
        // same tab. The removed window is not hidden here.
        if (m_tabs.empty()) {
            m_nSelected = -1;
        } else if (removed == m_nSelected) {
            m_nSelected = removed > 0 ? removed - 1 : 0;
            ShowTabWindow(m_tabs[static_cast<size_t>(m_nSelected)]->pWnd, true);
        } else if (m_nSelected > removed) {
            --m_nSelected;
        }
        if (!m_tabs.empty()) Layout();
        // The message goes out once per removed record, after list, selection and layout agree
        // again, so that the handler can call back into this object.
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_TAB_REMOVED, reinterpret_cast<WPARAM>(pWnd), 0);
    }
    // Layout was skipped if the last tab went; this repaints the empty window.
    if (m_hWnd) Invalidate();
}

BOOL CGuiTabWnd::HasTab(HWND hWnd) const {
    return std::any_of(m_tabs.begin(), m_tabs.end(),
                       [hWnd](const auto& tab) { return tab->pWnd && tab->pWnd->m_hWnd == hWnd; });
}

void CGuiTabWnd::SelectTab(int nIndex) {
    // Selecting the tab that is already selected returns here, so it neither flickers nor
    // repaints.
    if (nIndex < 0 || nIndex >= GetCount() || nIndex == m_nSelected) return;
    if (const CGuiTab* current = GetTab(m_nSelected)) ShowTabWindow(current->pWnd, false);
    ShowTabWindow(m_tabs[static_cast<size_t>(nIndex)]->pWnd, true);
    m_nSelected = nIndex;
    // The index has to be set first, because the selected tab is measured wider than the others.
    CalcTabRects();
    if (m_hWnd) {
        Invalidate();
        UpdateWindow();
    }
}

void CGuiTabWnd::SetActiveTab(CWnd* pWnd) {
    const CGuiTab* current = GetTab(m_nSelected);
    // Without a selection nothing happens. If several tabs share the window, the loop runs on and
    // the last of them ends up selected.
    if (!current || current->pWnd == pWnd) return;
    for (int i = 0; i < GetCount(); ++i)
        if (m_tabs[static_cast<size_t>(i)]->pWnd == pWnd) SelectTab(i);
}

void CGuiTabWnd::SetTabCaption(int nIndex, LPCTSTR lpszCaption) {
    if (nIndex < 0 || nIndex >= GetCount()) return;
    m_tabs[static_cast<size_t>(nIndex)]->strCaption = lpszCaption ? lpszCaption : L"";
    // A new text width moves every tab to the right of this one, so all are measured again.
    CalcTabRects();
    if (m_hWnd) {
        Invalidate();
        UpdateWindow();
    }
}

void CGuiTabWnd::Layout() {
    if (!m_hWnd) return;
    CRect page;
    GetClientRect(&page);
    page.top += m_nStripHeight;
    // Hidden windows are sized as well, so that SelectTab only has to show and hide.
    for (const auto& tab : m_tabs)
        if (tab->pWnd && tab->pWnd->m_hWnd)
            tab->pWnd->SetWindowPos(nullptr, page.left, page.top, page.Width(), page.Height(),
                                    SWP_NOZORDER | SWP_NOACTIVATE);
    CalcTabRects();
    Invalidate();
    UpdateWindow();
}

void CGuiTabWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    Layout();
    CRect strip(0, 0, cx, m_nStripHeight);
    InvalidateRect(&strip);
}

// Measures the tabs from their captions and must run after any change to captions, order or
// selection. It needs the window for its DC; without one the rectangles keep their old values.
void CGuiTabWnd::CalcTabRects() {
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    CClientDC dc(this);
    const HGDIOBJ previous = dc.SelectObject(m_fontNormal.GetSafeHandle());
    // With an image width of 16 and a text of 40 pixels a tab advances the cursor by 72: the first
    // spans 5 to 76 and the second starts at 77. Captions are measured in the normal font although
    // the selected one is drawn bold, and the selected tab gets 10 pixels more. The cursor leaves
    // those out, so here it overlaps its right neighbour until DrawTabs lays the tabs side by
    // side.
    m_nCursor = 4;
    for (int i = 0; i < GetCount(); ++i) {
        CGuiTab& tab = *m_tabs[static_cast<size_t>(i)];
        const int textWidth = dc.GetTextExtent(tab.strCaption).cx;
        tab.rect.left = m_nCursor + 1;
        m_nCursor += m_nImageWidth + textWidth + 16;
        tab.rect.right = m_nCursor + (i == m_nSelected ? 10 : 0);
        tab.rect.top = client.top - 1;
        tab.rect.bottom = client.top + m_nStripHeight - 3;
    }
    dc.SelectObject(previous);
}

void CGuiTabWnd::DrawTabs(CDC* pDC) {
    const HGDIOBJ previousFont = pDC->SelectObject(m_fontSelected.GetSafeHandle());
    CGradient strip(m_rcStrip.Width(), m_rcStrip.Height());
    strip.Fill(pDC, 221, 221, 255, 255, 255, 255);
    strip.BlitTo(pDC, m_rcStrip.left, m_rcStrip.top, m_rcStrip.Width(), m_rcStrip.Height());

    // The saved state lets the clip be dropped later; until then no tab can paint into the
    // buttons' room.
    pDC->SaveDC();
    pDC->IntersectClipRect(m_rcStrip.left, m_rcStrip.top, m_rcStrip.right - kButtonsRoom, m_rcStrip.bottom);
    CPen outline(PS_SOLID, 1, kOutline);
    const HGDIOBJ previousPen = pDC->SelectObject(outline.GetSafeHandle());
    pDC->SetBkMode(TRANSPARENT);
    // A selected tab's slanted left edge starts 14 pixels left of its rectangle, so a selected
    // first tab is moved in to keep the slope visible.
    int x = m_nSelected == 0 ? 14 : 0;
    for (int i = 0; i < GetCount(); ++i) {
        CGuiTab& tab = *m_tabs[static_cast<size_t>(i)];
        // Only the measured width is kept: widths of 71 and 81 give 0 to 71 and 71 to 152 when the
        // first tab is not selected. Writing the rectangles back makes clicks match what is drawn,
        // and painting again gives the same result.
        const int w = tab.rect.Width();
        tab.rect.left = x;
        tab.rect.right = x + w;
        x += w;
        const int L = tab.rect.left, R = tab.rect.right, T = tab.rect.top, B = tab.rect.bottom;
        const int h = B - T;
        CGradient face(w, h);
        if (i == m_nSelected) {
            face.Fill(pDC, 255, 255, 255, 150, 150, 255);
            // Thirteen copies, each one pixel further right and higher, build the slanted left
            // edge; the next four step up to the top corner.
            for (int k = 0; k <= 12; ++k) face.BlitTo(pDC, L - 14 + k, B + 2 - k, w, h);
            for (int d = 1; d <= 4; ++d) face.BlitTo(pDC, L + d, T + 7 - d, w, h);
            // The outline follows the slope, the top and the right side. The base line on row B +
            // 2 runs from the tab to both ends of the strip and leaves a gap beneath it, so the
            // selected tab looks joined to its page.
            Line(pDC, L - 15, B + 1, L - 13, B + 1);
            Line(pDC, L - 16, B + 2, m_rcStrip.left, B + 2);
            Line(pDC, L - 13, B + 1, L + 1, T + 6);
            Line(pDC, L + 1, T + 6, L + 6, T + 2);
            Line(pDC, L + 6, T + 2, R + 1, T + 2);
            Line(pDC, R + 1, T + 2, R + 4, T + 5);
            Line(pDC, R + 4, T + 5, R + 4, B + 3);
            Line(pDC, R + 4, B + 2, m_rcStrip.right, B + 2);
        } else {
            face.Fill(pDC, 255, 255, 255, 160, 160, 160);
            // Only the first tab draws a full left edge. A later one starts its face at L + 6,
            // which leaves visible the right edge its neighbour drew at L + 4. The copies' heights
            // keep them above row B + 2, where the base line lies.
            if (i == 0) {
                face.BlitTo(pDC, L + 1, T + 6, w, h - 4);
                face.BlitTo(pDC, L + 2, T + 5, w, h - 4);
                face.BlitTo(pDC, L + 3, T + 4, w, h - 2);
                face.BlitTo(pDC, L + 4, T + 3, w, h - 1);
                Line(pDC, L + 1, B + 3, L + 1, T + 6);
                Line(pDC, L + 1, T + 6, L + 6, T + 2);
            } else {
                for (int top = T + 6; top >= T + 3; --top) face.BlitTo(pDC, L + 6, top, w, h - 4);
                Line(pDC, L + 3, T + 4, L + 6, T + 2);
            }
            Line(pDC, L + 6, T + 2, R + 1, T + 2);
            Line(pDC, R + 1, T + 2, R + 4, T + 5);
            Line(pDC, R + 4, T + 5, R + 4, B + 3);
        }
        CRect text = tab.rect;
        text.left += 4;
        text.top += 4;
        if (i == m_nSelected) {
            pDC->SelectObject(m_fontSelected.GetSafeHandle());
        } else {
            pDC->SelectObject(m_fontNormal.GetSafeHandle());
            pDC->SetTextColor(RGB(0, 0, 0));
        }
        pDC->DrawText(tab.strCaption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The outline pen is deselected before it is destroyed at the end of the function.
    pDC->SelectObject(previousPen);
    // This drops the clip; the line below has to be drawn in the buttons' room.
    pDC->RestoreDC(-1);

    CPen base(PS_SOLID, 1, ::GetSysColor(COLOR_HIGHLIGHT));
    const HGDIOBJ previousBase = pDC->SelectObject(base.GetSafeHandle());
    // The selected tab's base line was clipped at the buttons' room and is continued here on the
    // same row, in the system highlight colour. Without a selection no tab drew one, so it spans
    // the whole strip.
    if (const CGuiTab* selected = GetTab(m_nSelected)) {
        const int y = selected->rect.bottom + 2;
        Line(pDC, m_rcStrip.right - kButtonsRoom, y, m_rcStrip.right, y);
    } else {
        Line(pDC, m_rcStrip.left, m_rcStrip.bottom - 1, m_rcStrip.right, m_rcStrip.bottom - 1);
    }
    pDC->SelectObject(previousBase);
    pDC->SelectObject(previousFont);
}

void CGuiTabWnd::OnPaint() {
    CPaintDC dc(this);
    GetClientRect(&m_rcClient);
    m_rcStrip = m_rcClient;
    m_rcStrip.bottom = m_rcStrip.top + m_nStripHeight;
    DrawTabs(&dc);
    if (!m_bStripButtons) return;
    const int h = m_nStripHeight;
    // The two buttons touch and end at the strip's right edge: with a strip 400 wide and 20 high
    // they span 344 to 372 and 372 to 400. Their rectangles are set only here, so mouse tests use
    // those of the last paint.
    m_btnOpenAll.m_nX = m_rcStrip.right - 2 * h - 16;
    m_btnCloseAll.m_nX = m_rcStrip.right - h - 8;
    for (CToolButton* button : {&m_btnOpenAll, &m_btnCloseAll}) {
        button->m_nY = m_rcStrip.top + 1;
        button->m_nWidth = h + 8;
        button->m_nHeight = h - 2;
        button->Draw(&dc);
    }
}

BOOL CGuiTabWnd::OnEraseBkgnd(CDC* pDC) {
    // The tabs' windows cover the page area.
    if (!m_tabs.empty()) return TRUE;
    CRect client;
    GetClientRect(&client);
    pDC->FillRect(&client, CBrush::FromHandle(::GetSysColorBrush(COLOR_BTNFACE)));
    return TRUE;
}

// ---- mouse ---------------------------------------------------------------------------------------------

void CGuiTabWnd::RedrawButton(const CToolButton& button) {
    CRect rect = button.Rect();
    rect.InflateRect(1, 1);
    InvalidateRect(&rect);
}

void CGuiTabWnd::OnLButtonDown(UINT nFlags, CPoint point) {
    // The buttons are tested before the tabs, so a press on one does not select a tab whose
    // rectangle reaches under it.
    if (m_bStripButtons) {
        for (CToolButton* button : {&m_btnOpenAll, &m_btnCloseAll}) {
            if (!button->Rect().PtInRect(point)) continue;
            button->m_bPushed = TRUE;
            RedrawButton(*button);
            // The capture brings the release here even if the mouse has left the window by then.
            if (GetCapture() != this) SetCapture();
            return;
        }
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (!m_tabs[static_cast<size_t>(i)]->rect.PtInRect(point)) continue;
        if (!AfxGetMainWnd()) return;
        // The parent hears of the old and the new index before the selection changes, and also
        // when the pressed tab is already selected. Its answer is ignored. SelectTab checks the
        // index again, which covers a handler that removed tabs.
        if (CWnd* parent = GetParent()) parent->SendMessage(WM_TAB_SELCHANGE, m_nSelected, i);
        SelectTab(i);
        return;
    }
    CWnd::OnLButtonDown(nFlags, point);
}

// A right press selects tabs and pushes buttons like a left one; only the release differs.
void CGuiTabWnd::OnRButtonDown(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }

void CGuiTabWnd::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bStripButtons) {
        // The pushed state is cleared before the command is sent, and the command runs only if the
        // release is still over the button. The capture is kept here, since the button may still
        // be hovered; TrackHover gives it up when the mouse leaves.
        if (m_btnOpenAll.m_bPushed) {
            m_btnOpenAll.m_bPushed = FALSE;
            RedrawButton(m_btnOpenAll);
            if (m_btnOpenAll.Rect().PtInRect(point)) OnOpenAll();
        } else if (m_btnCloseAll.m_bPushed) {
            m_btnCloseAll.m_bPushed = FALSE;
            RedrawButton(m_btnCloseAll);
            if (m_btnCloseAll.Rect().PtInRect(point)) OnCloseAll();
        }
    }
    CWnd::OnLButtonUp(nFlags, point);
}

void CGuiTabWnd::OnRButtonUp(UINT nFlags, CPoint point) {
    // A right press pushed a strip button: its release ends it without a command.
    CancelPress();
    CWnd::OnRButtonUp(nFlags, point);
}

void CGuiTabWnd::OnCaptureChanged(CWnd* pWnd) {
    // Releasing the capture ourselves also arrives here, with a null window, so both buttons then
    // lose hover and push.
    if (pWnd != this) {
        m_btnOpenAll.m_bHover = m_btnCloseAll.m_bHover = FALSE;
        CancelPress();
        RedrawButton(m_btnOpenAll);
        RedrawButton(m_btnCloseAll);
    }
    CWnd::OnCaptureChanged(pWnd);
}

void CGuiTabWnd::CancelPress() {
    for (CToolButton* button : {&m_btnOpenAll, &m_btnCloseAll}) {
        if (!button->m_bPushed) continue;
        button->m_bPushed = FALSE;
        RedrawButton(*button);
    }
    // ReleaseCapture sends WM_CAPTURECHANGED at once and so re-enters OnCaptureChanged; the pushes
    // are already cleared by then, and the nested call finds nothing to cancel.
    if (GetCapture() == this) ::ReleaseCapture();
}

// Returns true only when the mouse has entered or left the button.
bool CGuiTabWnd::TrackHover(CToolButton& button, CPoint point) {
    const BOOL inside = button.Rect().PtInRect(point);
    if (inside == button.m_bHover) return false;
    button.m_bHover = inside;
    if (inside) {
        // With the capture, moves outside the window still arrive, which is how leaving the button
        // is noticed.
        if (GetCapture() != this) SetCapture();
    } else {
        // Leaving ends the press as well, so coming back with the mouse button held does not push
        // it again.
        button.m_bPushed = FALSE;
        if (GetCapture() == this) ::ReleaseCapture();
    }
    RedrawButton(button);
    if (m_toolTip.m_hWnd) {
        // The whole window is a single tool whose text is replaced by that of the button
        // concerned.
        if (m_toolTip.GetToolCount() == 0)
            m_toolTip.AddTool(this, button.m_strTip);
        else
            m_toolTip.UpdateTipText(button.m_strTip, this);
    }
    return true;
}

void CGuiTabWnd::OnMouseMove(UINT nFlags, CPoint point) {
    // The second button is looked at only if the first did not change. Going straight from the
    // first to the second therefore takes two moves: one leaves the first, and the next enters the
    // second.
    if (m_bStripButtons && !TrackHover(m_btnOpenAll, point)) TrackHover(m_btnCloseAll, point);
    CWnd::OnMouseMove(nFlags, point);
}

BOOL CGuiTabWnd::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_MOUSEMOVE && m_toolTip.m_hWnd) {
        // This runs before the move is dispatched, so the hover flags are those of the previous
        // move. Away from the buttons the tip is switched off, because its tool covers the whole
        // window.
        if (m_btnOpenAll.m_bHover || m_btnCloseAll.m_bHover) {
            m_toolTip.Activate(TRUE);
            m_toolTip.RelayEvent(pMsg);
        } else {
            m_toolTip.Activate(FALSE);
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CGuiTabWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    CWnd::OnNotify(wParam, lParam, pResult);
    // The parent gets each notification too, but its result is dropped: pResult holds only what
    // the base class stored, and TRUE reports the message as handled.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_NOTIFY, wParam, lParam);
    return TRUE;
}

void CGuiTabWnd::OnOpenAll() {
    // Unlike a tab change, which goes to the parent, the button commands go to the main window;
    // SendMessage returns only when it has handled them.
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_TAB_OPENALL, 0, 0);
}

void CGuiTabWnd::OnCloseAll() {
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_TAB_CLOSEALL, 0, 0);
}
