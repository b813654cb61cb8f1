/*
 * Renders a two-colour gradient off screen and copies it out on request. Each filling method works
 * out its two end colours and ends in FillBands, which replaces the surface through NewSurface and
 * paints it band by band. BlitTo then reads that surface, so a fill has to come first, and a
 * second fill discards the first picture. The object's width and height are read at each fill, so
 * changing them affects the next fill and not the bitmap already made.
 */
#include "gradient.h"

#include <algorithm>

#include "gui_draw_layer.h"

namespace {

constexpr int kBands = 256;
// How far the themed gradients run below their colour, and how far that colour is lifted.
constexpr int kGradientDepth = 30;
constexpr int kGradientLift = 10;

// Each channel moved by `delta` and held within 0..255, so a dark or a light colour gives a
// shorter gradient rather than a wrapped one.
COLORREF OffsetColor(COLORREF colour, int delta) {
    // With delta 10 a channel of 250 becomes 255, and with delta -30 a channel of 20 becomes 0.
    const auto channel = [delta](int c) { return static_cast<BYTE>(std::clamp(c + delta, 0, 255)); };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

}  // namespace

CGradient::~CGradient() { ReleaseSurface(); }

// The order matters: GDI does not delete a bitmap that is still selected into a DC, so the DC gets
// its first bitmap back before both are deleted. Calling it with no surface made is harmless, and
// NewSurface relies on that.
void CGradient::ReleaseSurface() {
    if (memDC_.GetSafeHdc()) {
        memDC_.SelectObject(previousBitmap_);
        memDC_.DeleteDC();
    }
    previousBitmap_ = 0;
    bitmap_.DeleteObject();
}

void CGradient::NewSurface(CDC* pDC) {
    ReleaseSurface();
    memDC_.CreateCompatibleDC(pDC);
    // The bitmap is made compatible with pDC because a new memory DC holds a monochrome bitmap,
    // and one compatible with that would lose the colours.
    bitmap_.CreateCompatibleBitmap(pDC, m_nWidth, m_nHeight);
    if (bitmap_.GetSafeHandle()) previousBitmap_ = memDC_.SelectObject(bitmap_.GetSafeHandle());
}

void CGradient::FillBands(CDC* pDC, Direction direction, UINT r1, UINT g1, UINT b1, UINT r2, UINT g2,
                          UINT b2) {
    NewSurface(pDC);
    if (!bitmap_.GetSafeHandle()) return;
    // The conversion to double comes before the subtraction; with UINT operands a falling channel
    // would wrap round. From 255 down to 150 the step is -105 / 256, about -0.41 a band.
    const double stepR = (static_cast<double>(r2) - r1) / kBands;
    const double stepG = (static_cast<double>(g2) - g1) / kBands;
    const double stepB = (static_cast<double>(b2) - b1) / kBands;
    double r = r1, g = g1, b = b1;
    const int length = direction == Direction::kDown ? m_nHeight : m_nWidth;
    for (int i = 0; i < kBands; ++i) {
        // Each band ends where the next begins, so rounding leaves no gaps. At length 1000 band 0
        // covers 0 to 3 and band 1 covers 3 to 7; at length 20 bands 0 to 11 are empty and band 12
        // paints row 0.
        const int from = static_cast<int>(static_cast<long long>(i) * length / kBands);
        const int to = static_cast<int>(static_cast<long long>(i + 1) * length / kBands);
        if (to > from) {
            const COLORREF colour = RGB(static_cast<BYTE>(static_cast<long long>(r)),
                                        static_cast<BYTE>(static_cast<long long>(g)),
                                        static_cast<BYTE>(static_cast<long long>(b)));
            if (direction == Direction::kDown)
                memDC_.FillSolidRect(0, from, m_nWidth, to - from, colour);
            else
                memDC_.FillSolidRect(from, 0, to - from, m_nHeight, colour);
        }
        // The colour advances for empty bands too, so that it depends on the position and not on
        // how many bands were painted.
        r += stepR;
        g += stepG;
        b += stepB;
    }
}

void CGradient::Fill(CDC* pDC, UINT r1, UINT g1, UINT b1, UINT r2, UINT g2, UINT b2) {
    FillBands(pDC, Direction::kDown, r1, g1, b1, r2, g2, b2);
}

void CGradient::FillHorizontal(CDC* pDC, UINT r1, UINT g1, UINT b1, UINT r2, UINT g2, UINT b2) {
    FillBands(pDC, Direction::kRight, r1, g1, b1, r2, g2, b2);
}

void CGradient::GetThemeColors(CDC* pDC, int /*nStyle*/) { Fill(pDC, 150, 150, 255, 255, 255, 255); }

void CGradient::FillBetween(CDC* pDC, Direction direction, COLORREF from, COLORREF to) {
    FillBands(pDC, direction, GetRValue(from), GetGValue(from), GetBValue(from), GetRValue(to), GetGValue(to),
              GetBValue(to));
}

void CGradient::GetButtonFillColors(CDC* pDC, int nStyle) {
    // The classic style is passed whatever nStyle is, which makes GetThemeShadowColor return the
    // plain system shadow colour.
    const COLORREF top = nStyle == kGuiStyleBlended ? GuiDrawLayer::GetHighlightBlendStrong()
                                                    : GuiDrawLayer::GetThemeShadowColor(kGuiStyleClassic);
    FillBetween(pDC, Direction::kDown, top, OffsetColor(top, -kGradientDepth));
}

void CGradient::DrawToolButtonFill(CDC* pDC, int /*nStyle*/, COLORREF clr) {
    // The lift is clamped before the depth is taken off: a channel of 250 runs from 225 to 255,
    // and one of 10 runs from 0 to 20.
    const COLORREF light = OffsetColor(clr, kGradientLift);
    FillBetween(pDC, Direction::kDown, OffsetColor(light, -kGradientDepth), light);
}

void CGradient::DrawThemeGradient(CDC* pDC, int /*nStyle*/, COLORREF clr) {
    const COLORREF light = OffsetColor(clr, kGradientLift);
    FillBetween(pDC, Direction::kRight, OffsetColor(light, -kGradientDepth), light);
}

void CGradient::DrawThemeGradientReverse(CDC* pDC, int /*nStyle*/, COLORREF clr) {
    const COLORREF light = OffsetColor(clr, kGradientLift);
    FillBetween(pDC, Direction::kRight, light, OffsetColor(light, -kGradientDepth));
}

void CGradient::BlitTo(CDC* pDC, int x, int y, int cx, int cy) {
    // Before the first fill, or when the bitmap could not be made, the target is left as it was.
    if (!bitmap_.GetSafeHandle()) return;
    pDC->BitBlt(x, y, cx, cy, &memDC_, 0, 0, SRCCOPY);
}
