// GDI primitives, raster operations, clipping and DC state, images in states, checked on pixels;
// what a surface hands its display backend to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "gdi_canvas.h"
#include "surface.h"
#include "wingdi.h"

using px::win::test::Canvas;

namespace {

// Draws with GDI calls into small Canvas bitmaps and reads single pixels back, with the expected
// colours worked out by hand in each test. A Canvas starts white, so white at a point usually
// means that nothing was drawn there. Objects selected into a DC are replaced by the old ones
// before they are deleted. The DrawState tests share a hand-made cursor and a pixel counter, and
// compare boxes of ink where glyph shapes depend on the font. The Dirty tests use no DC: they add
// rectangles to a Surface and read back the joined list.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The brush is passed to FillRect and not selected, so the DC's own brush stays as it was. Unlike
// Canvas::clear, this obeys the DC's clip region and origins, which the clipping test depends on.
void Fill(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

}  // namespace

TEST(Shapes, RectangleLineAndEllipseFollowGdiGeometry) {
    Canvas c(40, 40);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kBlue);
    HGDIOBJ oldPen = SelectObject(c.Dc(), pen);
    HGDIOBJ oldBrush = SelectObject(c.Dc(), brush);
    Rectangle(c.Dc(), 2, 2, 12, 12);
    // Outline on the outermost pixels of [2, 12), interior filled, right/bottom exclusive.
    EXPECT_EQ(c.At(2, 2), kRed);
    // The right and bottom edges are exclusive, so 11 is the last row and column of a rectangle
    // that ends at 12.
    EXPECT_EQ(c.At(11, 11), kRed);
    EXPECT_EQ(c.At(12, 12), kWhite);
    EXPECT_EQ(c.At(6, 6), kBlue);

    // Lines leave out their last point.
    MoveToEx(c.Dc(), 20, 1, nullptr);
    LineTo(c.Dc(), 30, 1);
    EXPECT_EQ(c.At(20, 1), kRed);
    EXPECT_EQ(c.At(29, 1), kRed);
    EXPECT_EQ(c.At(30, 1), kWhite);
    POINT pos;
    GetCurrentPositionEx(c.Dc(), &pos);
    // The position moves to the end point although that pixel was left out, so a following LineTo
    // starts there and draws it once.
    EXPECT_EQ(pos.x, 30);

    // A null pen shrinks the filled rectangle by one pixel on the right and bottom.
    SelectObject(c.Dc(), GetStockObject(NULL_PEN));
    Rectangle(c.Dc(), 20, 20, 25, 25);
    // With a pen, 20 to 25 would cover pixels 20 to 24; without one the fill ends at 23.
    EXPECT_EQ(c.At(23, 23), kBlue);
    EXPECT_EQ(c.At(24, 24), kWhite);

    SelectObject(c.Dc(), pen);
    // The box spans x 2 to 17 and y 20 to 35, so its centre is near (10, 28) and row 36 is the
    // first one below it.
    Ellipse(c.Dc(), 2, 20, 18, 36);
    EXPECT_EQ(c.At(10, 28), kBlue);   // centre filled
    EXPECT_EQ(c.At(2, 20), kWhite);   // corner outside
    EXPECT_EQ(c.At(10, 20), kRed);    // top of the outline
    EXPECT_EQ(c.At(10, 36), kWhite);  // below the box
    // The old pen and brush go back in first, because an object should not be deleted while a DC
    // has it selected.
    SelectObject(c.Dc(), oldPen);
    SelectObject(c.Dc(), oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(Blits, RasterOperationsCombinePatternSourceAndDestination) {
    // The three colours have different bits in each channel, so an operation that mixed up its
    // operands would give another result.
    const COLORREF src = RGB(0xF0, 0x0F, 0x33), dst = RGB(0xAA, 0x55, 0x0F), pat = RGB(0x0C, 0xC0, 0xFF);
    struct Case {
        const char* name;
        DWORD rop;
        // Worked out on the whole COLORREF at once. For SRCAND, F0 & AA, 0F & 55 and 33 & 0F give
        // RGB(A0, 05, 03). Where ~ is used, the mask clears the top byte, which is not part of the
        // colour. The last row uses the source as a mask: set bits keep the destination, clear
        // bits take the pattern, so red comes to AC.
        COLORREF expected;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, src},
        {"SRCAND", SRCAND, src & dst},
        {"SRCPAINT", SRCPAINT, src | dst},
        {"SRCINVERT", SRCINVERT, src ^ dst},
        {"NOTSRCCOPY", NOTSRCCOPY, ~src & 0xFFFFFF},
        {"SRCERASE", SRCERASE, src & ~dst & 0xFFFFFF},
        {"MERGECOPY", MERGECOPY, src & pat},
        {"PATCOPY", PATCOPY, pat},
        {"PATINVERT", PATINVERT, pat ^ dst},
        {"DSTINVERT", DSTINVERT, ~dst & 0xFFFFFF},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFF},
        {"PSDPxax (0xB8074A)", 0x00B8074A, ((pat ^ dst) & src) ^ pat},
    };
    Canvas source(4, 4), target(4, 4);
    source.clear(src);
    HBRUSH brush = CreateSolidBrush(pat);
    HGDIOBJ old = SelectObject(target.Dc(), brush);
    for (const Case& k : cases) {
        // Several of the operations read the destination, so each has to start from the same
        // colour and not from the result before it.
        target.clear(dst);
        ASSERT_TRUE(BitBlt(target.Dc(), 0, 0, 4, 4, source.Dc(), 0, 0, k.rop)) << k.name;
        EXPECT_EQ(target.At(1, 1), k.expected) << k.name;
    }
    SelectObject(target.Dc(), old);
    DeleteObject(brush);
}

TEST(Blits, HalftonePatInvertTwiceRestores) {
    // The sizing tracker: an 8 x 8 checkerboard pattern brush XORed on and off.
    WORD bits[8];
    // Rows of a bitmap are padded to 16 bits and only the first 8 are used here. Both bytes of
    // each word are equal, so their order in memory makes no difference.
    for (int i = 0; i < 8; ++i) bits[i] = static_cast<WORD>((i % 2) ? 0x5555 : 0xAAAA);
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH halftone = CreatePatternBrush(pattern);
    DeleteObject(pattern);  // the brush keeps its own copy
    Canvas c(16, 16);
    Fill(c.Dc(), RECT{0, 0, 16, 16}, RGB(10, 200, 30));
    HGDIOBJ old = SelectObject(c.Dc(), halftone);
    PatBlt(c.Dc(), 2, 2, 10, 10, PATINVERT);
    // White pattern bits (the DC's background colour) invert, black ones leave the pixel.
    EXPECT_NE(c.At(3, 3), c.At(4, 3));
    EXPECT_EQ(c.At(0, 0), RGB(10, 200, 30));
    PatBlt(c.Dc(), 2, 2, 10, 10, PATINVERT);
    // The whole canvas is compared, so a second pass that was shifted, or that spilled over the
    // edge of the area, would show as well.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(c.At(x, y), RGB(10, 200, 30)) << x << "," << y;
    SelectObject(c.Dc(), old);
    DeleteObject(halftone);
}

TEST(Blits, MonochromeAndColourConvertThroughDcColours) {
    // Monochrome to colour: black takes the text colour, white the background colour.
    const BYTE bits[4] = {0x80, 0, 0, 0};  // 2 x 2, rows of 16 bits: top-left white, rest black
    HBITMAP mono = CreateBitmap(2, 2, 1, 1, bits);
    HDC monoDc = CreateCompatibleDC(0);
    HGDIOBJ oldMono = SelectObject(monoDc, mono);
    Canvas c(4, 4);
    SetTextColor(c.Dc(), kRed);
    SetBkColor(c.Dc(), kBlue);
    // The one set bit is the top-left pixel, so (0, 0) becomes the background blue and the other
    // three the text red.
    BitBlt(c.Dc(), 0, 0, 2, 2, monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(c.At(0, 0), kBlue);
    EXPECT_EQ(c.At(1, 1), kRed);

    // Colour to monochrome: pixels of the source's background colour become white (a mask).
    c.clear(kRed);
    Fill(c.Dc(), RECT{0, 0, 1, 1}, kBlue);
    SetBkColor(c.Dc(), kBlue);
    // The colour that counts is the background colour of the source DC, here c's. The blue pixel
    // matches it and turns white; the red ones turn black.
    BitBlt(monoDc, 0, 0, 2, 2, c.Dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(monoDc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(monoDc, 1, 0), kBlack);

    // A fresh memory DC holds a monochrome bitmap, so bitmaps made compatible with it are too.
    HBITMAP compatible = CreateCompatibleBitmap(monoDc, 3, 3);
    BITMAP bm;
    GetObject(compatible, sizeof bm, &bm);
    // The depth follows the bitmap selected into the DC: one bit for mono, and 32 for the Canvas
    // bitmap used a few lines down.
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HBITMAP colour = CreateCompatibleBitmap(c.Dc(), 3, 3);
    GetObject(colour, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // Takes mono out of the DC before the DC goes, so that it can be deleted with the others.
    SelectObject(monoDc, oldMono);
    DeleteDC(monoDc);
    for (HGDIOBJ h : {mono, compatible, colour}) DeleteObject(h);
}

TEST(Blits, StretchTransparentAndAlpha) {
    Canvas src(2, 2), dst(8, 8);
    Fill(src.Dc(), RECT{0, 0, 1, 2}, kRed);
    Fill(src.Dc(), RECT{1, 0, 2, 2}, kBlue);
    // Each source pixel becomes a 4 x 4 block, so the red column fills x 0 to 3 and the blue one x
    // 4 to 7; the samples sit on both sides of that seam.
    ASSERT_TRUE(StretchBlt(dst.Dc(), 0, 0, 8, 8, src.Dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dst.At(3, 5), kRed);
    EXPECT_EQ(dst.At(4, 5), kBlue);

    dst.clear(kWhite);
    ASSERT_TRUE(TransparentBlt(dst.Dc(), 0, 0, 4, 4, src.Dc(), 0, 0, 2, 2, kBlue));
    EXPECT_EQ(dst.At(0, 0), kRed);
    EXPECT_EQ(dst.At(3, 3), kWhite);  // the blue key colour is not copied

    dst.clear(kWhite);
    // The 128 is a constant alpha for the whole image, about half of 255, and the last 0 means the
    // pixels bring no alpha of their own. Red over white keeps red at 255 and brings green down to
    // about 255 * 127 / 255 = 127; the tolerances leave room for rounding.
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(dst.Dc(), 0, 0, 2, 2, src.Dc(), 0, 0, 2, 2, half));
    COLORREF mixed = dst.At(0, 0);
    EXPECT_NEAR(GetRValue(mixed), 255, 1);
    EXPECT_NEAR(GetGValue(mixed), 127, 2);
}

TEST(Clipping, ClipRegionsOriginsAndSavedStates) {
    Canvas c(50, 50);
    HDC dc = c.Dc();
    int saved = SaveDC(dc);
    EXPECT_EQ(IntersectClipRect(dc, 10, 10, 30, 30), SIMPLEREGION);
    // Cutting a hole into the rectangle leaves an area that one rectangle cannot describe, hence
    // the other return value. The hole covers 15 to 19, so (17, 17) stays white.
    EXPECT_EQ(ExcludeClipRect(dc, 15, 15, 20, 20), COMPLEXREGION);
    Fill(dc, RECT{0, 0, 50, 50}, kRed);
    EXPECT_EQ(c.At(9, 9), kWhite);
    EXPECT_EQ(c.At(10, 10), kRed);
    EXPECT_EQ(c.At(17, 17), kWhite);
    EXPECT_EQ(c.At(29, 29), kRed);
    EXPECT_EQ(c.At(30, 30), kWhite);
    RECT box;
    // The box is the outer bound of the region, 10 to 30, and does not show the hole; the return
    // value is what tells that the region is not a plain rectangle.
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 30);
    RestoreDC(dc, saved);
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    // Going back to the saved state drops both clip changes, so the box is the whole bitmap again.
    EXPECT_EQ(box.right, 50);

    // Clip regions are in device units: a moved viewport does not move them.
    c.clear(kWhite);
    HRGN round = CreateEllipticRgn(0, 0, 20, 20);
    SelectClipRgn(dc, round);
    DeleteObject(round);  // the DC keeps a copy
    SetViewportOrgEx(dc, 5, 5, nullptr);
    // With the viewport moved by 5, logical -5 to 45 is device 0 to 50, the whole canvas. Pixels
    // that stay white were therefore held back by the clip region and not missed by the fill.
    Fill(dc, RECT{-5, -5, 45, 45}, kBlue);
    EXPECT_EQ(c.At(10, 10), kBlue);
    EXPECT_EQ(c.At(0, 0), kWhite);
    EXPECT_EQ(c.At(25, 25), kWhite);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    // A null region removes the clip altogether, so even the last pixel of the bitmap is visible
    // again.
    SelectClipRgn(dc, 0);
    EXPECT_TRUE(PtVisible(dc, 49, 49));

    // Window origin shifts logical coordinates the other way.
    c.clear(kWhite);
    SetWindowOrgEx(dc, 10, 10, nullptr);
    SetPixel(dc, 10, 10, kRed);
    EXPECT_EQ(c.At(0, 0), kRed);
    // At reads through a DC of its own and sees the pixel at device (0, 0). GetPixel on this DC
    // goes through the window origin, 10 - 10 = 0, and finds the same pixel at (10, 10).
    EXPECT_EQ(GetPixel(dc, 10, 10), kRed);
    SetWindowOrgEx(dc, 0, 0, nullptr);
}

TEST(Brushes, HatchPatternAndSystemColourBrushes) {
    Canvas c(16, 16);
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, kRed);
    SetBkColor(c.Dc(), kBlue);
    HGDIOBJ old = SelectObject(c.Dc(), hatch);
    PatBlt(c.Dc(), 0, 0, 16, 16, PATCOPY);
    EXPECT_EQ(c.At(3, 7), kRed);  // every eighth row
    EXPECT_EQ(c.At(3, 15), kRed);
    EXPECT_EQ(c.At(3, 3), kBlue);  // the rest in the background colour
    SelectObject(c.Dc(), old);
    DeleteObject(hatch);

    // A brush value of COLOR_xxx + 1 paints that system colour.
    RECT r{0, 0, 4, 4};
    // The 1 is added because system colour numbers start at 0, which as a brush handle would mean
    // no brush.
    FillRect(c.Dc(), &r, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(c.At(1, 1), GetSysColor(COLOR_BTNFACE));
    FillRect(c.Dc(), &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    EXPECT_EQ(c.At(1, 1), GetSysColor(COLOR_HIGHLIGHT));

    // Stock objects cannot be deleted; created ones can, once.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    HPEN pen = CreatePen(PS_DASH, 3, kRed);
    LOGPEN lp;
    ASSERT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, kRed);
    EXPECT_TRUE(DeleteObject(pen));
    // The first call ended the handle, so it no longer names an object and the second call fails.
    EXPECT_FALSE(DeleteObject(pen));
}

TEST(UserDrawing, EdgesFrameFocusAndRegions) {
    Canvas c(30, 30);
    RECT r{0, 0, 10, 10};
    // A sunken edge is two pixels thick: shadow outside dark shadow at the top left, highlight
    // outside light at the bottom right. BF_MIDDLE fills what is inside, and BF_ADJUST shrinks r
    // by those two pixels a side, from 0..10 to 2..8.
    DrawEdge(c.Dc(), &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE);
    EXPECT_EQ(c.At(0, 0), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(c.At(9, 9), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(c.At(1, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(c.At(8, 8), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(c.At(5, 5), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 8);

    RECT f{12, 0, 20, 8};
    HBRUSH red = CreateSolidBrush(kRed);
    FrameRect(c.Dc(), &f, red);
    EXPECT_EQ(c.At(12, 0), kRed);
    EXPECT_EQ(c.At(19, 7), kRed);
    // The frame is one pixel wide and drawn inside the rectangle, so (19, 7) is its last corner
    // and the interior keeps the white canvas.
    EXPECT_EQ(c.At(15, 4), kWhite);

    // The focus rectangle is an XOR: drawn twice it is gone.
    RECT focus{0, 12, 10, 20};
    DrawFocusRect(c.Dc(), &focus);
    EXPECT_EQ(c.At(0, 12), kBlack);
    DrawFocusRect(c.Dc(), &focus);
    EXPECT_EQ(c.At(0, 12), kWhite);

    HRGN round = CreateEllipticRgn(10, 10, 30, 30);
    FillRgn(c.Dc(), round, red);
    EXPECT_EQ(c.At(20, 20), kRed);
    EXPECT_EQ(c.At(10, 10), kWhite);
    InvertRgn(c.Dc(), round);
    // Inverting flips each channel, so red (255, 0, 0) becomes (0, 255, 255).
    EXPECT_EQ(c.At(20, 20), RGB(0, 255, 255));
    DeleteObject(round);
    DeleteObject(red);
}

namespace {

// An 8 x 8 cursor: a white 3 x 3 square at (1, 1), one black pixel at (5, 5), the rest
// transparent (AND set, XOR clear).
HCURSOR SquareCursor() {
    // Each row takes two bytes, because 8 pixels are padded to 16 bits, so row y starts at byte y
    // * 2 and the second byte is padding. The AND plane starts all set and the XOR plane all
    // clear, which makes each pixel transparent until it is changed below.
    BYTE andPlane[8 * 2], xorPlane[8 * 2] = {};
    std::fill(std::begin(andPlane), std::end(andPlane), 0xFF);
    for (int y = 1; y <= 3; ++y) {
        // The highest bit is the leftmost pixel, so 0x70 covers columns 1 to 3. AND clear with XOR
        // set gives white.
        andPlane[y * 2] &= static_cast<BYTE>(~0x70);
        xorPlane[y * 2] |= 0x70;
    }
    // 0x04 is column 5. With AND cleared and XOR left clear, the pixel is black.
    andPlane[5 * 2] &= static_cast<BYTE>(~0x04);
    return CreateCursor(0, 0, 0, 8, 8, andPlane, xorPlane);
}

// Added up over the colours a test allows, the counts must equal the number of pixels in the
// canvas; a smaller sum means that some other colour was drawn.
int CountOf(const Canvas& c, COLORREF colour) {
    int n = 0;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) n += c.At(x, y) == colour;
    return n;
}

}  // namespace

TEST(States, IconsAsTheyAreEmbossedOrInOneColour) {
    const HCURSOR cursor = SquareCursor();
    ASSERT_NE(cursor, 0u);
    const COLORREF back = RGB(10, 120, 200);
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW), light = GetSysColor(COLOR_3DHILIGHT);
    HBRUSH red = CreateSolidBrush(kRed);
    const struct {
        const char* name;
        UINT state;
        HBRUSH brush;
        // The last two points lie one pixel right and down of the square's corner (3, 3) and of
        // the dot. The highlight of the disabled state is drawn with that offset and shows there;
        // the other states leave the background.
        COLORREF square, dot, squareShadow, dotShadow;  // at (2, 2), (5, 5), (4, 4), (6, 6)
    } cases[] = {
        {"normal: the cursor's planes", DSS_NORMAL, 0, kWhite, kBlack, back, back},
        {"mono: white and black alike", DSS_MONO, red, kRed, kRed, back, back},
        {"mono without a brush", DSS_MONO, 0, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOWTEXT),
         back, back},
        {"disabled: shadow over highlight", DSS_DISABLED, 0, shadow, shadow, light, light},
    };
    for (const auto& k : cases) {
        Canvas c(10, 10);
        c.clear(back);
        // The cursor handle travels in the data argument, and a size of 0 by 0 means the icon's
        // own 8 x 8.
        ASSERT_TRUE(DrawState(c.Dc(), k.brush, nullptr, cursor, 0, 0, 0, 0, 0, DST_ICON | k.state)) << k.name;
        EXPECT_EQ(c.At(2, 2), k.square) << k.name;
        EXPECT_EQ(c.At(5, 5), k.dot) << k.name;
        EXPECT_EQ(c.At(4, 4), k.squareShadow) << k.name;
        EXPECT_EQ(c.At(6, 6), k.dotShadow) << k.name;
        EXPECT_EQ(c.At(0, 0), back) << k.name << ": transparent stays";
        EXPECT_EQ(c.At(8, 8), back) << k.name << ": nothing beyond the image";
    }
    // A size of its own scales the icon.
    Canvas big(20, 20);
    ASSERT_TRUE(DrawState(big.Dc(), 0, nullptr, cursor, 0, 0, 0, 16, 16, DST_ICON | DSS_MONO));
    const RECT scaled = big.InkBox();
    // At its own size the ink would end at x = 6, after the dot in column 5. Reaching past 8 shows
    // that it was enlarged, and the upper limit that it stayed within the 16 asked for.
    EXPECT_GT(scaled.right, 8);
    EXPECT_LE(scaled.right, 16);
    DeleteObject(red);
    DestroyCursor(cursor);
}

TEST(States, TextWithPrefixesAndInStates) {
    const auto draw = [](Canvas& c, LPCWSTR text, UINT flags, HBRUSH brush = 0) {
        // A length of 0 makes DrawState measure the text up to its terminating zero, and a size of
        // 0 by 0 leaves the extent to it as well. Text starts at (4, 4), which leaves free pixels
        // on each side for the box of ink.
        return DrawState(c.Dc(), brush, nullptr, reinterpret_cast<LPARAM>(text), 0, 4, 4, 0, 0, flags);
    };
    Canvas plain(80, 40), prefixed(80, 40), literal(80, 40);
    ASSERT_TRUE(draw(plain, L"W", DST_TEXT));
    ASSERT_TRUE(draw(prefixed, L"&W", DST_PREFIXTEXT));
    ASSERT_TRUE(draw(literal, L"&W", DST_TEXT));
    const RECT w = plain.InkBox(), p = prefixed.InkBox(), l = literal.InkBox();
    EXPECT_EQ(p.left, w.left) << "the '&' is not drawn";
    EXPECT_GT(p.bottom, w.bottom) << "the W is underlined";
    EXPECT_GT(l.right, w.right) << "without prefixes the '&' is text";

    // A given length cuts the text.
    Canvas cut(80, 40);
    ASSERT_TRUE(DrawState(cut.Dc(), 0, nullptr, reinterpret_cast<LPARAM>(L"WWW"), 1, 4, 4, 0, 0, DST_TEXT));
    // Just the first of the three letters is drawn, so the ink ends where that of the single W
    // does.
    EXPECT_EQ(cut.InkBox().right, w.right);

    // In one colour and embossed, the glyphs' shape and nothing else.
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    Canvas mono(80, 40);
    ASSERT_TRUE(draw(mono, L"W", DST_TEXT | DSS_MONO, green));
    // The two counts fill the canvas completely, so there are no in-between shades at the edges of
    // the glyph.
    EXPECT_EQ(CountOf(mono, RGB(0, 160, 0)) + CountOf(mono, kWhite), 80 * 40);
    const RECT m = mono.InkBox();
    // Compared as lying inside and not as equal, since the plain text may have faint edge pixels
    // that the one-colour form does not. The last condition rules out an empty box.
    EXPECT_TRUE(m.left >= w.left && m.right <= w.right && m.bottom <= w.bottom && m.right > m.left)
        << "inside the text's own ink";
    Canvas disabled(80, 40);
    disabled.clear(GetSysColor(COLOR_3DFACE));
    ASSERT_TRUE(draw(disabled, L"W", DST_TEXT | DSS_DISABLED));
    const RECT d = disabled.InkBox(GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(d.left, m.left);
    // The shadow copy sits where the one-colour text does, so the left edge agrees, while the
    // highlight copy, moved by (1, 1), pushes the right and bottom edges out by one.
    EXPECT_EQ(d.right, m.right + 1) << "the highlight one pixel right";
    EXPECT_EQ(d.bottom, m.bottom + 1) << "and down";
    // The sum works as long as the three system colours differ; if two were equal, their pixels
    // would be counted twice.
    EXPECT_EQ(CountOf(disabled, GetSysColor(COLOR_3DSHADOW)) +
                  CountOf(disabled, GetSysColor(COLOR_3DHILIGHT)) +
                  CountOf(disabled, GetSysColor(COLOR_3DFACE)),
              80 * 40);
    DeleteObject(green);
}

TEST(States, WhatCannotBeDrawnIsRefused) {
    Canvas c(10, 10);
    // Returns TRUE, so the refusal in the first case comes from DrawState itself and not from a
    // callback that failed.
    const DRAWSTATEPROC output = [](HDC, LPARAM, WPARAM, int, int) -> BOOL { return TRUE; };
    const struct {
        const char* name;
        DRAWSTATEPROC proc;
        LPARAM data;
        UINT flags;
    } cases[] = {
        {"an output function", output, 0, DST_COMPLEX},
        {"complex without one", nullptr, 0, DST_COMPLEX},
        {"no text", nullptr, 0, DST_TEXT},
        {"no such icon", nullptr, 0x7FFFFF, DST_ICON},
        {"no such bitmap", nullptr, 0x7FFFFF, DST_BITMAP | DSS_DISABLED},
    };
    for (const auto& k : cases)
        EXPECT_FALSE(DrawState(c.Dc(), 0, k.proc, k.data, 0, 0, 0, 4, 4, k.flags)) << k.name;
    // InkBox gives an all-zero rectangle when no pixel differs from white, so a right edge of 0
    // covers all the refused calls above.
    EXPECT_EQ(c.InkBox().right, 0) << "nothing drawn";
}

namespace {

using Box = std::array<LONG, 4>;  // left, top, right, bottom: printable in a failure

std::vector<Box> Taken(px::win::Surface& surface) {
    // TakeDirty empties the surface's list, so a second call returns nothing until more is added.
    // Only the first count entries of the array are filled.
    const px::win::DirtyRects dirty = surface.TakeDirty();
    std::vector<Box> boxes;
    for (int i = 0; i < dirty.count; ++i) {
        const RECT& r = dirty.rects[size_t(i)];
        boxes.push_back({r.left, r.top, r.right, r.bottom});
    }
    return boxes;
}

}  // namespace

// What a surface hands its display backend to show: parts drawn far apart (the tiles of a video
// wall) stay apart, so that what lies between is not shown again.
TEST(Dirty, PartsFarApartStayApartAndTouchingPartsJoin) {
    struct Case {
        const char* name;
        std::vector<RECT> drawn;
        std::vector<Box> shown;
    };
    const Case cases[] = {
        {"far apart", {{0, 0, 10, 10}, {90, 90, 100, 100}}, {{0, 0, 10, 10}, {90, 90, 100, 100}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 20, 20}}, {{0, 0, 20, 20}}},
        {"touching", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {"inside", {{0, 0, 50, 50}, {10, 10, 20, 20}}, {{0, 0, 50, 50}}},
        {"cut to the surface", {{-5, -5, 10, 10}, {95, 95, 120, 120}}, {{0, 0, 10, 10}, {95, 95, 100, 100}}},
        {"empty or outside", {{5, 5, 5, 9}, {200, 200, 210, 210}}, {}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh surface of 100 x 100, the limit to which the rectangles of the
        // last two cases are cut; nothing carries over from the case before.
        px::win::Surface surface(100, 100);
        for (const RECT& r : c.drawn) surface.AddDirty(r);
        // Boxes are compared in order, so parts that stay apart must also come out in the order in
        // which they were added.
        EXPECT_EQ(Taken(surface), c.shown) << c.name;
        EXPECT_TRUE(Taken(surface).empty()) << c.name << ": taken once";
    }
}

TEST(Dirty, BeyondTheMostPartsTheNearestRectangleGrows) {
    px::win::Surface surface(1000, 100);
    std::vector<Box> expected;
    // Fills each slot with a box 10 wide and 90 away from the next, far enough apart not to join.
    // The surface is 1000 wide, so this works for a kMost of up to 10, and the index 3 below needs
    // at least 4.
    for (LONG i = 0; i < px::win::DirtyRects::kMost; ++i) {
        surface.AddDirty(RECT{i * 100, 0, i * 100 + 10, 10});
        expected.push_back({i * 100, 0, i * 100 + 10, 10});
    }
    // With no slot left, one box has to grow. The fourth ends at 310, two pixels away, so it
    // becomes 300 to 320 and takes in the gap, while the others stay as they were.
    surface.AddDirty(RECT{312, 0, 320, 10});  // nearest to the fourth
    expected[3] = {300, 0, 320, 10};
    EXPECT_EQ(Taken(surface), expected);
}
