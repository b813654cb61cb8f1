// Pictures made outside GDI: direct pixel access to bitmaps, and copies into windows that
// keep to what of the window is visible.
#include "window_fixture.h"

using namespace px::win::test;

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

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
    EXPECT_EQ(GetPixel(dc, 6, 4), RGB(0x11, 0x22, 0x33));
    // GDI draws on top of what was written.
    SetPixel(dc, 0, 0, RGB(1, 2, 3));
    uint32_t first = 0;
    ASSERT_TRUE(px::win::AccessBitmapPixels(bitmap, [&](uint32_t* pixels, int) { first = pixels[0]; }));
    EXPECT_EQ(first & 0xFFFFFF, 0x010203u);
    DeleteDC(dc);
    DeleteObject(bitmap);
    EXPECT_FALSE(px::win::AccessBitmapPixels(bitmap, [](uint32_t*, int) {}));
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
    HBITMAP picture = FilledBitmap(150, 80, 0x000000FF);  // larger than the client area
    ASSERT_TRUE(px::win::CopyBitmapToClient(video, picture));
    auto img = Picture(top);
    EXPECT_EQ(At(img, 10, 10), kBlue);
    EXPECT_EQ(At(img, 109, 59), RGB(128, 128, 128));  // under the window above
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
