// The drawing layer's blends of the (fixed) system colours, its glyphs, the menu check mark,
// and gradients read back pixel by pixel from the bitmap they were rendered into.
#include "gui_draw_layer.h"

#include <gtest/gtest.h>

#include <functional>

#include "gradient.h"
#include "px_mfc_testing/framework_test.h"

namespace {

using px::mfc::test::FrameworkTest;

// A 32-bit memory bitmap to draw into and read back.
class Canvas {
public:
    Canvas(int width, int height) {
        CClientDC screen(nullptr);
        dc_.CreateCompatibleDC(&screen);
        // Made compatible with the screen, since a new memory DC holds a one-pixel monochrome
        // bitmap, and a bitmap compatible with that would lose the colours.
        bitmap_.CreateCompatibleBitmap(&screen, width, height);
        previous_ = dc_.SelectObject(bitmap_.GetSafeHandle());
        dc_.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    }
    // GDI does not delete a bitmap that is still selected into a DC, and bitmap_ is destroyed
    // before dc_, so the old bitmap goes back first.
    ~Canvas() { dc_.SelectObject(previous_); }
    CDC* Dc() { return &dc_; }
    COLORREF At(int x, int y) const { return dc_.GetPixel(x, y); }

private:
    CDC dc_;
    CBitmap bitmap_;
    HGDIOBJ previous_ = 0;
};

class GuiDrawLayerTest : public FrameworkTest {
protected:
    void TearDown() override {
        // Creating a GuiDrawLayer changes this global, so it is reset for the tests that follow.
        g_nGuiStyle = kGuiStyleClassic;
        FrameworkTest::TearDown();
    }
};

// Highlight + 10 adds 10 to each channel, (10, 36, 106) to (20, 46, 116), and the expected soft
// blend is the strong one with 16 more in each channel. The two theme colours do not depend on the
// style: each value tried gives the same result.
TEST_F(GuiDrawLayerTest, BlendsOfTheSystemColours) {
    // Button face (212, 208, 200), highlight (10, 36, 106), shadow (128, 128, 128).
    const struct {
        const char* name;
        COLORREF (*blend)();
        COLORREF expected;
    } cases[] = {
        {"face blend", &GuiDrawLayer::GetFaceBlend, RGB(220, 217, 211)},
        {"light face", &GuiDrawLayer::GetLightFaceColor, RGB(238, 235, 229)},
        {"highlight + 10", &GuiDrawLayer::GetHighlightPlus10, RGB(20, 46, 116)},
        {"strong", &GuiDrawLayer::GetHighlightBlendStrong, RGB(183, 190, 207)},
        {"light", &GuiDrawLayer::GetHighlightBlendLight, RGB(130, 133, 142)},
        {"soft", &GuiDrawLayer::GetHighlightBlendSoft, RGB(199, 206, 223)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.blend(), c.expected);
    }
    for (int style : {0, kGuiStyleClassic, kGuiStyleBlended, kGuiStyleTheme}) {
        SCOPED_TRACE(style);
        EXPECT_EQ(GuiDrawLayer::GetThemeBackColor(style), RGB(231, 231, 250));
        // The screen's nearest colour to (20, 46, 116) is itself, not (188, 190, 201).
        EXPECT_EQ(GuiDrawLayer::GetThemeShadowColor(style), RGB(128, 128, 128));
    }
}

TEST_F(GuiDrawLayerTest, ALayerLoadsItsGlyphsAndSwitchesToTheBlendedLook) {
    EXPECT_EQ(g_nGuiStyle, kGuiStyleClassic);
    GuiDrawLayer layer;
    // Constructing the layer is enough to change the global style; nothing has been called on it
    // yet.
    EXPECT_EQ(g_nGuiStyle, kGuiStyleBlended);
    EXPECT_EQ(layer.m_imgGlyphs.GetImageCount(), 3);
    EXPECT_EQ(layer.m_nBitmapWidth, 27);
    EXPECT_EQ(layer.m_nBitmapHeight, 21);
    EXPECT_EQ(layer.m_nThumbWidth, 16);
}

TEST_F(GuiDrawLayerTest, TheCheckMarkIsDrawnTransparentFiveToTheRight) {
    Canvas canvas(40, 20);
    canvas.Dc()->SetBkColor(RGB(255, 0, 0));
    canvas.Dc()->SetTextColor(RGB(0, 0, 0));
    // The rectangle starts at x 10, so ink may appear from 10 + 5 = 15 on. Red is set as the
    // background colour because text drawn opaque would then leave red pixels; white ones are
    // untouched canvas.
    GuiDrawLayer::DrawMenuText(canvas.Dc(), CRect(10, 0, 40, 20));
    int ink = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const COLORREF pixel = canvas.At(x, y);
            EXPECT_NE(pixel, RGB(255, 0, 0)) << "no background at " << x << "," << y;
            if (pixel != RGB(255, 255, 255)) {
                ++ink;
                EXPECT_GE(x, 15) << "ink left of the mark's place at " << x << "," << y;
            }
        }
    // Catches a mark that was not drawn at all, which would pass the checks in the loop.
    EXPECT_GT(ink, 5);
}

TEST_F(GuiDrawLayerTest, ALowGradientStillTakes256BandsOfWhichMostAreEmpty) {
    // From 0 to 256 in each channel, band i has the grey i: row r shows the band that covers it.
    Canvas canvas(4, 10);
    CGradient gradient(4, 10);
    gradient.Fill(canvas.Dc(), 0, 0, 0, 256, 256, 256);
    gradient.BlitTo(canvas.Dc(), 0, 0, 4, 10);
    // These greys fit band edges at i * 10 / 256 in whole numbers: band 25 runs from 250 / 256 = 0
    // to 260 / 256 = 1 and fills row 0, while band 24 runs from 0 to 0 and covers nothing.
    const int bands[] = {25, 51, 76, 102, 127, 153, 179, 204, 230, 255};
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.At(x, row), RGB(bands[row], bands[row], bands[row]));
    }
}

TEST_F(GuiDrawLayerTest, TheThemedGradientsRunThirtyBelowTheLiftedColourHeldWithinRange) {
    // 256 pixels long, so pixel i is band i: the first is `from`, the last 255/256 of the way.
    constexpr int kLong = 256, kShort = 3;
    const COLORREF shadow = RGB(128, 128, 128);
    // A given colour is lifted by 10 and held to 255, then lowered by 30 and held to 0. From (250,
    // 5, 100) that makes (255, 15, 110) and (225, 0, 80); red ends at 225, not 230, because the
    // upper limit applies before the subtraction.
    const struct {
        const char* name;
        std::function<void(CGradient&, CDC*)> fill;
        bool vertical;
        COLORREF from;
        COLORREF to;
    } cases[] = {
        {"tool button fill, mid colour",
         [](CGradient& g, CDC* dc) { g.DrawToolButtonFill(dc, kGuiStyleBlended, RGB(100, 150, 200)); }, true,
         RGB(80, 130, 180), RGB(110, 160, 210)},
        {"tool button fill, channels near the ends",
         [](CGradient& g, CDC* dc) { g.DrawToolButtonFill(dc, kGuiStyleBlended, RGB(250, 5, 100)); }, true,
         RGB(225, 0, 80), RGB(255, 15, 110)},
        {"theme gradient",
         [](CGradient& g, CDC* dc) { g.DrawThemeGradient(dc, kGuiStyleBlended, RGB(250, 5, 100)); }, false,
         RGB(225, 0, 80), RGB(255, 15, 110)},
        {"theme gradient reversed",
         [](CGradient& g, CDC* dc) { g.DrawThemeGradientReverse(dc, kGuiStyleBlended, RGB(250, 5, 100)); },
         false, RGB(255, 15, 110), RGB(225, 0, 80)},
        {"button fill, classic look",
         [](CGradient& g, CDC* dc) { g.GetButtonFillColors(dc, kGuiStyleClassic); }, true, shadow,
         RGB(98, 98, 98)},
        {"button fill, blended look",
         [](CGradient& g, CDC* dc) { g.GetButtonFillColors(dc, kGuiStyleBlended); }, true, RGB(183, 190, 207),
         RGB(153, 160, 177)},
        {"theme colours", [](CGradient& g, CDC* dc) { g.GetThemeColors(dc, kGuiStyleBlended); }, true,
         RGB(150, 150, 255), RGB(255, 255, 255)},
    };
    const auto lastBand = [](int from, int to) {
        // The last of the 256 bands stops one step short of `to`: from 80 to 110 it is 80 + 255 *
        // 30 / 256 = 109.88, cut to 109.
        return static_cast<BYTE>(from + 255.0 * (to - from) / 256);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = c.vertical ? kShort : kLong, height = c.vertical ? kLong : kShort;
        Canvas canvas(width, height);
        CGradient gradient(width, height);
        c.fill(gradient, canvas.Dc());
        gradient.BlitTo(canvas.Dc(), 0, 0, width, height);
        const COLORREF last =
            RGB(lastBand(GetRValue(c.from), GetRValue(c.to)), lastBand(GetGValue(c.from), GetGValue(c.to)),
                lastBand(GetBValue(c.from), GetBValue(c.to)));
        // A band must have one colour over its whole breadth, so the end pixels are read in each
        // of the three lines.
        for (int across = 0; across < kShort; ++across) {
            EXPECT_EQ(c.vertical ? canvas.At(across, 0) : canvas.At(0, across), c.from);
            EXPECT_EQ(c.vertical ? canvas.At(across, kLong - 1) : canvas.At(kLong - 1, across), last);
        }
    }
}

}  // namespace
