// CDC's own drawing (3-D frames, drag frames, images in states) and the GDI objects' members
// with logic of their own, on memory bitmaps read back pixel by pixel.
#include <gtest/gtest.h>

#include "px_mfc_testing/framework_test.h"

namespace px::mfc::test {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A memory DC holding a white bitmap of the given size.
class Canvas {
public:
    // The bitmap is made compatible with the screen DC, not with dc, because a new memory DC holds
    // a one-pixel monochrome bitmap and a bitmap made to match that would keep no colours. The
    // closing fill leaves background as the DC's background colour.
    Canvas(int width, int height, COLORREF background = kWhite) : width_(width), height_(height) {
        dc.CreateCompatibleDC(nullptr);
        CClientDC screen(nullptr);
        bitmap_.CreateCompatibleBitmap(&screen, width, height);
        previous_ = dc.SelectObject(&bitmap_);
        dc.FillSolidRect(0, 0, width, height, background);
    }
    // Puts the first bitmap back before the members go: bitmap_ is destroyed ahead of dc, and GDI
    // does not delete a bitmap that is still selected.
    ~Canvas() { dc.SelectObject(previous_); }

    COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
    int Count(COLORREF colour) {
        int n = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) n += At(x, y) == colour;
        return n;
    }
    // Walks this canvas's own size, so other must be at least as large; outside its bitmap
    // GetPixel gives CLR_INVALID.
    bool SameAs(Canvas& other) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (At(x, y) != other.At(x, y)) return false;
        return true;
    }

    CDC dc;

private:
    int width_;
    int height_;
    CBitmap bitmap_;
    CBitmap* previous_ = nullptr;
};

TEST_F(FrameworkTest, SolidAnd3dFrames) {
    Canvas canvas(20, 20);
    canvas.dc.FillSolidRect(CRect(2, 2, 5, 5), RGB(1, 2, 3));
    // Right and bottom edges are exclusive, so the rectangle covers 2 to 4 and (4, 4) is its last
    // pixel.
    EXPECT_EQ(canvas.At(4, 4), RGB(1, 2, 3));
    EXPECT_EQ(canvas.dc.GetBkColor(), RGB(1, 2, 3)) << "the fill goes through the background colour";

    const COLORREF light = RGB(250, 0, 0), dark = RGB(0, 0, 250);
    canvas.dc.Draw3dRect(CRect(10, 10, 15, 15), light, dark);
    EXPECT_EQ(canvas.At(10, 10), light);
    EXPECT_EQ(canvas.At(13, 10), light);
    EXPECT_EQ(canvas.At(14, 10), dark) << "top-right corner";
    EXPECT_EQ(canvas.At(10, 14), dark) << "bottom-left corner";
    EXPECT_EQ(canvas.At(14, 14), dark);
    EXPECT_EQ(canvas.At(12, 12), kWhite);
}

TEST_F(FrameworkTest, DragFramesInvertOnlyWhatChanges) {
    const CRect first(5, 5, 25, 25);
    const CSize thick(3, 3);
    Canvas canvas(40, 40);
    canvas.dc.DrawDragRect(first, thick, nullptr, CSize());
    // A 20 x 20 frame 3 thick leaves a 14 x 14 hole: 400 - 196 = 204 pixels, of which the halftone
    // inverts 102.
    const int ringArea = 20 * 20 - 14 * 14;
    EXPECT_EQ(canvas.Count(kBlack), ringArea / 2) << "a halftone over the frame only";
    EXPECT_EQ(canvas.At(15, 15), kWhite);

    // The same frame again, with itself as the last one: nothing changes.
    canvas.dc.DrawDragRect(first, thick, first, thick);
    EXPECT_EQ(canvas.Count(kBlack), ringArea / 2);

    // Moved one pixel: as if drawn there on a clean canvas.
    const CRect moved(6, 5, 26, 25);
    // The call has to invert away the old frame and invert in the new one. The pixel-by-pixel
    // comparison also holds the halftone to the same positions on both canvases, which a count of
    // black pixels would not show.
    canvas.dc.DrawDragRect(moved, thick, first, thick);
    Canvas expected(40, 40);
    expected.dc.DrawDragRect(moved, thick, nullptr, CSize());
    EXPECT_TRUE(canvas.SameAs(expected));

    // Erased.
    canvas.dc.DrawDragRect(nullptr, CSize(), moved, thick);
    EXPECT_EQ(canvas.Count(kWhite), 40 * 40);
}

TEST_F(FrameworkTest, DragRectTraceHoldsTheCallsOfTheLastDrag) {
    using Frame = DragFeedbackFrame;
    const CRect docked(5, 5, 25, 25), floating(6, 5, 30, 20);
    const CSize thick(3, 3), thin(2, 2);
    Canvas canvas(40, 40);
    canvas.dc.DrawDragRect(docked, thick, nullptr, CSize());
    canvas.dc.DrawDragRect(nullptr, CSize(), docked, thick);
    // The next drag: its first frame starts the trace afresh; the frame changes size on the way.
    canvas.dc.DrawDragRect(docked, thick, nullptr, CSize());
    canvas.dc.DrawDragRect(floating, thin, docked, thick);
    canvas.dc.DrawDragRect(nullptr, CSize(), floating, thin);
    // Each entry pairs the new frame with the one it replaces, and a null rectangle shows as
    // nullopt. Five calls were made; the three from the second start onwards remain.
    const std::vector<DragRectCall> expected{{Frame{docked, thick}, std::nullopt},
                                             {Frame{floating, thin}, Frame{docked, thick}},
                                             {std::nullopt, Frame{floating, thin}}};
    EXPECT_EQ(DragRectTrace(), expected);
}

TEST_F(FrameworkTest, DisabledImagesAreEmbossed) {
    // A black 4 x 4 square on white.
    CBitmap image;
    {
        Canvas source(10, 10);
        source.dc.FillSolidRect(3, 3, 4, 4, kBlack);
        CClientDC screen(nullptr);
        image.CreateCompatibleBitmap(&screen, 10, 10);
        CDC copy;
        copy.CreateCompatibleDC(nullptr);
        CBitmap* previous = copy.SelectObject(&image);
        copy.BitBlt(0, 0, 10, 10, &source.dc, 0, 0, SRCCOPY);
        // A bitmap can be selected into only one DC at a time, so image is released here before
        // DrawState has to use it.
        copy.SelectObject(previous);
    }
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    Canvas normal(12, 12, face);
    ASSERT_TRUE(normal.dc.DrawState(CPoint(0, 0), CSize(0, 0), &image, DSS_NORMAL));
    EXPECT_EQ(normal.At(4, 4), kBlack);
    EXPECT_EQ(normal.At(0, 0), kWhite);

    Canvas disabled(12, 12, face);
    ASSERT_TRUE(disabled.dc.DrawState(CPoint(0, 0), CSize(0, 0), &image, DSS_DISABLED));
    // The black square covers 3 to 6 and its highlight copy 4 to 7. At (4, 4) both meet and the
    // shadow wins; at (7, 7) only the highlight reaches.
    EXPECT_EQ(disabled.At(4, 4), ::GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(disabled.At(7, 7), ::GetSysColor(COLOR_3DHILIGHT)) << "the highlight one pixel down and right";
    EXPECT_EQ(disabled.At(0, 0), face) << "the image's white is background";
    EXPECT_EQ(disabled.At(8, 8), face);
}

TEST_F(FrameworkTest, PointFontsAreTenthsOfAPointAtTheScreensResolution) {
    CClientDC screen(nullptr);
    ASSERT_EQ(screen.GetDeviceCaps(LOGPIXELSY), 96);
    const struct {
        int tenths;
        // Pixels are tenths * 96 / 720, rounded to nearest: 85 gives 11.33 and so 11, 200 gives
        // 26.67 and so 27. The minus sign asks for character height rather than cell height.
        LONG height;
    } cases[] = {{85, -11}, {90, -12}, {100, -13}, {200, -27}};
    for (const auto& c : cases) {
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(c.tenths, L"宋体"));
        LOGFONT logFont;
        font.GetLogFont(&logFont);
        EXPECT_EQ(logFont.lfHeight, c.height) << c.tenths;
        EXPECT_STREQ(logFont.lfFaceName, L"宋体");
    }
}

TEST_F(FrameworkTest, SelectingGivesBackThePreviousObject) {
    Canvas canvas(4, 4);
    CPen red(PS_SOLID, 2, RGB(255, 0, 0));
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* original = canvas.dc.SelectObject(&red);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(canvas.dc.SelectObject(&blue)->m_hObject, red.m_hObject);
    EXPECT_EQ(CPen::FromHandle(red), CPen::FromHandle(red)) << "one temporary per handle";
    // The pens are destroyed before canvas, so neither may still be selected by then.
    canvas.dc.SelectObject(original);
    LOGPEN pen;
    red.GetLogPen(&pen);
    EXPECT_EQ(pen.lopnWidth.x, 2);

    CRgn a, b, both;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateEllipticRgn(5, 5, 15, 15);
    both.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    CRect box;
    both.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 15, 15));
    // The circle is centred on (10, 10) with radius 5: (12, 12) lies about 3 away, outside the
    // square but inside the circle, while (14, 5) is over 6 away although the bounding box
    // contains it.
    EXPECT_TRUE(both.PtInRegion(12, 12));
    EXPECT_FALSE(both.PtInRegion(14, 5));
}

}  // namespace
}  // namespace px::mfc::test
