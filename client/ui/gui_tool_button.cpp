/*
 * Draws a push button in three layers, face, icon and caption, with a hover flag that changes how
 * they look. A mouse move sets the flag and starts a timer; the timer polls the cursor and clears
 * the flag once it has left, so no leave message is needed. SetIcon and SetCaption store the sizes
 * that the drawing code later places by, and a stored width of 2 or less means nothing to draw.
 */
#include "gui_tool_button.h"

#include "gradient.h"
#include "gui_draw_layer.h"

namespace {

constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverCheckMs = 50;

}  // namespace

BEGIN_MESSAGE_MAP(CGuiToolButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CGuiToolButton::CGuiToolButton() : m_nStyle(kGuiStyleClassic), m_clrFace(GuiDrawLayer::GetFaceBlend()) {}

void CGuiToolButton::SetStyle(int nStyle, BOOL bFill) {
    m_nStyle = nStyle;
    m_bFill = bFill;
    if (!m_hWnd) return;
    RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

void CGuiToolButton::SetToolTip(LPCTSTR lpszText) {
    if (!m_hWnd) return;
    // The first call creates the tip control and registers the button as its tool; later calls
    // only swap the text. Null is stored as an empty text.
    if (!m_toolTip.m_hWnd) {
        m_toolTip.Create(this, TTS_ALWAYSTIP);
        m_toolTip.AddTool(this, lpszText ? lpszText : L"");
    } else {
        m_toolTip.UpdateTipText(lpszText ? lpszText : L"", this);
    }
    m_toolTip.Activate(lpszText ? TRUE : FALSE);
}

void CGuiToolButton::SetCaption(const CString& caption) {
    m_strCaption = caption;
    CClientDC dc(this);
    const CSize size = dc.GetTextExtent(caption);
    // A text 40 wide is stored as 33. An empty caption gives -7, which DrawCaption skips. The
    // window must exist, since the text is measured on its client DC.
    m_nCaptionWidth = size.cx - 7;
    m_nCaptionHeight = size.cy;
}

void CGuiToolButton::SetIcon(HICON hIcon) {
    m_hIcon = hIcon;
    ICONINFO info{};
    if (!hIcon || !::GetIconInfo(hIcon, &info)) {
        m_nIconWidth = m_nIconHeight = 0;
        return;
    }
    // An icon's hot spot is its centre, so a hot spot of 8 means 16 pixels.
    m_nIconWidth = static_cast<BYTE>(info.xHotspot * 2);
    m_nIconHeight = static_cast<BYTE>(info.yHotspot * 2);
    // GetIconInfo hands out copies of both bitmaps; without these deletes each call would leak GDI
    // handles.
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
}

void CGuiToolButton::PreSubclassWindow() {
    // Runs for a created button and for a subclassed dialog control alike; without the style
    // DrawItem is not called.
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

BOOL CGuiToolButton::PreTranslateMessage(MSG* pMsg) {
    // The tip control does not watch the button by itself, so it sees only the moves relayed here.
    if (pMsg->message == WM_MOUSEMOVE && m_toolTip.m_hWnd) m_toolTip.RelayEvent(pMsg);
    return CButton::PreTranslateMessage(pMsg);
}

void CGuiToolButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect rect = lpDrawItemStruct->rcItem;
    const UINT state = lpDrawItemStruct->itemState;
    // The face goes first: it covers the background and shrinks rect, so the icon and caption are
    // laid out inside the frame.
    DrawFace(dc, rect, state);
    DrawIcon(dc, rect, state);
    DrawCaption(dc, rect, state);
}

// The face and the frame; `rect` shrinks to the inside of the frame.
void CGuiToolButton::DrawFace(CDC* pDC, CRect& rect, UINT state) {
    const bool pressed = (state & ODS_SELECTED) != 0;
    CBrush face;
    if (pressed) {
        face.CreateSolidBrush(GuiDrawLayer::GetHighlightBlendStrong());
    } else if (m_bHover) {
        face.CreateSolidBrush(GuiDrawLayer::GetHighlightBlendSoft());
    } else if (m_nStyle != kGuiStyleBlended) {
        face.CreateSolidBrush(m_nStyle == kGuiStyleTheme ? GuiDrawLayer::GetThemeBackColor(m_nStyle)
                                                         : m_clrFace);
    } else if (m_bFill) {
        // A hollow brush paints nothing, so what the parent drew under the button stays visible.
        face.CreateStockObject(HOLLOW_BRUSH);
    } else {
        CGradient gradient(rect.Width(), rect.Height() + 1);
        gradient.DrawToolButtonFill(pDC, m_nStyle, GuiDrawLayer::GetLightFaceColor());
        gradient.BlitTo(pDC, rect.left, rect.top, rect.Width(), rect.Height());
    }
    if (pressed || m_bHover) {
        CBrush frame(GuiDrawLayer::GetHighlightPlus10());
        pDC->FrameRect(&rect, &frame);
        rect.DeflateRect(1, 1);
    } else if (m_bCenter || m_bFrame) {
        CBrush frame(::GetSysColor(COLOR_BTNSHADOW));
        pDC->FrameRect(&rect, &frame);
        rect.DeflateRect(1, 1);
    }
    // Filled after the frame and inside it, so the one-pixel frame survives. The gradient branch
    // creates no brush, hence the handle test.
    if (m_bFill && face.GetSafeHandle()) pDC->FillRect(&rect, &face);
}

void CGuiToolButton::DrawIcon(CDC* pDC, const CRect& rect, UINT state) {
    if (m_nIconWidth <= 2) return;
    // With a 22-pixel button, a 16-pixel icon and m_bLift set, the icon rests at y = 3 + 1 = 4.
    // Hovered, the frame leaves 20 pixels, so y is 3: the shadow goes to 4 and the icon to 2.
    int y = (rect.Height() - m_nIconHeight) / 2 + (m_bLift ? 1 : 0);
    int x = m_bCenter ? rect.Width() / 2 : 2;
    const bool enabled = (state & ODS_DISABLED) == 0;
    if (m_bHover && enabled && !(state & ODS_SELECTED) && m_bLift) {
        CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
        pDC->DrawState(CPoint(x + 1, y + 1), CSize(0, 0), m_hIcon, DST_ICON | DSS_MONO, shadow);
        --x;
        --y;
    }
    pDC->DrawState(CPoint(x, y), CSize(0, 0), m_hIcon, DST_ICON | (state == ODS_DISABLED ? DSS_DISABLED : 0),
                   static_cast<HBRUSH>(0));
}

void CGuiToolButton::DrawCaption(CDC* pDC, const CRect& rect, UINT state) {
    if (m_nCaptionWidth <= 2) return;
    pDC->SetBkMode(TRANSPARENT);
    CRect text = rect;
    // With a 16-pixel icon at x = 2, the caption starts at 24, or at 25 inside a frame.
    text.left += m_nIconWidth + (m_bCenter ? 0 : 8);
    if (!(state & ODS_DISABLED)) {
        if (!m_bHover) pDC->SetTextColor(m_clrText);
        pDC->DrawText(m_strCaption, &text, DT_SINGLELINE | DT_VCENTER);
    } else {
        // At the text's own size: the stored width is 7 short of it and would cut the caption.
        pDC->DrawState(text.TopLeft(), CSize(0, 0), m_strCaption, DST_PREFIXTEXT | DSS_DISABLED, TRUE, 0,
                       static_cast<HBRUSH>(0));
    }
}

void CGuiToolButton::OnMouseMove(UINT nFlags, CPoint point) {
    const CWnd* top = GetTopLevelParent();
    const bool topActive = top && top->m_hWnd == ::GetActiveWindow() && top->IsWindowEnabled();
    // Moves over a hovered button, or while the program is not the active one, are swallowed.
    if (m_bHover || !topActive) return;
    CRect client;
    GetClientRect(&client);
    // While the button holds the capture, moves from outside it arrive too; they must not start a
    // hover.
    if (client.PtInRect(point)) {
        m_bHover = TRUE;
        SetTimer(kHoverTimer, kHoverCheckMs);
        Invalidate(FALSE);
        UpdateWindow();
    }
    CButton::OnMouseMove(nFlags, point);
}

void CGuiToolButton::OnTimer(UINT_PTR nIDEvent) {
    if (!m_bHover) return;
    // The cursor as of this timer message: no mouse message reaches the button once it is out.
    CPoint cursor(GetCurrentMessage()->pt);
    ScreenToClient(&cursor);
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(cursor)) {
        m_bHover = FALSE;
        KillTimer(kHoverTimer);
        // The parent repaints as well, because a hollow resting face would leave the hover colour
        // standing.
        RedrawWithParent();
    }
    CButton::OnTimer(nIDEvent);
}

void CGuiToolButton::OnLButtonUp(UINT nFlags, CPoint point) {
    // Done before the base class, which can send the click to the parent, whose handler may run
    // for long.
    RedrawWithParent();
    CButton::OnLButtonUp(nFlags, point);
}

// Reporting the background as erased avoids flicker and keeps the pixels a hollow face shows.
BOOL CGuiToolButton::OnEraseBkgnd(CDC* /*pDC*/) { return TRUE; }

void CGuiToolButton::RedrawWithParent() {
    if (CWnd* parent = GetParent()) {
        CRect under;
        GetWindowRect(&under);
        parent->ScreenToClient(&under);
        // RDW_UPDATENOW finishes the parent's painting before the button draws over it; the
        // rectangle must be in the parent's client coordinates.
        parent->RedrawWindow(&under, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
