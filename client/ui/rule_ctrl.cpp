/*
 * Draws a tick scale through an off-screen bitmap and turns a left-button drag into tick numbers
 * for the parent. Measure works out the tick layout afresh from the client size and the range, so
 * painting, thumb placement and the drag agree on where a tick lies. The thumb's rectangle is kept
 * between calls and is recomputed in SetPos, and a drag leaves it where it is until the parent
 * calls that method.
 */
#include "rule_ctrl.h"

#include <cstdlib>

namespace {

constexpr COLORREF kTickColour = RGB(127, 127, 127);
constexpr COLORREF kGrooveLight = RGB(222, 222, 222);
// The margin the ticks keep from the ends, in all.
constexpr int kTickMargin = 16;

}  // namespace

BEGIN_MESSAGE_MAP(CRuleCtrl, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CRuleCtrl::CRuleCtrl() : m_clrBack(::GetSysColor(COLOR_BTNFACE)) {}

void CRuleCtrl::PreSubclassWindow() {
    // A static gets no mouse input without it.
    ModifyStyle(0, SS_NOTIFY);
    CStatic::PreSubclassWindow();
}

// Replaces the thumb for the new scale. Without a window there is no client size to place it in,
// so just the bounds are stored.
void CRuleCtrl::SetRange(int nMin, int nMax) {
    m_nMin = nMin;
    m_nMax = nMax;
    if (m_hWnd) SetPos(m_nPos);
}

// With a range of 10 and a client 210 wide, step is (210 - 16) / 10 = 19 and firstX (210 - 190) /
// 2 = 10: what the division loses is shared between both ends.
CRuleCtrl::Geometry CRuleCtrl::Measure() const {
    CRect client;
    if (m_hWnd) GetClientRect(&client);
    Geometry g{m_nMax - m_nMin, 0, 0, client.Width(), client.Height()};
    // A range below 1 has one tick, in the middle.
    g.step = g.range >= 1 ? (g.width - kTickMargin) / g.range : 0;
    g.firstX = (g.width - g.step * (g.range >= 1 ? g.range : 0)) / 2;
    return g;
}

// nPos counts ticks from 0, not from m_nMin; the minimum enters the layout through the range
// alone.
void CRuleCtrl::SetPos(int nPos) {
    m_nPos = nPos;
    const Geometry g = Measure();
    const int x = g.X(nPos);
    m_rcThumb.SetRect(x - m_nThumbWidth / 2, g.height / 2 + 2, x + m_nThumbWidth / 2,
                      g.height - g.height / 4);
    if (m_hWnd) Invalidate(TRUE);
}

CString CRuleCtrl::LabelText(int nStyle, int nValue, int nRange) {
    CString text;
    if (nStyle == 0) {
        text.Format(L"%d", nValue);
    } else if (nStyle == 1) {
        // With a range of 10 the centre is 5: value 3 gives power 2 and "1/4", value 7 gives "4".
        const int centre = nRange / 2;
        const int power = std::abs(nValue - centre);
        // Factors beyond 2^62 have no place on a ruler: left blank rather than overflowing.
        if (power > 62) return text;
        const long long factor = 1LL << power;
        if (nValue == centre)
            text = L"1";
        else if (nValue < centre)
            text.Format(L"1/%lld", factor);
        else
            text.Format(L"%lld", factor);
    }
    return text;
}

void CRuleCtrl::OnPaint() {
    CPaintDC paint(this);
    const Geometry g = Measure();
    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap surface;
    surface.CreateCompatibleBitmap(&paint, g.width, g.height);
    // Leaving here causes no repaint loop, since CPaintDC has already validated the area.
    if (!surface.GetSafeHandle()) return;
    const HGDIOBJ previousBitmap = dc.SelectObject(surface.GetSafeHandle());
    dc.FillSolidRect(0, 0, g.width, g.height, m_clrBack);
    CFont font;
    font.CreatePointFont(m_nFontSize, L"MS Shell Dlg");
    const HGDIOBJ previousFont = dc.SelectObject(font.GetSafeHandle());

    // The groove reaches one pixel past the outer ticks: with firstX 8 and width 216 the ticks end
    // at 208 and the groove covers 7 to 209.
    dc.Draw3dRect(g.firstX - 1, g.height / 2 + 2, g.width - 2 * g.firstX + 3, m_nThumbHeight, kTickColour,
                  kGrooveLight);

    CPen pen(PS_SOLID, 1, kTickColour);
    const HGDIOBJ previousPen = dc.SelectObject(pen.GetSafeHandle());
    dc.SetTextColor(kTickColour);
    dc.SetBkMode(TRANSPARENT);
    const int lastTick = g.range >= 1 ? g.range : 0;
    for (int k = 0; k <= lastTick; ++k) {
        const int x = g.X(k);
        const bool labelled = !m_bAlternateTicks || k % 2 == 0;
        // In a client 40 high a labelled tick runs from 10 to 20 and a bare one from 15 to 20.
        dc.MoveTo(x, labelled ? g.height / 4 : 3 * g.height / 8);
        dc.LineTo(x, g.height - g.height / 2);
        if (!labelled) continue;
        CRect label(x - g.step, g.height / 2, x + g.step, g.height);
        dc.DrawText(LabelText(m_nLabelStyle, m_bAlternateTicks ? k / 2 : k, g.range), &label,
                    DT_SINGLELINE | DT_CENTER | DT_BOTTOM);
    }
    DrawThumb(&dc);

    paint.BitBlt(0, 0, g.width, g.height, &dc, 0, 0, SRCCOPY);
    // The pen, font and bitmap are destroyed before the memory DC, so they must be out of it by
    // then.
    dc.SelectObject(previousPen);
    dc.SelectObject(previousFont);
    dc.SelectObject(previousBitmap);
}

// An upward triangle of horizontal lines: black, then a grey one inside it, which leaves a
// one-pixel outline.
void CRuleCtrl::DrawThumb(CDC* pDC) const {
    const auto triangle = [pDC](const CRect& t, int rows, COLORREF colour) {
        const int tw = t.Width();
        for (int j = 0; j < rows; ++j) {
            // In a 16-pixel-wide rectangle row 0 fills pixel 7 and row 7 fills pixels 0 to 14, two
            // more per row.
            const int from = t.left + (tw - 2 * j - 1) / 2, to = t.left + (tw + 2 * j + 1) / 2;
            if (to > from) pDC->FillSolidRect(from, t.top + j, to - from, 1, colour);
        }
    };
    triangle(m_rcThumb, m_nThumbHeight, RGB(0, 0, 0));
    CRect inner = m_rcThumb;
    inner.DeflateRect(1, 1);
    triangle(inner, m_nThumbHeight - 2, kTickColour);
}

// OnPaint covers the whole client from its bitmap, so erasing first would just flicker.
BOOL CRuleCtrl::OnEraseBkgnd(CDC* /*pDC*/) { return FALSE; }

void CRuleCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
    if (!m_bDragging) {
        m_bDragging = TRUE;
        SetCapture();
        // The press counts as a drag step, so a click without movement picks a tick too.
        DragStep(point);
    }
    CStatic::OnLButtonDown(nFlags, point);
}

void CRuleCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
    // A fast second click is a new press.
    PostMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CRuleCtrl::OnMouseMove(UINT nFlags, CPoint point) {
    if (m_bDragging) DragStep(point);
    CStatic::OnMouseMove(nFlags, point);
}

void CRuleCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bDragging) {
        m_bDragging = FALSE;
        ::ReleaseCapture();
    }
    CStatic::OnLButtonUp(nFlags, point);
}

void CRuleCtrl::OnCaptureChanged(CWnd* pWnd) {
    // A drag that lost the mouse (a dialog opening over it) is over.
    m_bDragging = FALSE;
    CStatic::OnCaptureChanged(pWnd);
}

void CRuleCtrl::DragStep(CPoint point) {
    const Geometry g = Measure();
    // Too narrow for its margin, or without a range: nothing to pick.
    if (g.range < 1 || g.width < kTickMargin) return;
    CWnd* parent = GetParent();
    if (!parent) return;
    // With ticks at 28 and 48 and a step of 20, x 30 posts the first one, and x 38, halfway
    // between, posts both. The current tick is left out, so a cursor resting on it posts nothing
    // for it.
    for (int k = 0; k <= g.range; ++k)
        if (std::abs(point.x - g.X(k)) <= g.step / 2 && k != m_nPos)
            parent->PostMessage(WM_RULE_POSCHANGE, static_cast<WPARAM>(k), 0);
}
