// Pictures made outside GDI: direct pixel access to bitmaps, and copies into windows that
// keep to what of the window is visible.
#include "window_fixture.h"

using namespace px::win::test;

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// The stride counts 32-bit words, not bytes, so row y starts at pixels + y * stride. The caller
// owns the returned bitmap and must delete it.
HBITMAP FilledBitmap(int width, int height, uint32_t word) {
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    EXPECT_TRUE(px::win::AccessBitmapPixels(bitmap, [&](uint32_t* pixels, int stride) {
        for (int y = 0; y < height; ++y) std::fill_n(pixels + static_cast<size_t>(y) * stride, width, word);
    }));
    return bitmap;
}

}  // namespace

TEST_F(WindowTest, WrittenPixelsAreWhatGdiSees) {
    HBITMAP bitmap = FilledBitmap(7, 5, 0x00112233);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, bitmap);
    // (6, 4) is the last pixel of the 7 x 5 bitmap, so a wrong stride or row count would show
    // here. The word holds red in its third byte and blue in its lowest, the reverse of a
    // COLORREF.
    EXPECT_EQ(GetPixel(dc, 6, 4), RGB(0x11, 0x22, 0x33));
    // GDI draws on top of what was written.
    SetPixel(dc, 0, 0, RGB(1, 2, 3));
    uint32_t first = 0;
    ASSERT_TRUE(px::win::AccessBitmapPixels(bitmap, [&](uint32_t* pixels, int) { first = pixels[0]; }));
    // The mask leaves the top byte out of the comparison, as a COLORREF carries no alpha.
    EXPECT_EQ(first & 0xFFFFFF, 0x010203u);
    DeleteDC(dc);
    DeleteObject(bitmap);
    EXPECT_FALSE(px::win::AccessBitmapPixels(bitmap, [](uint32_t*, int) {}));
    // One bit per pixel leaves no 32-bit words to hand out, so access is refused.
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, nullptr);
    EXPECT_FALSE(px::win::AccessBitmapPixels(mono, [](uint32_t*, int) {}));
    DeleteObject(mono);
}

TEST_F(WindowTest, CopiesIntoTheVisiblePartOfTheClientArea) {
    HWND top = Make(WS_POPUP, 0, 0, 200, 100);
    HWND video = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 100, 50, top, 1);
    HWND over = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 80, 30, 60, 60, top, 2);
    SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PaintColours()[over] = kGrey;
    ShowWindow(top, SW_SHOW);
    Pump();
    // In the parent's coordinates the client spans 10 to 110 by 10 to 60; unclipped, this picture
    // would reach (160, 90).
    HBITMAP picture = FilledBitmap(150, 80, 0x000000FF);  // larger than the client area
    ASSERT_TRUE(px::win::CopyBitmapToClient(video, picture));
    // No Pump comes before this, so the copy must be in the backbuffer when the call returns.
    auto img = Picture(top);
    EXPECT_EQ(At(img, 10, 10), kBlue);
    EXPECT_EQ(At(img, 109, 59), RGB(128, 128, 128));  // under the window above
    // The covering window starts at x = 80 and y = 30: this pixel is just left of it, and the next
    // one is above it.
    EXPECT_EQ(At(img, 79, 59), kBlue);
    EXPECT_EQ(At(img, 85, 25), kBlue);
    EXPECT_NE(At(img, 110, 20), kBlue);  // beyond the client area
    EXPECT_NE(At(img, 5, 5), kBlue);

    ShowWindow(video, SW_HIDE);
    EXPECT_FALSE(px::win::CopyBitmapToClient(video, picture));
    DestroyWindow(video);
    EXPECT_FALSE(px::win::CopyBitmapToClient(video, picture));
    DeleteObject(picture);
}

TEST_F(WindowTest, DrawsStraightIntoAWhollyVisibleClientAndPutsTheSpillBack) {
    HWND top = Make(WS_POPUP, 0, 0, 200, 100);
    PaintColours()[top] = kGrey;
    HWND video = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 100, 50, top, 1);
    ShowWindow(top, SW_SHOW);
    Pump();
    int calls = 0;
    // Blue over the client, red over the 6 words after each row as vector code would spill.
    auto paint = [&](uint32_t* pixels, int stride) {
        ++calls;
        for (int y = 0; y < 50; ++y) {
            std::fill_n(pixels + static_cast<ptrdiff_t>(y) * stride, 100, 0x000000FFu);
            std::fill_n(pixels + static_cast<ptrdiff_t>(y) * stride + 100, 6, 0x00FF0000u);
        }
        return true;
    };
    ASSERT_EQ(px::win::DrawIntoClient(video, 100, 50, 6, paint), px::win::ClientDraw::kDrawn);
    auto img = Picture(top);
    EXPECT_EQ(At(img, 10, 10), kBlue);
    EXPECT_EQ(At(img, 109, 59), kBlue);
    // The first two points are the first and last spilled pixels (columns 110 to 115), which must
    // be grey again; the others lie just outside the remaining three sides.
    for (const POINT p : {POINT{110, 10}, POINT{115, 59}, POINT{9, 10}, POINT{50, 60}, POINT{50, 9}})
        EXPECT_EQ(At(img, p.x, p.y), kGrey) << p.x << "," << p.y;
    EXPECT_EQ(px::win::DrawIntoClient(video, 100, 50, 0, [](uint32_t*, int) { return false; }),
              px::win::ClientDraw::kDrawFailed);

    // Nothing is drawn where the caller must compose and copy instead.
    HWND over = Make(WS_CHILD | WS_CLIPSIBLINGS, 100, 50, 20, 20, top, 2);
    SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The changes build on one another, so the one that destroys the window comes last. In the
    // second case 10 + 100 + 91 = 201 words pass the 200-pixel row, though the window itself has
    // not moved.
    const struct {
        const char* name;
        std::function<void()> change;
        int width, spill;
    } cases[] = {
        {"another size", [] {}, 90, 0},
        {"spill beyond the backbuffer's row", [&] { MoveWindow(video, 10, 10, 100, 50, TRUE); }, 100, 91},
        {"covered in part", [&] { ShowWindow(over, SW_SHOW); }, 100, 0},
        {"hidden", [&] { ShowWindow(video, SW_HIDE); }, 100, 0},
        {"gone", [&] { DestroyWindow(video); }, 100, 0},
    };
    // The successful draw above was counted; starting from zero shows that a refused draw never
    // calls the painter.
    calls = 0;
    for (const auto& c : cases) {
        c.change();
        Pump();
        EXPECT_EQ(px::win::DrawIntoClient(video, c.width, 50, c.spill, paint), px::win::ClientDraw::kNotWhole)
            << c.name;
    }
    EXPECT_EQ(calls, 0);
}
