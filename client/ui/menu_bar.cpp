/*
 * Shows a menu's top-level entries as a control bar and runs their pop-ups in turn. LoadMenu loads
 * the menu and InitItems makes an entry per item, with an owner-drawn child button that paints it
 * while idle; when an entry is selected or pressed, its button hides and the bar paints it
 * instead. Mouse, keyboard and button presses go through UpdateBar, which switches the tracking
 * state and the highlight, and then to TrackPopup. That call blocks while a menu is open, and a
 * message hook passes the menu's input to OnMenuInput, which can choose the entry to open next.
 * Fonts, hook and tracking bar are shared between bars.
 */
#include "menu_bar.h"

#include <algorithm>
#include <climits>

#include "gui_draw_layer.h"
#include "menu_item_text.h"

IMPLEMENT_DYNAMIC(CMenuBar, CControlBar)

namespace {

constexpr UINT kMainMenu = 128;
constexpr DWORD kBarStyle = 0x402804;  // gripper, top, bottom border, dynamic size
constexpr DWORD kWindowStyle = 0x5200000E;
constexpr DWORD kButtonStyle = 0x5000000B;  // child, visible, owner-drawn button
constexpr UINT_PTR kHoverTimer = 1;
// The hover timer's period, so a highlight can outlast the cursor's leaving by about a tenth of a
// second.
constexpr UINT kHoverCheckMs = 100;
constexpr int kGripperWidth = 11;  // the dashes stand 7 to 10 px from the left edge
constexpr int kGripperHeight = 6;  // on a vertical bar: 2 to 5 px below the top edge
// Added to the text width as a whole; the caption is centred, so 9 px fall on each side.
constexpr int kCaptionMargin = 18;
constexpr COLORREF kButtonColourAfterColourChange = RGB(231, 229, 250);

const UINT g_msgSetMenuNull = ::RegisterWindowMessage(L"CMenuBar::MB_SET_MENU_NULL");
const UINT g_msgGetMenu = ::RegisterWindowMessage(L"CMenuBar::WM_GETMENU");  // registered, never used

// The bar whose pop-up is open, and its message filter; one bar tracks at a time.
CMenuBar* g_pTrackingBar = nullptr;
HHOOK g_hMsgHook = 0;

// Made once and shared by the bars and their entries. The two numbers fix the height of an entry:
// textHeight + 2 * verticalOffset + 1.
struct BarFonts {
    CFont menu;
    CFont vertical;
    int textHeight = 0;
    int verticalOffset = 0;
};

// The first call builds the fonts and later calls return the same object, which is never freed. A
// change of the system's menu font while the program runs is therefore not picked up.
BarFonts& Fonts() {
    static BarFonts* fonts = [] {
        auto* made = new BarFonts;
        NONCLIENTMETRICS metrics;
        ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        made->menu.CreateFontIndirect(&metrics.lfMenuFont);
        LOGFONT vertical = metrics.lfMenuFont;
        // Tenths of a degree, so -900 turns the text a quarter clockwise and it reads downwards.
        // GDI cannot turn raster fonts, so the face is set by name and not left to the menu font.
        vertical.lfEscapement = vertical.lfOrientation = -900;
        ::wcsncpy(vertical.lfFaceName, L"verdana", LF_FACESIZE - 1);
        made->vertical.CreateFontIndirect(&vertical);
        // lfHeight is negative when it gives the character height, hence the absolute value.
        made->textHeight = std::abs(metrics.lfMenuFont.lfHeight);
        int menuHeight = metrics.iMenuHeight;
        // A row is never lower than a small icon. With a menu height of 20 and a text height of 12
        // the offset is (20 - 12) / 2 = 4, and an entry becomes 12 + 8 + 1 = 21 px high.
        if (menuHeight <= ::GetSystemMetrics(SM_CYSMICON)) menuHeight = ::GetSystemMetrics(SM_CYSMICON);
        made->verticalOffset = (menuHeight - made->textHeight) / 2;
        return made;
    }();
    return *fonts;
}

COLORREF HighlightFrame() { return GuiDrawLayer::GetHighlightPlus10(); }

// A caption centred in its box, mnemonic underlined; disabled text greyed.
void DrawEntryCaption(CDC& dc, const CString& caption, CRect box, bool horizontal, bool disabled) {
    // The font must be back out of the DC before returning, as the DC belongs to the caller; each
    // branch therefore runs on to the restore at the end.
    CFont* old = dc.SelectObject(horizontal ? &Fonts().menu : &Fonts().vertical);
    dc.SetBkMode(TRANSPARENT);
    if (disabled) {
        const CSize size = dc.GetTextExtent(caption);
        dc.DrawState(CPoint(box.left + (box.Width() - size.cx) / 2, box.top + (box.Height() - size.cy) / 2),
                     CSize(0, 0), caption, DST_PREFIXTEXT | DSS_DISABLED, TRUE, 0, static_cast<HBRUSH>(0));
    } else if (horizontal) {
        dc.SetTextColor(::GetSysColor(COLOR_MENUTEXT));
        dc.DrawText(caption, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        dc.SetTextColor(::GetSysColor(COLOR_MENUTEXT));
        // Turned 90 degrees: the text runs down from the box's right edge.
        const CSize size = dc.GetTextExtent(caption);
        // The extent is measured as if the text lay flat, so cy is its width on screen and cx its
        // length downwards. In a box 21 wide and 58 high, a text of 40 x 13 starts 4 px left of
        // the right edge and 9 px below the top.
        dc.TextOut(box.right - (box.Width() - size.cy) / 2, box.top + (box.Height() - size.cx) / 2, caption);
    }
    dc.SelectObject(old);
}

}  // namespace

UINT MenuBarSetMenuNullMessage() { return g_msgSetMenuNull; }

// ---- the entries -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGuiMenuButton, CGuiToolButton)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CGuiMenuButton::OnLButtonDown(UINT /*nFlags*/, CPoint point) {
    // The bar paints the entry while its pop-up is open.
    ShowWindow(SW_HIDE);
    // The point is sent in screen coordinates. The base class is not called, so the button starts
    // no press of its own, and SendMessage returns only after the pop-up has closed.
    ClientToScreen(&point);
    if (CWnd* bar = GetParent())
        bar->SendMessage(CMenuBar::kButtonPressed, static_cast<WPARAM>(GetDlgCtrlID() - 1),
                         MAKELPARAM(point.x, point.y));
}

// Paints the idle or hovered entry. The selected and pressed looks are in CMenuButton::Draw,
// because this button is hidden then.
void CGuiMenuButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC& dc = *CDC::FromHandle(lpDrawItemStruct->hDC);
    const CRect box(lpDrawItemStruct->rcItem);
    if (m_bHover) {
        dc.FillSolidRect(&box, GuiDrawLayer::GetHighlightBlendSoft());
        dc.Draw3dRect(&box, HighlightFrame(), HighlightFrame());
    } else {
        dc.FillSolidRect(&box, m_clrFace);
    }
    DrawEntryCaption(dc, m_strCaption, box, true, (lpDrawItemStruct->itemState & ODS_DISABLED) != 0);
}

// Reads all it needs from the menu item at this position and creates the button as a child of the
// bar, so the bar's window must exist by now. The size is measured here once, and Layout only
// turns it for a vertical bar.
CMenuButton::CMenuButton(HMENU hMenu, int nIndex, CMenuBar* pBar) : m_pBar(pBar) {
    const auto position = static_cast<UINT>(nIndex);
    m_strBtn = GetMenuItemText(hMenu, position);
    m_hSubMenu = ::GetSubMenu(hMenu, nIndex);
    // An item without a sub-menu is a plain command; its id is what TrackPopup sends to the frame.
    if (!m_hSubMenu) m_nID = ::GetMenuItemID(hMenu, nIndex);
    m_fsState = kTrackable | kMayBreak;
    m_fsStyle = kHorizontal;
    m_cAccessKey = GetMenuMnemonic(m_strBtn);
    // The control id is the index plus one, so the first entry gets 1 and not 0.
    // CGuiMenuButton::OnLButtonDown takes the one off again, and the two must stay in step.
    m_wndButton.Create(m_strBtn, kButtonStyle, CRect(0, 0, 0, 0), pBar, static_cast<UINT>(nIndex + 1));
    m_wndButton.SetFont(&Fonts().menu, FALSE);
    m_wndButton.m_clrFace = GuiDrawLayer::GetThemeBackColor(g_nGuiStyle);
    m_wndButton.m_strCaption = m_strBtn;
    // Only plain commands are disabled. A greyed item that has a sub-menu keeps an enabled button
    // and can still be opened.
    if (::GetMenuState(hMenu, position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED) && !m_hSubMenu)
        m_wndButton.EnableWindow(FALSE);
    CClientDC dc(pBar);
    CFont* old = dc.SelectObject(&Fonts().menu);
    CRect text(0, 0, 0, 0);
    dc.DrawText(m_strBtn, &text, DT_SINGLELINE | DT_CALCRECT);
    dc.SelectObject(old);
    m_sizeHorz = CSize(text.Width() + kCaptionMargin, Fonts().textHeight + 2 * Fonts().verticalOffset + 1);
}

CMenuButton::~CMenuButton() {
    if (m_wndButton.GetSafeHwnd()) m_wndButton.DestroyWindow();
}

// Places the entry and its button at the point and returns the room taken, width and height
// swapped on a vertical bar. Nothing is repainted here; callers invalidate the bar themselves.
CSize CMenuButton::Layout(CPoint point, BOOL bHorz) {
    const CSize size = bHorz ? m_sizeHorz : CSize(m_sizeHorz.cy, m_sizeHorz.cx);
    m_fsStyle = static_cast<BYTE>(bHorz ? (m_fsStyle | kHorizontal) : (m_fsStyle & ~kHorizontal));
    m_rcItem = CRect(point, size);
    if (m_wndButton.GetSafeHwnd()) m_wndButton.MoveWindow(&m_rcItem, FALSE);
    return size;
}

void CMenuButton::Update() {
    // Button and bar must not both paint an entry: the button is shown only when the entry is
    // neither selected, pressed nor hidden. Call this after each change of those flags, or the old
    // look stays on screen.
    const bool barPaints = (m_fsStyle & (kSelected | kPressed)) != 0;
    if (m_wndButton.GetSafeHwnd()) {
        m_wndButton.m_bHover = FALSE;
        m_wndButton.ShowWindow(barPaints || (m_fsStyle & kHidden) ? SW_HIDE : SW_SHOW);
    }
    m_pBar->InvalidateRect(&m_rcItem);
}

void CMenuButton::Draw(CDC* pDC) {
    // An idle entry is painted by its own button, so nothing is drawn for it here.
    if (!(m_fsStyle & (kSelected | kPressed)) || (m_fsStyle & kHidden)) return;
    const bool horizontal = (m_fsStyle & kHorizontal) != 0;
    CRect box = m_rcItem;
    if (m_fsStyle & kPressed) {
        const COLORREF frame = g_nGuiStyle == kGuiStyleClassic
                                   ? GuiDrawLayer::GetHighlightBlendLight()
                                   : GuiDrawLayer::GetThemeShadowColor(g_nGuiStyle);
        pDC->FillSolidRect(&box, GuiDrawLayer::GetLightFaceColor());
        pDC->Draw3dRect(&box, frame, frame);
    } else {
        pDC->FillSolidRect(&box, GuiDrawLayer::GetThemeBackColor(g_nGuiStyle));
        pDC->Draw3dRect(&box, HighlightFrame(), HighlightFrame());
    }
    DrawEntryCaption(*pDC, m_strBtn, box, horizontal, !m_wndButton.IsWindowEnabled());
}

// Runs the entry: a plain command goes to the frame at once, a sub-menu opens as a pop-up owned by
// the frame. The call for a sub-menu returns when the menu has closed, and a command chosen in it
// reaches the frame as WM_COMMAND. Without a frame nothing happens.
void CMenuButton::TrackPopup(CMenuBar* pBar, CWnd* pFrame) {
    if (!pFrame) return;
    if (!m_hSubMenu) {
        pFrame->SendMessage(WM_COMMAND, m_nID, static_cast<LPARAM>(pBar->m_hWnd));
        return;
    }
    CRect item = m_rcItem;
    pBar->ClientToScreen(&item);
    CRect desktop;
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    TPMPARAMS params;
    const DWORD align = pBar->GetBarStyle() & CBRS_ALIGN_ANY;
    CPoint at;
    if (align == CBRS_ALIGN_LEFT || align == CBRS_ALIGN_RIGHT) {
        at = CPoint(item.right + 2, item.top - 3);
        params.rcExclude = desktop;
    } else {
        // Clamped so that an entry partly off the left edge still opens near the screen: a left of
        // -8 gives x = 0 - 3 = -3.
        at = CPoint(std::max<int>(item.left, 0) - 3, item.bottom + 2);
        params.rcExclude = desktop;
        params.rcExclude.bottom = item.bottom + 1;
    }
    ::TrackPopupMenuEx(m_hSubMenu, 0, at.x, at.y, pFrame->m_hWnd, &params);
}

void CMenuButton::OnSysColorChange() { m_wndButton.m_clrFace = kButtonColourAfterColourChange; }

// ---- the bar -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMenuBar, CControlBar)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_SIZE()
ON_WM_SYSCOLORCHANGE()
ON_WM_SETCURSOR()
ON_MESSAGE(CMenuBar::kButtonPressed, &CMenuBar::OnButtonPressed)
ON_REGISTERED_MESSAGE(g_msgSetMenuNull, &CMenuBar::OnSetMenuNull)
END_MESSAGE_MAP()

CMenuBar::CMenuBar() = default;

CMenuBar::~CMenuBar() {
    // The entries hold sub-menu handles that belong to m_hMenu, so they go before the menu is
    // destroyed.
    m_arrItem.clear();
    if (m_hMenu) ::DestroyMenu(m_hMenu);
}

CFont* CMenuBar::MenuFont() { return &Fonts().menu; }
int CMenuBar::TextHeight() { return Fonts().textHeight; }
int CMenuBar::VerticalOffset() { return Fonts().verticalOffset; }

BOOL CMenuBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    (void)dwStyle;
    m_dwStyle = kBarStyle;
    const LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(0, IDC_ARROW));
    return CWnd::Create(windowClass, L"MenuBar", kWindowStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

int CMenuBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CControlBar::OnCreate(lpCreateStruct) == -1) return -1;
    Fonts();
    return 0;
}

void CMenuBar::OnDestroy() {
    CControlBar::OnDestroy();
    // Done while the bar's window still exists, so the buttons are destroyed through valid
    // handles; the destructor then finds the list empty.
    m_arrItem.clear();  // their buttons go with them
    if (m_nIDEvent) KillTimer(m_nIDEvent);
    m_nIDEvent = 0;
}

BOOL CMenuBar::LoadMenu() { return LoadMenu(kMainMenu); }

BOOL CMenuBar::LoadMenu(UINT nIDResource) {
    // A docked bar takes its dock site's frame, any other its parent frame.
    CWnd* site = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetParentFrame();
    if (site && site->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        PostMessage(g_msgSetMenuNull, static_cast<WPARAM>(site->m_hWnd));
    // The old entries still hold handles into the destroyed menu until InitItems replaces them, so
    // nothing may open an entry between here and that call.
    if (m_hMenu) ::DestroyMenu(m_hMenu);
    m_hMenu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
    InitItems();
    return m_hMenu ? TRUE : FALSE;
}

// Takes the frame's own menu away so that it does not show above the bar. LoadMenu posts this
// message, so it happens only when the message loop runs next. SetMenu detaches the old menu
// without destroying it.
LRESULT CMenuBar::OnSetMenuNull(WPARAM wParam, LPARAM /*lParam*/) {
    ::SetMenu(static_cast<HWND>(wParam), 0);
    return 0;
}

void CMenuBar::InitItems() {
    // Must come before the list is cleared: it takes the highlight off the current entry and
    // resets m_nCurIndex, which would otherwise point into the new entries.
    UpdateBar(kNone, -1);
    m_arrItem.clear();  // their buttons go with them
    // A menu that failed to load counts as empty, leaving a bar without entries.
    const int count = m_hMenu ? ::GetMenuItemCount(m_hMenu) : 0;
    for (int i = 0; i < count; ++i) m_arrItem.push_back(std::make_unique<CMenuButton>(m_hMenu, i, this));
    CRect client;
    GetClientRect(&client);
    LayoutItems(WrapWidth(), !(m_dwStyle & CBRS_ORIENT_VERT));
    RefreshBar();
}

void CMenuBar::RefreshBar() {
    Invalidate();
    // The new entries can change the bar's size, so the parent frame is laid out again, and the
    // frame above it too when there is one.
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->RecalcLayout();
        if (CFrameWnd* top = frame->GetParentFrame()) top->RecalcLayout();
    }
}

void CMenuBar::OnSize(UINT nType, int cx, int cy) {
    CControlBar::OnSize(nType, cx, cy);
    LayoutItems(WrapWidth(), !(m_dwStyle & CBRS_ORIENT_VERT));
    Invalidate();
}

// The width at which entries wrap comes from the top-level window, not from the bar, so the bar's
// own size never feeds back into its layout. When floating or without such a window it is
// practically unlimited; half of INT_MAX leaves room to add to it without overflow.
int CMenuBar::WrapWidth() const {
    if (m_dwStyle & CBRS_FLOATING) return INT_MAX / 2;
    const CWnd* top = GetTopLevelParent();
    if (!top) return INT_MAX / 2;
    CRect window;
    top->GetWindowRect(&window);
    return window.Width() - 2 * ::GetSystemMetrics(SM_CXFRAME) - m_cxLeftBorder - m_cxRightBorder - 7;
}

// Places the entries from the start point and returns the size they fill plus 1 px. With a
// gripper, a width of 140 and three entries of 60 x 20, the first two stand at x = 11 and 71; the
// third would end at 191, so it goes to x = 11, y = 21. The result is 132 x 42.
CSize CMenuBar::LayoutItems(int nWidth, BOOL bHorz) {
    const bool gripper = (m_dwStyle & CBRS_GRIPPER) && !(m_dwStyle & CBRS_FLOATING);
    const CPoint start(bHorz && gripper ? kGripperWidth : 1, !bHorz && gripper ? kGripperHeight : 1);
    CPoint at = start;
    int rowHeight = 0;
    CSize used(0, 0);
    CMenuItem* previous = nullptr;
    for (const auto& item : m_arrItem) {
        item->m_fsStyle &= static_cast<BYTE>(~CMenuItem::kWrap);
        const CSize size = bHorz ? item->m_sizeHorz : CSize(item->m_sizeHorz.cy, item->m_sizeHorz.cx);
        // The first entry never wraps, having none before it, so one wider than the bar stays on
        // its row. A vertical bar is a single column.
        if (bHorz && previous && at.x + size.cx > nWidth && (item->m_fsState & CMenuItem::kMayBreak)) {
            previous->m_fsStyle |= CMenuItem::kWrap;
            at = CPoint(start.x, at.y + rowHeight);
            rowHeight = 0;
        }
        item->Layout(at, bHorz);
        used.cx = std::max<int>(used.cx, at.x + size.cx);
        used.cy = std::max<int>(used.cy, at.y + size.cy);
        if (bHorz) {
            at.x += size.cx;
            rowHeight = std::max<int>(rowHeight, size.cy);
        } else {
            at.y += size.cy;
        }
        previous = item.get();
    }
    // An empty bar keeps the height of one row.
    if (m_arrItem.empty()) used = CSize(start.x, Fonts().textHeight + 2 * Fonts().verticalOffset + 1);
    return CSize(used.cx + 1, used.cy + 1);
}

CSize CMenuBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
    (void)nLength;
    const BOOL horizontal = (dwMode & LM_VERTDOCK) ? FALSE : TRUE;
    CSize size = LayoutItems(WrapWidth(), horizontal);
    // Docked across the frame, the bar takes the whole row its entries wrap in.
    if (horizontal && !(m_dwStyle & CBRS_FLOATING)) size.cx = std::max<int>(size.cx, WrapWidth() + 7);
    size.cx += m_cxLeftBorder + m_cxRightBorder;
    size.cy += m_cyTopBorder + m_cyBottomBorder;
    return size;
}

CSize CMenuBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    (void)bStretch;
    return CalcDynamicLayout(-1, bHorz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK);
}

void CMenuBar::OnUpdateCmdUI(CFrameWnd* /*pTarget*/, BOOL /*bDisableIfNoHndler*/) {}

void CMenuBar::DoPaint(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, GuiDrawLayer::GetThemeBackColor(g_nGuiStyle));
    if ((m_dwStyle & CBRS_GRIPPER) && !(m_dwStyle & CBRS_FLOATING)) {
        const COLORREF dash = ::GetSysColor(COLOR_BTNSHADOW);
        if (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) {
            // A bar 24 px high gets six dashes, at y = 8, 10, 12, 14, 16 and 18.
            for (int y = client.Height() / 2 - 4; y <= client.bottom - 6; y += 2)
                pDC->FillSolidRect(7, y, 3, 1, dash);
        } else {
            for (int x = 2; x <= client.right - 2; x += 2) pDC->FillSolidRect(x, 2, 1, 3, dash);
        }
    }
    for (const auto& item : m_arrItem) item->Draw(pDC);
}

bool CMenuBar::IsTrackable(int nIndex) const {
    return nIndex >= 0 && nIndex < static_cast<int>(m_arrItem.size()) &&
           (m_arrItem[static_cast<size_t>(nIndex)]->m_fsState & CMenuItem::kTrackable) &&
           !(m_arrItem[static_cast<size_t>(nIndex)]->m_fsStyle & CMenuItem::kHidden);
}

// Tests rectangles only, so a hidden entry can be hit; callers check IsTrackable as well. Right
// and bottom edges do not count, so neighbours never share a point.
int CMenuBar::HitTest(CPoint point) const {
    for (size_t i = 0; i < m_arrItem.size(); ++i)
        if (m_arrItem[i]->m_rcItem.PtInRect(point)) return static_cast<int>(i);
    return -1;
}

// Steps round the bar from the index and returns the first trackable entry, -1 when there is none.
// Of five entries, forward from 4 gives 0 and back from 0 gives 4, the second modulo keeping the
// value from going negative. Forward from -1 starts at entry 0. The last step is the start itself,
// so a lone trackable entry is its own neighbour.
int CMenuBar::NextTrackable(int nIndex, bool forward) const {
    const int count = static_cast<int>(m_arrItem.size());
    for (int step = 1; step <= count; ++step) {
        const int at = ((nIndex + (forward ? step : -step)) % count + count) % count;
        if (IsTrackable(at)) return at;
    }
    return -1;
}

// Compares exactly, without folding case. Entries without a mnemonic hold 0 and are passed over;
// of duplicates the first wins.
int CMenuBar::FindMnemonic(wchar_t key) const {
    for (size_t i = 0; i < m_arrItem.size(); ++i)
        if (m_arrItem[i]->m_cAccessKey && m_arrItem[i]->m_cAccessKey == key) return static_cast<int>(i);
    return -1;
}

// Changes the tracking state and moves the highlight. The old entry is cleared first, so at most
// one is lit. kNone or an index out of range leaves m_nCurIndex at -1, so callers that need the
// index afterwards must set it again. kPopup shows the entry pressed, the other states show it
// selected.
void CMenuBar::UpdateBar(int nState, int nIndex) {
    if (m_nTrackingState == kHot) m_bIgnoreAlt = FALSE;
    m_nTrackingState = nState;
    if (m_nCurIndex >= 0 && m_nCurIndex < static_cast<int>(m_arrItem.size())) {
        CMenuItem& old = *m_arrItem[static_cast<size_t>(m_nCurIndex)];
        old.m_fsStyle &= static_cast<BYTE>(~(CMenuItem::kSelected | CMenuItem::kPressed));
        old.Update();
    }
    m_nCurIndex = -1;
    if (nState != kNone && nIndex >= 0 && nIndex < static_cast<int>(m_arrItem.size())) {
        m_nCurIndex = nIndex;
        CMenuItem& item = *m_arrItem[static_cast<size_t>(nIndex)];
        item.m_fsStyle |= nState == kPopup ? CMenuItem::kPressed : CMenuItem::kSelected;
        item.Update();
    }
}

void CMenuBar::OnMouseMove(UINT nFlags, CPoint point) {
    const CWnd* top = GetTopLevelParent();
    // No hover highlight while another window is active or a modal dialog has disabled this one.
    if (!top || top->m_hWnd != ::GetActiveWindow() || !top->IsWindowEnabled()) return;
    const int hit = HitTest(point);
    if (hit >= 0) {
        if (IsTrackable(hit) && hit != m_nCurIndex) {
            UpdateBar(kHot, hit);
            // The cursor can leave the bar without a further mouse message reaching it, so a timer
            // watches for that. One timer is enough, however many entries are crossed.
            if (!m_nIDEvent) m_nIDEvent = SetTimer(kHoverTimer, kHoverCheckMs, nullptr);
        }
    } else {
        UpdateBar(kNone, -1);
    }
    CControlBar::OnMouseMove(nFlags, point);
}

void CMenuBar::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kHoverTimer) {
        CControlBar::OnTimer(nIDEvent);
        return;
    }
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    // The timer lives only while an entry is hot and the cursor is over the bar. If a pop-up or
    // the keyboard has taken over, it stops without touching the highlight.
    if (m_nTrackingState == kHot && window.PtInRect(cursor)) return;
    if (m_nTrackingState == kHot) UpdateBar(kNone, -1);
    KillTimer(kHoverTimer);
    m_nIDEvent = 0;
}

LRESULT CMenuBar::OnButtonPressed(WPARAM wParam, LPARAM /*lParam*/) {
    const int index = static_cast<int>(wParam);
    // The index comes from a button's id and is checked before use.
    if (!IsTrackable(index)) return 0;
    UpdateBar(kButton, index);
    TrackPopup(index);
    return 0;
}

void CMenuBar::OnLButtonDown(UINT nFlags, CPoint point) {
    // A press on a gap or a hidden entry: the bar's own (dragging).
    CControlBar::OnLButtonDown(nFlags, point);
}

void CMenuBar::OnLButtonDblClk(UINT /*nFlags*/, CPoint /*point*/) {}  // no docking toggle

BOOL CMenuBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const bool horizontal = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    if ((horizontal && cursor.x < kGripperWidth) || (!horizontal && cursor.y < kGripperHeight)) {
        ::SetCursor(::LoadCursor(0, IDC_SIZEALL));
        return TRUE;
    }
    return CControlBar::OnSetCursor(pWnd, nHitTest, message);
}

void CMenuBar::OnSysColorChange() {
    CControlBar::OnSysColorChange();
    for (const auto& item : m_arrItem) item->OnSysColorChange();
}

// ---- tracking ----------------------------------------------------------------------------------

LRESULT MenuBarMsgFilterProc(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    // Only input of an open menu while a bar is tracking is looked at. Returning 1 keeps the
    // message from the menu; the rest goes on to the next hook.
    if (code == MSGF_MENU && g_pTrackingBar && msg && g_pTrackingBar->OnMenuInput(*msg)) return 1;
    return ::CallNextHookEx(g_hMsgHook, code, wParam, lParam);
}

void CMenuBar::CancelPopup() {
    // Posted, not sent: the menu closes only after the hook has returned, so OnMenuInput can still
    // set the next entry after calling this.
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CANCELMODE);
}

// Handles one message of the open menu; TRUE means the menu must not see it. To switch entries it
// asks the menu to close, then sets m_nCurIndex and m_bProcessRightArrow, from which the loop in
// TrackPopup opens the next one.
BOOL CMenuBar::OnMenuInput(MSG& msg) {
    switch (msg.message) {
        case WM_MOUSEMOVE: {
            CPoint point(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            ::ClientToScreen(msg.hwnd, &point);
            ScreenToClient(&point);
            // A move message without a real move must not switch entries, for instance when the
            // keyboard has just opened another one under a resting cursor.
            if (point == m_ptMouse) return FALSE;
            m_ptMouse = point;
            const int hit = HitTest(point);
            if (IsTrackable(hit) && hit != m_nCurIndex) {
                CancelPopup();
                UpdateBar(kButton, hit);
                UpdateBar(kNone, -1);
                // Set after UpdateBar, which has just reset it to -1.
                m_nCurIndex = hit;
                m_bProcessRightArrow = TRUE;
            }
            return FALSE;
        }
        case WM_KEYDOWN:
            if ((m_dwStyle & CBRS_ORIENT_VERT) == 0 && (msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT)) {
                const int next = NextTrackable(m_nCurIndex, msg.wParam == VK_RIGHT);
                if (next < 0) return FALSE;
                CancelPopup();
                UpdateBar(kNone, -1);
                m_nCurIndex = next;
                m_bProcessRightArrow = TRUE;
                return TRUE;
            }
            return FALSE;
        // Notes that Alt was pressed inside the menu, so that its release does not select the
        // first entry afterwards.
        case WM_SYSKEYDOWN: m_bIgnoreAlt = TRUE; return FALSE;
        case WM_LBUTTONDOWN: {
            CPoint point(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            ::ClientToScreen(msg.hwnd, &point);
            ScreenToClient(&point);
            if (HitTest(point) != m_nCurIndex || m_nCurIndex < 0) return FALSE;
            CancelPopup();
            // A click on the open entry closes its menu. The state kButton tells the end of
            // TrackPopup to leave the entry selected, and the cleared flag ends the loop.
            UpdateBar(kButton, m_nCurIndex);
            m_bProcessRightArrow = FALSE;
            return TRUE;
        }
        default: return FALSE;
    }
}

// Opens the entry's pop-up and, as long as OnMenuInput asks for another, the next one. Returns
// when a menu closes without such a request. While any bar is tracking it does nothing, since the
// hook and the tracking bar are single globals.
void CMenuBar::TrackPopup(int nIndex) {
    if (!IsTrackable(nIndex) || g_pTrackingBar) return;
    CFrameWnd* frame = GetParentFrame();
    m_nCurIndex = nIndex;
    m_bProcessRightArrow = TRUE;
    while (m_bProcessRightArrow && IsTrackable(m_nCurIndex)) {
        UpdateWindow();
        // Kept apart because OnMenuInput changes m_nCurIndex while the menu is open.
        const int index = m_nCurIndex;
        UpdateBar(kPopup, index);
        // Cleared before the menu opens, so that only input during this pop-up can ask for another
        // round.
        m_bProcessRightArrow = FALSE;
        g_pTrackingBar = this;
        g_hMsgHook = ::SetWindowsHookEx(WH_MSGFILTER, &MenuBarMsgFilterProc, 0, ::GetCurrentThreadId());
        // Reset for each pop-up, so its first mouse move is compared with no earlier position.
        m_ptMouse = CPoint(-1, -1);
        m_arrItem[static_cast<size_t>(index)]->TrackPopup(this, frame);
        ::UnhookWindowsHookEx(g_hMsgHook);
        g_hMsgHook = 0;
        g_pTrackingBar = nullptr;
    }
    // A click on the open entry leaves it selected; any other end leaves the bar.
    if (m_nTrackingState != kButton) UpdateBar(kNone, -1);
}

// Looks at a message before the frame handles it; TRUE means it is used up. Alt or F10 switches
// keyboard selection on and off, arrow keys move or open, and a mnemonic opens its entry. Mouse
// messages are never taken.
BOOL CMenuBar::TranslateFrameMessage(MSG* pMsg) {
    if (!pMsg || !m_hWnd) return FALSE;
    const UINT message = pMsg->message;
    // The range runs from the left button's press to the last extra-button message, wheel
    // included, but leaves out WM_MOUSEMOVE. Outside the bar and its buttons these end tracking.
    if (message >= WM_LBUTTONDOWN && message <= WM_LBUTTONDOWN + 12) {
        if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd) && m_nTrackingState != kNone)
            UpdateBar(kNone, -1);
        return FALSE;
    }
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN && message != WM_SYSKEYUP) return FALSE;
    const auto key = static_cast<UINT>(pMsg->wParam);
    // Bit 29 of a key message's lParam is set while Alt is held.
    const bool altContext = (pMsg->lParam & (1 << 29)) != 0;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    const bool control = ::GetKeyState(VK_CONTROL) < 0;

    if (key == VK_MENU || (key == VK_F10 && !shift && !control && !altContext)) {
        // Selection changes on release, so Alt with a letter does not select an entry at the
        // press. The press is used up too, or the system would start its own menu mode.
        if (message == WM_SYSKEYUP) {
            if (m_nTrackingState == kNone) {
                if (m_bIgnoreAlt)
                    m_bIgnoreAlt = FALSE;
                else if (const int first = NextTrackable(-1, true); first >= 0)
                    UpdateBar(kButton, first);
            } else if (m_nTrackingState == kButton) {
                UpdateBar(kNone, -1);
            }
        }
        return TRUE;
    }
    if (message == WM_SYSKEYUP) return FALSE;

    if (m_nTrackingState == kButton) {
        const bool horizontal = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
        // The arrows across the bar open the selected entry and those along it move the selection,
        // so the pairs change places on a vertical bar.
        const UINT open1 = horizontal ? VK_UP : VK_LEFT, open2 = horizontal ? VK_DOWN : VK_RIGHT;
        const UINT back = horizontal ? VK_LEFT : VK_UP, forth = horizontal ? VK_RIGHT : VK_DOWN;
        if (key == VK_ESCAPE) {
            UpdateBar(kNone, -1);
            return TRUE;
        }
        if (key == VK_SPACE || key == open1 || key == open2) {
            TrackPopup(m_nCurIndex);
            return TRUE;
        }
        if (key == back || key == forth) {
            if (const int next = NextTrackable(m_nCurIndex, key == forth); next >= 0)
                UpdateBar(kButton, next);
            return TRUE;
        }
    }
    const bool letterOrDigit = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    if ((altContext || m_nTrackingState == kButton) && letterOrDigit) {
        // The virtual-key codes of letters and digits equal their upper-case characters, so the
        // key can be compared directly with the mnemonics.
        const int found = FindMnemonic(static_cast<wchar_t>(key));
        if (found >= 0 && IsTrackable(found)) {
            UpdateBar(kButton, found);
            UpdateBar(kNone, -1);
            TrackPopup(found);
            return TRUE;
        }
        // An unmatched letter is used up while an entry is selected, which stays selected. With
        // Alt held it goes on to the frame, where it may be an accelerator.
        return m_nTrackingState == kButton && !altContext;
    }
    // Any other key ends the selection and is then handled as usual. A mere hover highlight stays.
    if (m_nTrackingState == kButton || m_nTrackingState == kPopup) UpdateBar(kNone, -1);
    return FALSE;
}
