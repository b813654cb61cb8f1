// GDI primitives, raster operations, clipping and DC state, checked on pixels.
#include <gtest/gtest.h>

#include "gdi_canvas.h"
#include "wingdi.h"

using px::win::test::Canvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

void fill(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

}  // namespace

TEST(Shapes, RectangleLineAndEllipseFollowGdiGeometry) {
    Canvas c(40, 40);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kBlue);
    HGDIOBJ oldPen = SelectObject(c.dc(), pen);
    HGDIOBJ oldBrush = SelectObject(c.dc(), brush);
    Rectangle(c.dc(), 2, 2, 12, 12);
    // Outline on the outermost pixels of [2, 12), interior filled, right/bottom exclusive.
    EXPECT_EQ(c.at(2, 2), kRed);
    EXPECT_EQ(c.at(11, 11), kRed);
    EXPECT_EQ(c.at(12, 12), kWhite);
    EXPECT_EQ(c.at(6, 6), kBlue);

    // Lines leave out their last point.
    MoveToEx(c.dc(), 20, 1, nullptr);
    LineTo(c.dc(), 30, 1);
    EXPECT_EQ(c.at(20, 1), kRed);
    EXPECT_EQ(c.at(29, 1), kRed);
    EXPECT_EQ(c.at(30, 1), kWhite);
    POINT pos;
    GetCurrentPositionEx(c.dc(), &pos);
    EXPECT_EQ(pos.x, 30);

    // A null pen shrinks the filled rectangle by one pixel on the right and bottom.
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Rectangle(c.dc(), 20, 20, 25, 25);
    EXPECT_EQ(c.at(23, 23), kBlue);
    EXPECT_EQ(c.at(24, 24), kWhite);

    SelectObject(c.dc(), pen);
    Ellipse(c.dc(), 2, 20, 18, 36);
    EXPECT_EQ(c.at(10, 28), kBlue);   // centre filled
    EXPECT_EQ(c.at(2, 20), kWhite);   // corner outside
    EXPECT_EQ(c.at(10, 20), kRed);    // top of the outline
    EXPECT_EQ(c.at(10, 36), kWhite);  // below the box
    SelectObject(c.dc(), oldPen);
    SelectObject(c.dc(), oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(Blits, RasterOperationsCombinePatternSourceAndDestination) {
    const COLORREF src = RGB(0xF0, 0x0F, 0x33), dst = RGB(0xAA, 0x55, 0x0F), pat = RGB(0x0C, 0xC0, 0xFF);
    struct Case {
        const char* name;
        DWORD rop;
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
    HGDIOBJ old = SelectObject(target.dc(), brush);
    for (const Case& k : cases) {
        target.clear(dst);
        ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 4, 4, source.dc(), 0, 0, k.rop)) << k.name;
        EXPECT_EQ(target.at(1, 1), k.expected) << k.name;
    }
    SelectObject(target.dc(), old);
    DeleteObject(brush);
}

TEST(Blits, HalftonePatInvertTwiceRestores) {
    // The sizing tracker: an 8 x 8 checkerboard pattern brush XORed on and off.
    WORD bits[8];
    for (int i = 0; i < 8; ++i) bits[i] = static_cast<WORD>((i % 2) ? 0x5555 : 0xAAAA);
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH halftone = CreatePatternBrush(pattern);
    DeleteObject(pattern);  // the brush keeps its own copy
    Canvas c(16, 16);
    fill(c.dc(), RECT{0, 0, 16, 16}, RGB(10, 200, 30));
    HGDIOBJ old = SelectObject(c.dc(), halftone);
    PatBlt(c.dc(), 2, 2, 10, 10, PATINVERT);
    // White pattern bits (the DC's background colour) invert, black ones leave the pixel.
    EXPECT_NE(c.at(3, 3), c.at(4, 3));
    EXPECT_EQ(c.at(0, 0), RGB(10, 200, 30));
    PatBlt(c.dc(), 2, 2, 10, 10, PATINVERT);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(c.at(x, y), RGB(10, 200, 30)) << x << "," << y;
    SelectObject(c.dc(), old);
    DeleteObject(halftone);
}

TEST(Blits, MonochromeAndColourConvertThroughDcColours) {
    // Monochrome to colour: black takes the text colour, white the background colour.
    const BYTE bits[4] = {0x80, 0, 0, 0};  // 2 x 2, rows of 16 bits: top-left white, rest black
    HBITMAP mono = CreateBitmap(2, 2, 1, 1, bits);
    HDC monoDc = CreateCompatibleDC(0);
    HGDIOBJ oldMono = SelectObject(monoDc, mono);
    Canvas c(4, 4);
    SetTextColor(c.dc(), kRed);
    SetBkColor(c.dc(), kBlue);
    BitBlt(c.dc(), 0, 0, 2, 2, monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(c.at(0, 0), kBlue);
    EXPECT_EQ(c.at(1, 1), kRed);

    // Colour to monochrome: pixels of the source's background colour become white (a mask).
    c.clear(kRed);
    fill(c.dc(), RECT{0, 0, 1, 1}, kBlue);
    SetBkColor(c.dc(), kBlue);
    BitBlt(monoDc, 0, 0, 2, 2, c.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(monoDc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(monoDc, 1, 0), kBlack);

    // A fresh memory DC holds a monochrome bitmap, so bitmaps made compatible with it are too.
    HBITMAP compatible = CreateCompatibleBitmap(monoDc, 3, 3);
    BITMAP bm;
    GetObject(compatible, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HBITMAP colour = CreateCompatibleBitmap(c.dc(), 3, 3);
    GetObject(colour, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    SelectObject(monoDc, oldMono);
    DeleteDC(monoDc);
    for (HGDIOBJ h : {mono, compatible, colour}) DeleteObject(h);
}

TEST(Blits, StretchTransparentAndAlpha) {
    Canvas src(2, 2), dst(8, 8);
    fill(src.dc(), RECT{0, 0, 1, 2}, kRed);
    fill(src.dc(), RECT{1, 0, 2, 2}, kBlue);
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 8, 8, src.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dst.at(3, 5), kRed);
    EXPECT_EQ(dst.at(4, 5), kBlue);

    dst.clear(kWhite);
    ASSERT_TRUE(TransparentBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 2, 2, kBlue));
    EXPECT_EQ(dst.at(0, 0), kRed);
    EXPECT_EQ(dst.at(3, 3), kWhite);  // the blue key colour is not copied

    dst.clear(kWhite);
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, 2, 2, half));
    COLORREF mixed = dst.at(0, 0);
    EXPECT_NEAR(GetRValue(mixed), 255, 1);
    EXPECT_NEAR(GetGValue(mixed), 127, 2);
}

TEST(Clipping, ClipRegionsOriginsAndSavedStates) {
    Canvas c(50, 50);
    HDC dc = c.dc();
    int saved = SaveDC(dc);
    EXPECT_EQ(IntersectClipRect(dc, 10, 10, 30, 30), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(dc, 15, 15, 20, 20), COMPLEXREGION);
    fill(dc, RECT{0, 0, 50, 50}, kRed);
    EXPECT_EQ(c.at(9, 9), kWhite);
    EXPECT_EQ(c.at(10, 10), kRed);
    EXPECT_EQ(c.at(17, 17), kWhite);
    EXPECT_EQ(c.at(29, 29), kRed);
    EXPECT_EQ(c.at(30, 30), kWhite);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 30);
    RestoreDC(dc, saved);
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 50);

    // Clip regions are in device units: a moved viewport does not move them.
    c.clear(kWhite);
    HRGN round = CreateEllipticRgn(0, 0, 20, 20);
    SelectClipRgn(dc, round);
    DeleteObject(round);  // the DC keeps a copy
    SetViewportOrgEx(dc, 5, 5, nullptr);
    fill(dc, RECT{-5, -5, 45, 45}, kBlue);
    EXPECT_EQ(c.at(10, 10), kBlue);
    EXPECT_EQ(c.at(0, 0), kWhite);
    EXPECT_EQ(c.at(25, 25), kWhite);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, 0);
    EXPECT_TRUE(PtVisible(dc, 49, 49));

    // Window origin shifts logical coordinates the other way.
    c.clear(kWhite);
    SetWindowOrgEx(dc, 10, 10, nullptr);
    SetPixel(dc, 10, 10, kRed);
    EXPECT_EQ(c.at(0, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 10, 10), kRed);
    SetWindowOrgEx(dc, 0, 0, nullptr);
}

TEST(Brushes, HatchPatternAndSystemColourBrushes) {
    Canvas c(16, 16);
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, kRed);
    SetBkColor(c.dc(), kBlue);
    HGDIOBJ old = SelectObject(c.dc(), hatch);
    PatBlt(c.dc(), 0, 0, 16, 16, PATCOPY);
    EXPECT_EQ(c.at(3, 7), kRed);  // every eighth row
    EXPECT_EQ(c.at(3, 15), kRed);
    EXPECT_EQ(c.at(3, 3), kBlue);  // the rest in the background colour
    SelectObject(c.dc(), old);
    DeleteObject(hatch);

    // A brush value of COLOR_xxx + 1 paints that system colour.
    RECT r{0, 0, 4, 4};
    FillRect(c.dc(), &r, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(c.at(1, 1), GetSysColor(COLOR_BTNFACE));
    FillRect(c.dc(), &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    EXPECT_EQ(c.at(1, 1), GetSysColor(COLOR_HIGHLIGHT));

    // Stock objects cannot be deleted; created ones can, once.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    HPEN pen = CreatePen(PS_DASH, 3, kRed);
    LOGPEN lp;
    ASSERT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, kRed);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
}

TEST(UserDrawing, EdgesFrameFocusAndRegions) {
    Canvas c(30, 30);
    RECT r{0, 0, 10, 10};
    DrawEdge(c.dc(), &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE);
    EXPECT_EQ(c.at(0, 0), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(c.at(9, 9), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(c.at(1, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(c.at(8, 8), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(c.at(5, 5), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 8);

    RECT f{12, 0, 20, 8};
    HBRUSH red = CreateSolidBrush(kRed);
    FrameRect(c.dc(), &f, red);
    EXPECT_EQ(c.at(12, 0), kRed);
    EXPECT_EQ(c.at(19, 7), kRed);
    EXPECT_EQ(c.at(15, 4), kWhite);

    // The focus rectangle is an XOR: drawn twice it is gone.
    RECT focus{0, 12, 10, 20};
    DrawFocusRect(c.dc(), &focus);
    EXPECT_EQ(c.at(0, 12), kBlack);
    DrawFocusRect(c.dc(), &focus);
    EXPECT_EQ(c.at(0, 12), kWhite);

    HRGN round = CreateEllipticRgn(10, 10, 30, 30);
    FillRgn(c.dc(), round, red);
    EXPECT_EQ(c.at(20, 20), kRed);
    EXPECT_EQ(c.at(10, 10), kWhite);
    InvertRgn(c.dc(), round);
    EXPECT_EQ(c.at(20, 20), RGB(0, 255, 255));
    DeleteObject(round);
    DeleteObject(red);
}
