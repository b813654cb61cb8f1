/*
 * Draws the close and pin buttons and the caption strip of a slide-out window. Each button paints
 * from its own origin, m_x and m_y, and GetRect derives its square from the same origin.
 * PaintSlideCaption draws the band, then the shortened text, then sets the origins and paints the
 * buttons, so their place is current only after a paint that had room for them.
 */
#include "caption_buttons.h"

#include <iterator>

#include "caption_fit.h"

namespace docking {

namespace {

constexpr int kButtonSize = 13;
constexpr COLORREF kActiveBand = RGB(10, 36, 106);
constexpr COLORREF kGrey = RGB(128, 128, 128);
// Room the caption leaves at the band's right end; where the buttons go.
constexpr int kButtonsRoom = 30;
constexpr int kCloseFromRight = 15;
constexpr int kPinBeforeClose = 17;

COLORREF GlyphColour(BOOL bActive) { return bActive == TRUE ? RGB(255, 255, 255) : RGB(0, 0, 0); }

}  // namespace

CRect CMyButton::GetRect() const { return CRect(m_x, m_y, m_x + kButtonSize, m_y + kButtonSize); }

void CMyButton::Paint(CDC* pDC, BOOL) { PaintFrame(pDC); }

void CMyButton::PaintFrame(CDC* pDC) const {
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    if (m_bPushed)
        pDC->Draw3dRect(GetRect(), shadow, light);
    else if (m_bHover)
        pDC->Draw3dRect(GetRect(), light, shadow);
}

void CCloseButton::Paint(CDC* pDC, BOOL bActive) {
    PaintFrame(pDC);
    // 7.5 points at 96 dpi: the same pixel size at every resolution.
    CFont font;
    // At 144 dpi this asks for 50 tenths of a point, which is 10 px, just as 75 tenths are at 96
    // dpi.
    font.CreatePointFont(::MulDiv(75, 96, pDC->GetDeviceCaps(LOGPIXELSY)), L"Marlett", pDC);
    CFont* previousFont = pDC->SelectObject(&font);
    const COLORREF previousColour = pDC->SetTextColor(GlyphColour(bActive));
    const int previousMode = pDC->SetBkMode(TRANSPARENT);
    pDC->TextOut(m_x + 2, m_y + 2, L"r", 1);
    pDC->SetBkMode(previousMode);
    pDC->SetTextColor(previousColour);
    pDC->SelectObject(previousFont);
}

void CStudButton::Paint(CDC* pDC, BOOL bActive) {
    PaintFrame(pDC);
    CPen pen(PS_SOLID, 1, GlyphColour(bActive));
    CPen* previous = pDC->SelectObject(&pen);
    // Draws a run of connected segments from the button's origin. LineTo leaves its end point out,
    // so {5, 2} to {5, 11} covers y 2 to 10.
    const auto line = [&](std::initializer_list<POINT> points) {
        const POINT* first = points.begin();
        pDC->MoveTo(m_x + first->x, m_y + first->y);
        for (const POINT* p = first + 1; p != points.end(); ++p) pDC->LineTo(m_x + p->x, m_y + p->y);
    };
    if (m_bLying) {
        line({{5, 4}, {10, 4}, {10, 8}, {5, 8}});
        line({{5, 7}, {10, 7}});
        line({{5, 2}, {5, 11}});
        line({{1, 6}, {5, 6}});
    } else {
        line({{4, 8}, {4, 3}, {8, 3}, {8, 8}});
        line({{7, 3}, {7, 8}});
        line({{2, 8}, {11, 8}});
        line({{6, 8}, {6, 12}});
    }
    pDC->SelectObject(previous);
}

void PaintSlideCaption(CDC* pDC, const CRect& band, const CString& caption, BOOL bActive, CFont* pFont,
                       CCloseButton& close, CStudButton& pin, int nWindowWidth) {
    if (bActive) {
        pDC->FillSolidRect(&band, kActiveBand);
    } else {
        CPen grey(PS_SOLID, 1, kGrey);
        CPen* previous = pDC->SelectObject(&grey);
        // Steps past the four corner pixels and repeats the first point, because Polyline does not
        // close the figure.
        const POINT outline[] = {{band.left + 1, band.top},         {band.right - 2, band.top},
                                 {band.right - 1, band.top + 1},    {band.right - 1, band.bottom - 2},
                                 {band.right - 2, band.bottom - 1}, {band.left + 1, band.bottom - 1},
                                 {band.left, band.bottom - 2},      {band.left, band.top + 1},
                                 {band.left + 1, band.top}};
        pDC->Polyline(outline, static_cast<int>(std::size(outline)));
        pDC->SelectObject(previous);
    }
    CFont* previousFont = pDC->SelectObject(pFont);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(bActive ? RGB(255, 255, 255) : RGB(0, 0, 0));
    const CPoint textAt(band.left + 4, band.top + 2);
    // In a band from 0 to 200 the text starts at 4 and may take 200 - 30 - 4 = 166 px.
    const CString text = ShortenText(pDC, caption, band.right - kButtonsRoom - textAt.x);
    pDC->TextOut(textAt.x, textAt.y, text);
    // Measured while the caption font is still selected.
    const int textWidth = pDC->GetTextExtent(text).cx;
    pDC->SelectObject(previousFont);
    // A text of 80 px needs a window of at least 110; in a narrower one the buttons keep their old
    // origins and are not painted.
    if (nWindowWidth && nWindowWidth < textWidth + kButtonsRoom) return;
    close.m_x = band.right - kCloseFromRight;
    close.m_y = band.top + 2;
    pin.m_x = close.m_x - kPinBeforeClose;
    pin.m_y = close.m_y;
    close.Paint(pDC, bActive);
    pin.Paint(pDC, bActive);
}

}  // namespace docking
