// Text: Latin and Chinese faces, sizes, alignment, DrawText layout, background modes, rotated
// fonts and the symbol face, checked on ink bounding boxes.
#include <gtest/gtest.h>

#include <pango/pangocairo.h>

#include <cwchar>
#include <string>
#include <vector>

#include "codepage.h"
#include "gdi_canvas.h"
#include "text_layout.h"
#include "wingdi.h"
#include "winuser.h"

using px::win::test::Canvas;

namespace {

// A negative height asks for the em size, a positive one for the whole cell. The escapement, in
// tenths of a degree, is also used as the orientation, so the glyphs turn with their baseline. The
// caller deletes the font.
HFONT Font(int height, LPCWSTR face, int escapement = 0, int weight = FW_NORMAL) {
    return CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

// rfind with position 0 can match only at the start, so each check asks which family comes first
// in the list. The comma after "DejaVu Sans" keeps "DejaVu Sans Mono" from passing.
TEST(Fonts, FaceNamesMapToInstalledFamilies) {
    EXPECT_EQ(px::win::FontFamiliesFor(L"Tahoma", 0).rfind("DejaVu Sans,", 0), 0u);
    EXPECT_EQ(px::win::FontFamiliesFor(L"Arial", 0).rfind("DejaVu Sans,", 0), 0u);
    EXPECT_EQ(px::win::FontFamiliesFor(L"宋体", 0).rfind("WenQuanYi Micro Hei", 0), 0u);
    EXPECT_EQ(px::win::FontFamiliesFor(L"微软雅黑", 0).rfind("WenQuanYi Micro Hei", 0), 0u);
    EXPECT_EQ(px::win::FontFamiliesFor(L"Courier New", 0).rfind("DejaVu Sans Mono", 0), 0u);
}

namespace {

// The family fontconfig really gives for a font (a missing font would fall back silently).
std::string ResolvedFamily(const LOGFONTW& logfont) {
    // The new context is ours to release, while the default font map belongs to Pango and must not
    // be released.
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    PangoFontDescription* wanted = px::win::CreateFontDescription(logfont);
    PangoFont* loaded = pango_context_load_font(context, wanted);
    // Stays empty when no font loads, so the comparison in the test fails instead of crashing.
    std::string family;
    if (loaded) {
        PangoFontDescription* got = pango_font_describe(loaded);
        // The name belongs to the description, so it is copied into the string before that is
        // freed.
        family = pango_font_description_get_family(got);
        pango_font_description_free(got);
        g_object_unref(loaded);
    }
    pango_font_description_free(wanted);
    g_object_unref(context);
    return family;
}

// Stock fonts come only as handles; this reads back the description that ResolvedFamily needs.
LOGFONTW LogFontOf(HGDIOBJ font) {
    LOGFONTW logfont{};
    GetObject(font, sizeof logfont, &logfont);
    return logfont;
}

}  // namespace

TEST(Fonts, WindowsFaceNamesAndStockFontsResolveToInstalledFonts) {
    struct Case {
        const wchar_t* face;
        const char* family;
    };
    // The lower-case verdana entry also checks that face names match without regard to case.
    const Case cases[] = {
        {L"MS Shell Dlg", "DejaVu Sans"},     {L"MS Sans Serif", "DejaVu Sans"},
        {L"Tahoma", "DejaVu Sans"},           {L"Arial", "DejaVu Sans"},
        {L"verdana", "DejaVu Sans"},          {L"宋体", "WenQuanYi Micro Hei"},
        {L"微软雅黑", "WenQuanYi Micro Hei"}, {L"Courier New", "DejaVu Sans Mono"},
        {L"Times New Roman", "DejaVu Serif"},
    };
    for (const Case& c : cases) {
        LOGFONTW logfont{};
        logfont.lfHeight = -12;
        // lfFaceName holds 32 characters with the terminator, so longer names must not be added to
        // the table.
        std::wcscpy(logfont.lfFaceName, c.face);
        EXPECT_EQ(ResolvedFamily(logfont), c.family) << px::ToUtf8(c.face);
    }
    NONCLIENTMETRICS metrics;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    EXPECT_EQ(ResolvedFamily(metrics.lfMenuFont), "DejaVu Sans");
    EXPECT_EQ(ResolvedFamily(LogFontOf(GetStockObject(DEFAULT_GUI_FONT))), "DejaVu Sans");
    EXPECT_EQ(ResolvedFamily(LogFontOf(GetStockObject(SYSTEM_FONT))), "DejaVu Sans");
}

TEST(Fonts, HeightsFollowLogfontRules) {
    Canvas c(10, 10);
    struct Case {
        // The accepted range of tmHeight in pixels. Height -20 sets the em, so the cell comes out
        // taller, 21 to 26; height 20 sets the cell itself, give or take one pixel.
        int height;
        int minCell, maxCell;
    } cases[] = {{-20, 21, 26}, {20, 19, 21}, {-11, 11, 15}};
    for (const Case& k : cases) {
        HFONT f = Font(k.height, L"Arial");
        HGDIOBJ old = SelectObject(c.Dc(), f);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(c.Dc(), &tm));
        EXPECT_GE(tm.tmHeight, k.minCell) << k.height;
        EXPECT_LE(tm.tmHeight, k.maxCell) << k.height;
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        SIZE sz;
        ASSERT_TRUE(GetTextExtentPoint32(c.Dc(), L"Hello", 5, &sz));
        // Measured text is exactly one cell high, whatever letters it holds.
        EXPECT_EQ(sz.cy, tm.tmHeight);
        EXPECT_GT(sz.cx, 2 * tm.tmAveCharWidth);
        // A font must not be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(c.Dc(), old);
        DeleteObject(f);
    }
}

// GetTextExtentExPoint gives, in one call, the width of every prefix and the number of characters
// that fit into a limit. Both are checked against GetTextExtentPoint32, which measures one prefix
// at a time.
TEST(Fonts, AllExtentsOfATextFromOneLayout) {
    Canvas c(10, 10);
    HFONT f = Font(-13, L"Tahoma");
    HGDIOBJ old = SelectObject(c.Dc(), f);
    const std::wstring text = L"Wide 中文 text";
    // Filled with -1 so that an entry the call fails to write shows up in the comparisons below.
    std::vector<int> extents(text.size(), -1);
    SIZE whole{}, prefix{};
    int fit = -1;
    ASSERT_TRUE(GetTextExtentExPoint(c.Dc(), text.c_str(), static_cast<int>(text.size()), 40, &fit,
                                     extents.data(), &whole));
    GetTextExtentPoint32(c.Dc(), text.c_str(), static_cast<int>(text.size()), &prefix);
    EXPECT_EQ(whole.cx, prefix.cx);
    EXPECT_EQ(whole.cy, prefix.cy);
    EXPECT_EQ(extents.back(), whole.cx);
    // Each extent is that of the text's start alone, give or take the kerning across the cut.
    for (size_t k = 1; k <= text.size(); ++k) {
        GetTextExtentPoint32(c.Dc(), text.c_str(), static_cast<int>(k), &prefix);
        EXPECT_NEAR(extents[k - 1], prefix.cx, 1) << k;
        // Widths may stay equal but never shrink as the prefix grows.
        if (k > 1) {
            EXPECT_GE(extents[k - 1], extents[k - 2]) << k;
        }
    }
    // This has to hold before the next lines, which index with fit - 1 and fit. The 12 characters
    // are far wider than 40 pixels, so fit also stays below the size of the array.
    ASSERT_GT(fit, 0);
    EXPECT_LE(extents[static_cast<size_t>(fit) - 1], 40);
    EXPECT_GT(extents[static_cast<size_t>(fit)], 40);
    // Empty text succeeds with a null extents array and resets the earlier count to 0.
    EXPECT_TRUE(GetTextExtentExPoint(c.Dc(), L"", 0, 10, &fit, nullptr, &whole));
    EXPECT_EQ(fit, 0);
    EXPECT_EQ(whole.cx, 0);
    SelectObject(c.Dc(), old);
    DeleteObject(f);
}

// Positions are checked with a few pixels of slack, because side bearings and antialiasing move
// the ink slightly within the cell.
TEST(TextOut, LatinAndChineseInkWhereExpected) {
    Canvas c(200, 60);
    HFONT f = Font(-20, L"Arial");
    HGDIOBJ old = SelectObject(c.Dc(), f);
    SetBkMode(c.Dc(), TRANSPARENT);
    SetTextColor(c.Dc(), RGB(0, 0, 0));
    SIZE sz;
    GetTextExtentPoint32(c.Dc(), L"Camera", 6, &sz);
    TextOut(c.Dc(), 10, 5, L"Camera", 6);
    RECT ink = c.InkBox();
    // The point given to TextOut is the cell's top-left corner, so the ink may start a little
    // after x = 10 but not before it.
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.left, 13);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + sz.cy);
    EXPECT_NEAR(Width(ink), sz.cx, 4);

    // Chinese text: the CJK face draws both characters, each about one em wide.
    c.clear(RGB(255, 255, 255));
    HFONT cjk = Font(-20, L"宋体");
    // The font returned here is f and can be ignored: old still holds the DC's first font, and
    // restoring that frees both fonts for deletion.
    SelectObject(c.Dc(), cjk);
    GetTextExtentPoint32(c.Dc(), L"连接中", 3, &sz);
    // Three characters of a 20-pixel em make 60 pixels.
    EXPECT_NEAR(sz.cx, 60, 6);
    TextOut(c.Dc(), 10, 30, L"连接中", 3);
    ink = c.InkBox();
    EXPECT_GE(ink.top, 30);
    EXPECT_NEAR(Width(ink), 60, 8);
    EXPECT_GT(Height(ink), 12);
    SelectObject(c.Dc(), old);
    DeleteObject(f);
    DeleteObject(cjk);
}

TEST(TextOut, AlignmentBackgroundAndRotation) {
    Canvas c(120, 120);
    HFONT f = Font(-16, L"Tahoma");
    HGDIOBJ old = SelectObject(c.Dc(), f);
    SIZE sz;
    GetTextExtentPoint32(c.Dc(), L"REC", 3, &sz);

    // Opaque background fills the text cell with the background colour.
    SetBkColor(c.Dc(), RGB(0, 0, 255));
    SetBkMode(c.Dc(), OPAQUE);
    TextOut(c.Dc(), 0, 0, L"REC", 3);
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));
    // The cell spans columns 0 to cx - 1 and rows 0 to cy - 1, so this is its last pixel; the next
    // check lies just outside.
    EXPECT_EQ(c.At(sz.cx - 1, sz.cy - 1), RGB(0, 0, 255));
    EXPECT_EQ(c.At(sz.cx + 1, 1), RGB(255, 255, 255));

    // Right and bottom alignment put the text's box to the left of and above the point.
    c.clear(RGB(255, 255, 255));
    SetTextAlign(c.Dc(), TA_RIGHT | TA_BOTTOM);
    TextOut(c.Dc(), 100, 100, L"REC", 3);
    RECT ink = c.InkBox();
    EXPECT_LE(ink.right, 101);
    EXPECT_GE(ink.right, 96);
    // The background is still opaque blue, so the cell is filled down to row 99 and the exclusive
    // bottom is exactly 100, although these letters have no descenders.
    EXPECT_EQ(ink.bottom, 100);
    // The alignment stays with the DC, and would otherwise shift the rotated text below.
    SetTextAlign(c.Dc(), TA_LEFT | TA_TOP);

    // Escapement -900 runs the text top to bottom: taller than wide, starting at the point,
    // extending to the left of it (the glyphs' tops face right).
    c.clear(RGB(255, 255, 255));
    SetBkMode(c.Dc(), TRANSPARENT);
    // -900 tenths are 90 degrees clockwise.
    HFONT vertical = Font(-16, L"Tahoma", -900);
    SelectObject(c.Dc(), vertical);
    TextOut(c.Dc(), 60, 10, L"Vertical", 8);
    ink = c.InkBox();
    EXPECT_GT(Height(ink), 2 * Width(ink));
    EXPECT_GE(ink.top, 9);
    EXPECT_LE(ink.right, 61);
    SelectObject(c.Dc(), old);
    DeleteObject(f);
    DeleteObject(vertical);
}

TEST(DrawText, CentringCalcRectWrappingClippingAndPrefixes) {
    Canvas c(200, 100);
    HFONT f = Font(-14, L"Arial");
    HGDIOBJ old = SelectObject(c.Dc(), f);
    SetBkMode(c.Dc(), TRANSPARENT);
    TEXTMETRIC tm;
    GetTextMetrics(c.Dc(), &tm);

    RECT r{0, 0, 200, 100};
    // A length of -1 means the text is null-terminated. DT_VCENTER takes effect only together with
    // DT_SINGLELINE.
    DrawText(c.Dc(), L"Centre", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT ink = c.InkBox();
    EXPECT_NEAR((ink.left + ink.right) / 2, 100, 3);
    EXPECT_NEAR((ink.top + ink.bottom) / 2, 50, 4);

    // DT_CALCRECT measures without drawing; word breaking makes several lines.
    c.clear(RGB(255, 255, 255));
    // The width of 60 is the limit for wrapping; the bottom starts at 0 and is moved down to the
    // height of the wrapped lines, which is also the return value.
    RECT calc{0, 0, 60, 0};
    int h = DrawText(c.Dc(), L"one two three four five", -1, &calc, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(h, 3 * tm.tmHeight);
    EXPECT_EQ(calc.bottom, h);
    EXPECT_LE(calc.right, 60);
    EXPECT_EQ(c.InkBox().right, 0);  // nothing drawn
    // For a single line the width is an output too, so the rectangle may start empty.
    RECT single{0, 0, 0, 0};
    DrawText(c.Dc(), L"one two three", -1, &single, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(single.bottom, tm.tmHeight);
    // Even this shorter text is wider than 60, which confirms that the text above had to wrap.
    EXPECT_GT(single.right, 60);

    // Without DT_NOCLIP the text is cut at the rectangle.
    RECT narrow{10, 10, 40, 40};
    // No clear is needed before this, as the two measuring calls left the canvas blank.
    DrawText(c.Dc(), L"A rather long caption", -1, &narrow, DT_LEFT | DT_SINGLELINE);
    ink = c.InkBox();
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 40);

    // '&' underlines the next letter and is not shown; DT_NOPREFIX shows it.
    SIZE file, amp;
    GetTextExtentPoint32(c.Dc(), L"File", 4, &file);
    // GetTextExtentPoint32 gives '&' no special meaning, so this width includes the ampersand.
    GetTextExtentPoint32(c.Dc(), L"&File", 5, &amp);
    c.clear(RGB(255, 255, 255));
    RECT line{0, 0, 200, 30};
    DrawText(c.Dc(), L"&File", -1, &line, DT_SINGLELINE);
    RECT withPrefix = c.InkBox();
    c.clear(RGB(255, 255, 255));
    DrawText(c.Dc(), L"&File", -1, &line, DT_SINGLELINE | DT_NOPREFIX);
    RECT literal = c.InkBox();
    // The prefixed text is as wide as plain "File", and the literal one as wide as all five
    // characters.
    EXPECT_NEAR(Width(withPrefix), file.cx, 3);
    EXPECT_NEAR(Width(literal), amp.cx, 3);
    EXPECT_GT(withPrefix.bottom, literal.bottom);  // the underline sits below the glyphs
    SelectObject(c.Dc(), old);
    DeleteObject(f);
}

// The symbol face is drawn by the layer itself: each character a square cell as tall as the
// font's em, glyphs scaled to it.
TEST(SymbolFace, GlyphsFillTheirCellsAtTheFontsSize) {
    // One glyph at one size. The ink box must match exactly, with right and bottom exclusive, and
    // the sample points pin down the shape inside it.
    struct Case {
        const char* name;
        wchar_t symbol;
        int cell;
        // A right edge of 0 means that nothing may be drawn.
        RECT ink;  // within the cell
        // Pixels, also relative to the cell, that must be pure black or pure white; a grey
        // antialiased pixel fails either check.
        std::vector<POINT> inked, blank;
    };
    // For the first entry the box {2, 2, 8, 7} covers columns 2 to 7 and rows 2 to 6. Drawn at
    // (10, 5), its edges on the canvas are 12, 7, 18 and 12.
    const Case cases[] = {
        {"close", L'r', 10, {2, 2, 8, 7}, {{2, 2}, {7, 2}, {4, 4}, {5, 4}, {2, 6}, {7, 6}}, {{4, 2}, {2, 4}}},
        {"close, large", L'r', 20, {4, 5, 16, 15}, {{4, 5}, {6, 5}, {15, 5}, {9, 9}}, {{7, 5}, {9, 6}}},
        {"minimise", L'0', 10, {2, 6, 6, 8}, {{2, 7}, {5, 6}}, {}},
        {"maximise", L'1', 10, {2, 2, 8, 8}, {{4, 3}, {2, 7}, {7, 7}}, {{4, 4}, {5, 6}}},
        {"restore", L'2', 10, {2, 2, 8, 8}, {{4, 2}, {7, 5}, {2, 4}, {5, 7}}, {{2, 2}, {7, 7}, {3, 6}}},
        {"left", L'3', 10, {3, 2, 6, 7}, {{3, 4}, {5, 2}, {5, 6}}, {{3, 2}, {4, 2}}},
        {"right", L'4', 10, {3, 2, 6, 7}, {{5, 4}, {3, 2}, {3, 6}}, {{5, 2}, {4, 2}}},
        {"up", L'5', 10, {2, 3, 7, 6}, {{4, 3}, {2, 5}, {6, 5}}, {{2, 3}, {2, 4}}},
        {"down", L'6', 10, {2, 3, 7, 6}, {{4, 5}, {2, 3}, {6, 3}}, {{2, 5}, {2, 4}}},
        {"check", L'a', 10, {2, 2, 8, 8}, {{3, 6}, {3, 7}, {7, 2}, {2, 5}}, {{3, 5}, {7, 4}, {2, 2}}},
        {"check, large",
         L'a',
         13,
         {2, 2, 11, 11},
         {{2, 6}, {2, 8}, {4, 10}, {10, 2}, {10, 4}},
         {{2, 5}, {2, 9}, {10, 5}, {4, 7}}},
        {"check in a check box",
         L'a',
         9,
         {1, 1, 8, 7},
         {{1, 3}, {1, 4}, {3, 5}, {3, 6}, {7, 1}, {7, 2}},
         {{1, 5}, {3, 4}, {7, 3}}},
        {"minimise, large", L'0', 16, {3, 11, 9, 13}, {{3, 11}, {8, 12}}, {{9, 12}, {3, 10}}},
        {"maximise, large", L'1', 16, {3, 3, 13, 13}, {{5, 4}, {3, 12}, {12, 8}}, {{5, 5}, {8, 8}}},
        {"restore, large",
         L'2',
         16,
         {3, 3, 13, 13},
         {{12, 4}, {12, 9}, {3, 8}, {9, 12}},
         {{3, 3}, {12, 12}, {5, 10}}},
        // The controls' arrows: 7 pixels at the base, 4 along.
        {"left, large", L'3', 14, {5, 3, 9, 10}, {{5, 6}, {8, 3}, {8, 9}}, {{5, 5}, {7, 3}}},
        {"right, large", L'4', 14, {5, 3, 9, 10}, {{8, 6}, {5, 3}, {5, 9}}, {{8, 5}, {6, 3}}},
        {"up, large", L'5', 14, {3, 5, 10, 9}, {{6, 5}, {3, 8}, {9, 8}}, {{5, 5}, {3, 7}}},
        {"down, large", L'6', 14, {3, 5, 10, 9}, {{3, 5}, {9, 5}, {6, 8}}, {{3, 6}, {6, 9}, {5, 8}}},
        // Round marks: the pixels whose centres lie inside the circle.
        {"bullet", L'h', 13, {3, 3, 9, 9}, {{4, 3}, {7, 3}, {3, 5}, {8, 6}}, {{3, 3}, {8, 3}, {8, 8}}},
        {"bullet, small", L'h', 8, {2, 2, 6, 6}, {{3, 2}, {2, 3}, {5, 4}}, {{2, 2}, {5, 5}}},
        {"radio dot", L'i', 12, {4, 4, 8, 8}, {{5, 4}, {4, 5}, {7, 6}, {6, 7}}, {{4, 4}, {7, 7}}},
        {"radio dot, large", L'i', 18, {6, 6, 12, 12}, {{7, 6}, {6, 7}, {11, 8}}, {{6, 6}, {11, 6}}},
        {"radio outline",
         L'j',
         12,
         {0, 0, 12, 12},
         {{4, 0}, {7, 0}, {2, 1}, {3, 1}, {0, 5}, {11, 6}},
         {{3, 0}, {4, 1}, {6, 6}, {1, 1}}},
        {"radio outline, large",
         L'j',
         20,
         {0, 0, 20, 20},
         {{7, 0}, {12, 0}, {0, 9}, {19, 10}},
         {{10, 10}, {6, 0}, {1, 9}}},
        {"radio face",
         L'n',
         12,
         {0, 0, 12, 12},
         {{4, 0}, {7, 0}, {0, 5}, {11, 6}, {6, 6}},
         {{3, 0}, {8, 0}, {0, 3}, {11, 11}}},
        {"radio face, large",
         L'n',
         20,
         {0, 0, 20, 20},
         {{7, 0}, {12, 0}, {0, 9}, {19, 10}, {10, 10}},
         {{6, 0}, {13, 0}, {0, 0}, {19, 19}}},
        {"a letter the face lacks", L'z', 10, {0, 0, 0, 0}, {}, {}},
    };
    Canvas canvas(60, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The canvas is shared by the cases, so the previous glyph must be wiped before the ink is
        // measured.
        canvas.clear(RGB(255, 255, 255));
        // The negative height makes the em, and with it the cell, exactly c.cell pixels.
        HFONT symbols = Font(-c.cell, L"Marlett");
        HGDIOBJ old = SelectObject(canvas.Dc(), symbols);
        SetBkMode(canvas.Dc(), TRANSPARENT);
        SetTextColor(canvas.Dc(), RGB(0, 0, 0));
        // Keeping the cell away from the canvas edges lets ink that strays left of it or above it
        // show up in the box.
        constexpr int kX = 10, kY = 5;
        // Passing the address of a single character works because the count is given and no
        // terminator is read.
        ASSERT_TRUE(TextOut(canvas.Dc(), kX, kY, &c.symbol, 1));
        const RECT ink = canvas.InkBox();
        if (c.ink.right == 0) {
            EXPECT_EQ(ink.right, 0);
        } else {
            EXPECT_EQ(ink.left, kX + c.ink.left);
            EXPECT_EQ(ink.top, kY + c.ink.top);
            EXPECT_EQ(ink.right, kX + c.ink.right);
            EXPECT_EQ(ink.bottom, kY + c.ink.bottom);
        }
        for (POINT p : c.inked) EXPECT_EQ(canvas.At(kX + p.x, kY + p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
        for (POINT p : c.blank)
            EXPECT_EQ(canvas.At(kX + p.x, kY + p.y), RGB(255, 255, 255)) << p.x << "," << p.y;

        // Every character takes one square cell.
        SIZE extent{};
        // The last letter has no glyph but still advances by a cell: at size 10 the three take 30
        // pixels.
        ASSERT_TRUE(GetTextExtentPoint32(canvas.Dc(), L"r0z", 3, &extent));
        EXPECT_EQ(extent.cx, 3 * c.cell);
        EXPECT_EQ(extent.cy, c.cell);
        SelectObject(canvas.Dc(), old);
        DeleteObject(symbols);
    }
}

TEST(SymbolFace, DrawTextPlacesCellsLikeText) {
    Canvas canvas(40, 30);
    HFONT symbols = Font(-10, L"marlett");  // face names compare without case
    HGDIOBJ old = SelectObject(canvas.Dc(), symbols);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(canvas.Dc(), &tm));
    EXPECT_EQ(tm.tmHeight, 10);
    EXPECT_EQ(tm.tmAveCharWidth, 10);

    // Centred in a 30 x 20 box, the two cells sit at (5, 5) and (15, 5).
    RECT box{0, 0, 30, 20};
    // Two 10-pixel cells are 20 wide and 10 high, which leaves (30 - 20) / 2 = 5 at the left and
    // (20 - 10) / 2 = 5 at the top.
    DrawText(canvas.Dc(), L"1r", 2, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const RECT ink = canvas.InkBox();
    // The first glyph's ink starts at 2 within the cell at x = 5, and the second's ends at 8
    // within the cell at x = 15, giving 7 and 23. These are the offsets from the size 10 entries
    // of the table above.
    EXPECT_EQ(ink.left, 5 + 2);
    EXPECT_EQ(ink.top, 5 + 2);
    EXPECT_EQ(ink.right, 15 + 8);
    RECT measured{0, 0, 0, 0};
    // The return value is the height of one cell, and the measured width is that of two.
    EXPECT_EQ(DrawText(canvas.Dc(), L"1r", 2, &measured, DT_CALCRECT | DT_SINGLELINE), 10);
    EXPECT_EQ(measured.right, 20);

    // Opaque backgrounds cover the whole cell, as with text.
    canvas.clear(RGB(255, 255, 255));
    SetBkMode(canvas.Dc(), OPAQUE);
    SetBkColor(canvas.Dc(), RGB(0, 0, 255));
    TextOut(canvas.Dc(), 0, 0, L"r", 1);
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(9, 9), RGB(0, 0, 255));
    // The glyph is drawn over the filled cell, in the DC's default text colour, black.
    EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 0));
    // Column 10 is the first one past the cell, so the fill must not reach it.
    EXPECT_EQ(canvas.At(10, 0), RGB(255, 255, 255));
    SelectObject(canvas.Dc(), old);
    DeleteObject(symbols);
}
