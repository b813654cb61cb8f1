// The GDI+ subset: start-up, pictures from files and from PNG resources through a stream,
// drawing them whole and in parts with alpha, thumbnails, and damaged pictures.
#include "gdiplus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "codepage.h"
#include "gdi_canvas.h"
#include "image/image.h"
#include "resources.h"
#include "resources/resource.h"
#include "volumes.h"

using namespace Gdiplus;
using px::win::test::Canvas;

namespace {

// COLORREF keeps red in its low byte (0x00BBGGRR), while the pictures built here hold 0xAARRGGBB,
// so the two kinds of value cannot be compared directly.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Alpha 0x80 is 128, which leaves 255 - 128 = 127 parts of the white: red and green become 127,
// and blue becomes 128 + 127 = 255.
constexpr COLORREF kHalfBlueOnWhite = RGB(127, 127, 255);  // the badge's 0x80 blue over white

// The process id in the name keeps test programs that run side by side from overwriting each
// other's files. The stream is a temporary, so the bytes are flushed and the file is closed before
// the path is returned.
std::wstring TempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("px_win_gdiplus_test_" + std::to_string(getpid()) + "_" + name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return px::FromUtf8(path.string());
}

// 64 x 64: red columns alternating with transparent ones top left, green top right, blue
// bottom left, a black and white checker bottom right.
px::win::Image ThumbnailSource() {
    px::win::Image image;
    image.width = image.height = 64;
    image.hasAlpha = true;
    image.pixels.resize(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool right = x >= 32, bottom = y >= 32;
            // Odd columns of the top left quadrant are 0, which is alpha 0 with black as the
            // colour. That hidden black is what the thumbnail test relies on: an average that
            // ignored alpha would darken the red next to it.
            uint32_t p = !right && !bottom ? (x % 2 ? 0 : 0xFFFF0000u)
                         : !bottom         ? 0xFF00FF00u
                         : !right          ? 0xFF0000FFu
                                           : ((x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
            image.pixels[static_cast<size_t>(y) * 64 + x] = p;
        }
    return image;
}

// GetPixel reads from a DC, so the bitmap is selected into a memory DC for the one read. The old
// object goes back in before the DC is deleted, which leaves the bitmap unselected; it stays the
// caller's to delete.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
    HDC probe = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(probe, bitmap);
    const COLORREF c = GetPixel(probe, x, y);
    SelectObject(probe, old);
    DeleteDC(probe);
    return c;
}

// Holds one GDI+ start-up around each test. Pictures that a test keeps in smart pointers are
// destroyed at the end of its body, before TearDown ends the start-up.
class GdiplusTest : public ::testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    }
    void TearDown() override { GdiplusShutdown(token_); }

    // As the player loads its strips: the resource copied into a moveable block, a stream on
    // it, the image from the stream, a clone kept.
    static std::unique_ptr<Image> LoadPngResource(int id) {
        // The lookup needs both the number and the type name "PNG". An unknown number such as 4242
        // ends here with a null pointer.
        HRSRC found = FindResource(0, MAKEINTRESOURCE(id), L"PNG");
        if (!found) return nullptr;
        const DWORD size = SizeofResource(0, found);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        // Resource data belongs to the module, so the stream gets a copy in a block of its own. A
        // moveable block has an address only while it is locked, hence the lock around the copy.
        std::memcpy(GlobalLock(block), LockResource(LoadResource(0, found)), size);
        GlobalUnlock(block);
        IStream* stream = nullptr;
        // TRUE hands the block to the stream, which frees it with its last reference. The block
        // must therefore not be freed here once this call has succeeded.
        if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) return nullptr;
        std::unique_ptr<Image> loaded(Image::FromStream(stream));
        // This gives up the local reference before the picture is used, so the picture has to hold
        // whatever it still needs from the stream.
        stream->Release();
        if (loaded->GetLastStatus() != Ok) return nullptr;
        // The clone is returned and the loaded picture is destroyed on the way out. The tests thus
        // draw from a copy that has to outlive both its source and the stream.
        return std::unique_ptr<Image>(loaded->Clone());
    }

    ULONG_PTR token_ = 0;
};

// A plain TEST rather than the fixture, because the fixture would already hold a start-up and the
// first check needs there to be none.
TEST(GdiplusStartup, PicturesLoadOnlyWhileAStartUpIsInForce) {
    const std::wstring path = TempFile("startup.png", px::win::EncodePng(ThumbnailSource()));
    EXPECT_EQ(Image(path.c_str()).GetLastStatus(), GdiplusNotInitialized);

    GdiplusStartupInput input;
    ULONG_PTR first = 0, second = 0;
    ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
    ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
    EXPECT_NE(first, 0u);
    // The tokens must differ, or the repeated shutdown of the first could not be told from the
    // shutdown of the second.
    EXPECT_NE(first, second);
    GdiplusShutdown(first);
    GdiplusShutdown(first);  // a token ends once; the second start-up still holds
    GdiplusShutdown(0);
    EXPECT_EQ(Image(path.c_str()).GetLastStatus(), Ok);
    GdiplusShutdown(second);
    EXPECT_EQ(Image(path.c_str()).GetLastStatus(), GdiplusNotInitialized);

    // 77 stands in the token beforehand so that the check for 0 below proves the refused call
    // wrote it.
    ULONG_PTR refused = 77;
    input.GdiplusVersion = 2;
    EXPECT_EQ(GdiplusStartup(&refused, &input, nullptr), UnsupportedGdiplusVersion);
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(GdiplusStartup(&refused, nullptr, nullptr), InvalidParameter);
    EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
    // None of the three refused start-ups may count as one in force.
    EXPECT_EQ(Image(path.c_str()).GetLastStatus(), GdiplusNotInitialized);
}

TEST_F(GdiplusTest, PngResourceDrawsWholeWithItsAlpha) {
    auto badge = LoadPngResource(IDP_BADGE);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->GetWidth(), 12u);
    EXPECT_EQ(badge->GetHeight(), 4u);
    EXPECT_EQ(LoadPngResource(4242), nullptr);

    Canvas canvas(40, 20);
    Graphics graphics(canvas.Dc());
    // Drawn at (2, 1), canvas pixel (x, y) shows badge pixel (x - 2, y - 1). So (5, 4) is badge
    // (3, 3), the last red column, (6, 1) is badge (4, 0), the first blue one, and (13, 3) is
    // badge (11, 2), below the green.
    ASSERT_EQ(graphics.DrawImage(badge.get(), Rect(2, 1, 12, 4)), Ok);
    EXPECT_EQ(canvas.At(2, 1), kRed);
    EXPECT_EQ(canvas.At(5, 4), kRed);
    EXPECT_EQ(canvas.At(6, 1), kHalfBlueOnWhite);
    EXPECT_EQ(canvas.At(13, 2), kGreen);
    EXPECT_EQ(canvas.At(13, 3), kWhite);  // transparent
    EXPECT_EQ(canvas.At(14, 1), kWhite);  // beside the picture
    EXPECT_EQ(canvas.At(2, 5), kWhite);

    // Stretched twice as large, every source pixel covers two by two.
    canvas.clear(kWhite);
    // Halving the canvas position gives the source pixel: (7, 7) is badge (3, 3) and (8, 0) is
    // badge (4, 0). Exact colours on both sides of that border show that neighbouring pixels are
    // not blended when stretched.
    ASSERT_EQ(graphics.DrawImage(badge.get(), 0, 0, 24, 8), Ok);
    EXPECT_EQ(canvas.At(7, 7), kRed);
    EXPECT_EQ(canvas.At(8, 0), kHalfBlueOnWhite);
    EXPECT_EQ(canvas.At(23, 3), kGreen);
    EXPECT_EQ(canvas.At(23, 4), kWhite);
    EXPECT_EQ(canvas.At(24, 0), kWhite);
}

TEST_F(GdiplusTest, PartsOfAPictureDrawFromTheirOffset) {
    auto badge = LoadPngResource(IDP_BADGE);
    ASSERT_NE(badge, nullptr);
    Canvas canvas(20, 10);
    Graphics graphics(canvas.Dc());

    struct Case {
        const char* name;
        int srcX, srcWidth, destWidth, destHeight;
        std::vector<std::tuple<int, int, COLORREF>> expected;
    };
    // Source rows are 0 to 3 in each case. In the first, columns 4 to 11 map one to one and each
    // row fills two, so (4, 3) is badge (8, 1), green, and (7, 4) is badge (11, 2), transparent.
    // In the third, columns 10 to 13 are asked for but the badge ends at 11, so canvas columns 2
    // and 3 stay white. In the last, offset plus width is 4294966000, more than a 32-bit int
    // holds; the call must still return Ok.
    const Case cases[] = {
        {"blue and green parts, rows doubled",
         4,
         8,
         8,
         8,
         {{0, 0, kHalfBlueOnWhite},
          {3, 7, kHalfBlueOnWhite},
          {4, 3, kGreen},
          {7, 4, kWhite},
          {8, 0, kWhite}}},
        {"one pixel of red stretched", 3, 1, 5, 4, {{0, 0, kRed}, {4, 3, kRed}, {5, 0, kWhite}}},
        {"a source beyond the picture draws nothing there",
         10,
         4,
         4,
         4,
         {{0, 0, kGreen}, {1, 1, kGreen}, {2, 0, kWhite}, {3, 0, kWhite}, {0, 2, kWhite}}},
        {"offsets and sizes near the integer limit",
         2147483000,
         2147483000,
         4,
         4,
         {{0, 0, kWhite}, {3, 3, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, pixels from the case before could satisfy or spoil the checks for this
        // one.
        canvas.clear(kWhite);
        ASSERT_EQ(graphics.DrawImage(badge.get(), Rect(0, 0, c.destWidth, c.destHeight), c.srcX, 0,
                                     c.srcWidth, 4, UnitPixel),
                  Ok);
        for (auto [x, y, colour] : c.expected) EXPECT_EQ(canvas.At(x, y), colour) << x << "," << y;
    }

    // The DC's origin and clip apply.
    canvas.clear(kWhite);
    // The origin is set before the clip because IntersectClipRect takes logical coordinates. The
    // clip then covers device columns 10 and 11 and rows 5 to 8, while At reads device pixels.
    // Badge column 2 is red and would land on (12, 5), so white there proves the clip.
    SetViewportOrgEx(canvas.Dc(), 10, 5, nullptr);
    IntersectClipRect(canvas.Dc(), 0, 0, 2, 4);
    ASSERT_EQ(graphics.DrawImage(badge.get(), Rect(0, 0, 12, 4)), Ok);
    EXPECT_EQ(canvas.At(10, 5), kRed);
    EXPECT_EQ(canvas.At(11, 8), kRed);
    EXPECT_EQ(canvas.At(12, 5), kWhite);
    EXPECT_EQ(canvas.At(0, 0), kWhite);

    // Sizes that draw nothing are refused.
    EXPECT_EQ(graphics.DrawImage(badge.get(), Rect(0, 0, 0, 4)), InvalidParameter);
    EXPECT_EQ(graphics.DrawImage(badge.get(), Rect(0, 0, 4, 4), 0, 0, -1, 4, UnitPixel), InvalidParameter);
    EXPECT_EQ(graphics.DrawImage(badge.get(), Rect(0, 0, 4, 4), 0, 0, 4, 4, UnitDisplay), InvalidParameter);
    EXPECT_EQ(graphics.DrawImage(nullptr, Rect(0, 0, 4, 4)), InvalidParameter);
    // Reading the status also resets it: the first read returns the last refusal, the second
    // returns Ok.
    EXPECT_EQ(graphics.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(graphics.GetLastStatus(), Ok);
    EXPECT_EQ(graphics.DrawImage(badge.get(), Rect(0, 0, 20000, 4)), OutOfMemory);  // above the picture limit
    EXPECT_EQ(graphics.GetLastStatus(), OutOfMemory);
    EXPECT_EQ(Graphics(0).GetLastStatus(), InvalidParameter);
}

TEST_F(GdiplusTest, ThumbnailsAverageTheWholePictureIntoTheirSize) {
    const std::wstring path = TempFile("thumb.png", px::win::EncodePng(ThumbnailSource()));
    std::unique_ptr<Bitmap> picture(Bitmap::FromFile(path.c_str()));
    ASSERT_EQ(picture->GetLastStatus(), Ok);
    ASSERT_EQ(picture->GetWidth(), 64u);

    // Going from 64 to 32, each thumbnail pixel averages a block of 2 x 2 source pixels.
    std::unique_ptr<Image> thumbnail(picture->GetThumbnailImage(32, 32, nullptr, nullptr));
    ASSERT_EQ(thumbnail->GetLastStatus(), Ok);
    EXPECT_EQ(thumbnail->GetWidth(), 32u);
    EXPECT_EQ(thumbnail->GetHeight(), 32u);

    HBITMAP opaque = 0;
    // GetHBITMAP belongs to Bitmap, so the cast relies on the thumbnail really being one. The
    // colour passed is the background that transparent parts are laid over, here white.
    ASSERT_EQ(static_cast<Bitmap*>(thumbnail.get())->GetHBITMAP(Color(255, 255, 255), &opaque), Ok);
    BITMAP info{};
    GetObject(opaque, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 32);
    EXPECT_EQ(info.bmHeight, 32);
    // Half-covered red stays red at half alpha (transparent pixels lend no black).
    EXPECT_EQ(PixelOf(opaque, 0, 0), RGB(255, 127, 127));
    // The block holds one red and one transparent column: red at half alpha, which over white
    // gives 255, 127, 127. Had the hidden black been averaged in, red would fall to about 191.
    // Pixel (15, 15) covers source 30 and 31, the last block before the other quadrants.
    EXPECT_EQ(PixelOf(opaque, 15, 15), RGB(255, 127, 127));
    EXPECT_EQ(PixelOf(opaque, 16, 0), kGreen);
    EXPECT_EQ(PixelOf(opaque, 0, 16), kBlue);
    // Two white and two black pixels average 127.5, and the expected result is that value rounded
    // up.
    EXPECT_EQ(PixelOf(opaque, 31, 31), RGB(128, 128, 128));
    DeleteObject(opaque);

    HICON icon = 0;
    ASSERT_EQ(static_cast<Bitmap*>(thumbnail.get())->GetHICON(&icon), Ok);
    ICONINFO iconInfo{};
    ASSERT_TRUE(GetIconInfo(icon, &iconInfo));
    GetObject(iconInfo.hbmColor, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 32);
    // GetIconInfo creates both bitmaps for the caller, so they are deleted here, apart from the
    // icon itself.
    DeleteObject(iconInfo.hbmColor);
    DeleteObject(iconInfo.hbmMask);
    Canvas canvas(32, 32);
    // The canvas starts white, so an icon that kept its alpha gives the same colours as the bitmap
    // flattened over white.
    DrawIconEx(canvas.Dc(), 0, 0, icon, 32, 32, 0, 0, DI_NORMAL);
    EXPECT_EQ(canvas.At(20, 20), RGB(128, 128, 128));
    EXPECT_EQ(canvas.At(1, 1), RGB(255, 127, 127));
    DestroyIcon(icon);

    // The asked size is taken as it is: a square picture becomes 16 x 2, without keeping its
    // proportions.
    std::unique_ptr<Image> wide(picture->GetThumbnailImage(16, 2));
    EXPECT_EQ(wide->GetWidth(), 16u);
    EXPECT_EQ(wide->GetHeight(), 2u);
    std::unique_ptr<Image> none(picture->GetThumbnailImage(0, 32));
    EXPECT_EQ(none->GetLastStatus(), InvalidParameter);
    // The failure is recorded on the source picture as well as on the object it returned.
    EXPECT_EQ(picture->GetLastStatus(), InvalidParameter);
}

TEST_F(GdiplusTest, PicturesLoadFromWindowsPathsOnTheProgramsVolumes) {
    // Drive C: is the program's folder; skins live in a folder of it.
    const auto program = std::filesystem::temp_directory_path() /
                         ("px_win_gdiplus_test_" + std::to_string(getpid()) + "_program");
    std::filesystem::create_directories(program / "Skin");
    const std::vector<uint8_t> png = px::win::EncodePng(ThumbnailSource());
    std::ofstream(program / "Skin" / "54.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // From here C:\Skin\54.png stands for Skin/54.png in this folder, so the file has to be found
    // through the drive mapping.
    px::SetProgramFolder(program.string());

    std::unique_ptr<Bitmap> skin(Bitmap::FromFile(L"C:\\Skin\\54.png"));
    EXPECT_EQ(skin->GetLastStatus(), Ok);
    EXPECT_EQ(skin->GetWidth(), 64u);
    std::unique_ptr<Image> onMissingDrive(Image::FromFile(L"Q:\\Skin\\54.png"));
    EXPECT_EQ(onMissingDrive->GetLastStatus(), FileNotFound);
    std::filesystem::remove_all(program);
}

TEST_F(GdiplusTest, DamagedOrMissingPicturesReportAStatusAndDrawNothing) {
    std::vector<uint8_t> png = px::win::EncodePng(ThumbnailSource());
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes in all. Forty
    // bytes therefore still pass as a PNG and break off in the next chunk, which is why
    // InvalidParameter is expected and not UnknownImageFormat.
    std::vector<uint8_t> truncated(png.begin(), png.begin() + 40);
    std::vector<uint8_t> scrambled = png;
    // XOR with a value other than zero changes each byte it touches. The first 60 bytes stay
    // whole, so the file is still recognised and the damage lies further in.
    for (size_t i = 60; i < scrambled.size() - 20; ++i) scrambled[i] ^= 0x5A;

    struct Case {
        const char* name;
        std::wstring path;
        Status status;
    };
    const Case cases[] = {
        {"missing file", L"/nonexistent/picture.png", FileNotFound},
        {"empty file", TempFile("empty.png", {}), UnknownImageFormat},
        {"text", TempFile("text.png", {'h', 'e', 'l', 'l', 'o'}), UnknownImageFormat},
        {"truncated PNG", TempFile("truncated.png", truncated), InvalidParameter},
        {"scrambled PNG data", TempFile("scrambled.png", scrambled), InvalidParameter},
    };
    Canvas canvas(8, 8);
    Graphics graphics(canvas.Dc());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed load still returns an object that carries the status, which is why it is used
        // without a null check.
        std::unique_ptr<Bitmap> bad(Bitmap::FromFile(c.path.c_str()));
        EXPECT_EQ(bad->GetLastStatus(), c.status);
        EXPECT_EQ(bad->GetLastStatus(), Ok);  // reported once
        EXPECT_EQ(bad->GetWidth(), 0u);
        EXPECT_EQ(bad->GetHeight(), 0u);
        EXPECT_EQ(graphics.DrawImage(bad.get(), Rect(0, 0, 8, 8)), InvalidParameter);
        EXPECT_EQ(canvas.InkBox().right, 0);  // nothing drawn
        // The status of the bad picture has been read back to Ok by now, yet its copy must fail:
        // being unusable is remembered apart from the last status.
        std::unique_ptr<Image> clone(bad->Clone());
        EXPECT_EQ(clone->GetLastStatus(), InvalidParameter);
        std::unique_ptr<Image> thumbnail(bad->GetThumbnailImage(32, 32));
        EXPECT_EQ(thumbnail->GetLastStatus(), InvalidParameter);
        // 5 is there to be overwritten: a failed call must set the handle to 0.
        HICON icon = 5;
        EXPECT_EQ(bad->GetHICON(&icon), InvalidParameter);
        EXPECT_EQ(icon, 0u);
    }

    // The same bytes through a stream.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, truncated.size());
    std::memcpy(GlobalLock(block), truncated.data(), truncated.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    std::unique_ptr<Image> fromStream(Image::FromStream(stream));
    stream->Release();
    EXPECT_EQ(fromStream->GetLastStatus(), InvalidParameter);
    std::unique_ptr<Image> noStream(Image::FromStream(nullptr));
    EXPECT_EQ(noStream->GetLastStatus(), InvalidParameter);
}

}  // namespace
