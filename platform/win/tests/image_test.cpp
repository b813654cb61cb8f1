// Picture decoders on pictures written at test time, damaged and hostile input, and
// LoadImage / DrawIconEx on the results.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "codepage.h"
#include "image/image.h"
#include "test_images.h"
#include "wingdi.h"

using namespace px::win;
using namespace px::win::test;

namespace {

// Probes the middle of each quadrant, away from the borders where a lossy format blends colours.
// For 32 x 16 these are (8, 4), (24, 4), (8, 12) and (24, 12). Alpha is not compared. A failed
// ASSERT here leaves this helper but not the calling test.
void ExpectQuadrants(const Image& img, int w, int h, int tolerance = 0) {
    ASSERT_EQ(img.width, w);
    ASSERT_EQ(img.height, h);
    struct Probe {
        int x, y;
        uint32_t rgb;
    } probes[] = {{w / 4, h / 4, 0xFF0000},
                  {3 * w / 4, h / 4, 0x00FF00},
                  {w / 4, 3 * h / 4, 0x0000FF},
                  {3 * w / 4, 3 * h / 4, 0xFFFFFF}};
    for (const Probe& p : probes) {
        uint32_t got = img.At(p.x, p.y);
        // Shifts 0, 8 and 16 pick blue, green and red, so the tolerance applies to each channel by
        // itself.
        for (int shift = 0; shift <= 16; shift += 8)
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((p.rgb >> shift) & 0xFF),
                        tolerance)
                << "at " << p.x << "," << p.y;
    }
}

// Returns the path itself, so that callers can both convert it for LoadImage and remove the file
// afterwards.
std::filesystem::path TempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    auto path = std::filesystem::temp_directory_path() /
                ("px_win_image_test_" + std::to_string(getpid()) + "_" + name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace

TEST(Decoders, BmpEveryBitDepthAndOrientation) {
    // At 1 bit per pixel a row of 20 needs 3 bytes, and BMP pads rows to a multiple of 4, so that
    // depth also exercises the padding.
    Image src = Quadrants(20, 10);
    for (int bpp : {1, 8, 24, 32})
        for (bool topDown : {false, true}) {
            SCOPED_TRACE("bpp " + std::to_string(bpp) + (topDown ? " top-down" : ""));
            // BMP rows normally run from the bottom up. A decoder that missed the orientation
            // would swap red with blue and green with white.
            DecodeResult r = DecodeBmp(MakeBmp(src, bpp, topDown));
            ASSERT_TRUE(r.image) << r.error;
            if (bpp == 1) {
                // Only the white quadrant survives in black and white.
                EXPECT_EQ(r.image->At(15, 7) & 0xFFFFFF, 0xFFFFFFu);
                // Red has to become black here. The mask leaves alpha out of the comparison.
                EXPECT_EQ(r.image->At(2, 2) & 0xFFFFFF, 0u);
            } else {
                ExpectQuadrants(*r.image, 20, 10);
            }
        }
}

TEST(Decoders, PngJpegGifRoundTrip) {
    Image src = Quadrants(32, 16, true);
    DecodeResult png = DecodePng(EncodePng(src));
    ASSERT_TRUE(png.image) << png.error;
    ExpectQuadrants(*png.image, 32, 16);
    EXPECT_TRUE(png.image->hasAlpha);
    EXPECT_EQ(png.image->At(0, 0) >> 24, 0u);

    DecodeResult gif = DecodeGif(MakeGif(src));
    ASSERT_TRUE(gif.image) << gif.error;
    ExpectQuadrants(*gif.image, 32, 16);
    EXPECT_EQ(gif.image->At(0, 0) >> 24, 0u);
    // GIF transparency is a single palette entry, so a pixel is either fully transparent or fully
    // opaque. The neighbour at (1, 0) shows that the transparent entry did not spread.
    EXPECT_EQ(gif.image->At(1, 0) >> 24, 0xFFu);

    // JPEG has no alpha, so the source is made without the transparent variant. The compression is
    // lossy even at this quality, hence the tolerance of 12 per channel.
    DecodeResult jpeg = DecodeJpeg(MakeJpeg(Quadrants(32, 16), 95));
    ASSERT_TRUE(jpeg.image) << jpeg.error;
    ExpectQuadrants(*jpeg.image, 32, 16, 12);
    EXPECT_FALSE(jpeg.image->hasAlpha);

    // The generic entry tells the formats apart by their signature.
    EXPECT_TRUE(DecodeImage(MakeJpeg(src, 80)).image);
    EXPECT_TRUE(DecodeImage(MakeBmp(src, 24)).image);
    EXPECT_FALSE(DecodeImage(std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}).image);
}

TEST(Decoders, IconAndCursorFiles) {
    Image src = Quadrants(16, 16, true);
    IconDecodeResult ico = DecodeIconFile(MakeIco(src), 0, 0);
    ASSERT_TRUE(ico.icon) << ico.error;
    EXPECT_FALSE(ico.isCursor);
    ExpectQuadrants(ico.icon->image, 16, 16);
    EXPECT_EQ(ico.icon->image.At(0, 0) >> 24, 0u);

    IconDecodeResult cur = DecodeIconFile(MakeIco(src, true, 5, 7), 32, 32);
    ASSERT_TRUE(cur.icon) << cur.error;
    EXPECT_TRUE(cur.isCursor);
    // The file is made from a 16 x 16 picture while 32, 32 is passed. The hotspot must still come
    // back as written, not doubled to 10, 14.
    EXPECT_EQ(cur.icon->hotspotX, 5);
    EXPECT_EQ(cur.icon->hotspotY, 7);
}

// Each case starts from a well-formed file and spoils one thing, leaving the signature whole. The
// refusal then has to come from the decoder for that format.
TEST(Decoders, RefuseDamagedAndHostileInput) {
    Image src = Quadrants(20, 10);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    auto bmp = MakeBmp(src, 24);
    // The pixels take 20 * 10 * 3 = 600 bytes. The headers still promise all of them, but the last
    // 10 are gone.
    cases.push_back({"bmp cut in the pixels", {bmp.begin(), bmp.end() - 10}});
    auto huge = bmp;
    // Bytes 18 to 21 hold the width, low byte first. With 20 stored there, the two changes make it
    // 0x7F0000FF, or 2130706687.
    huge[18] = 0xFF;  // width 0x...FF: beyond the size limit
    huge[21] = 0x7F;
    cases.push_back({"bmp huge width", huge});
    auto badDepth = bmp;
    badDepth[28] = 7;
    cases.push_back({"bmp 7 bits per pixel", badDepth});
    auto badOffset = bmp;
    // Bytes 10 to 13 hold the pixel offset, and the file header alone is 14 bytes long.
    badOffset[10] = 2;  // pixel offset inside the headers
    cases.push_back({"bmp pixel offset in header", badOffset});
    auto ico = MakeIco(Quadrants(16, 16));
    auto icoBadEntry = ico;
    // The directory starts after 6 bytes and the image offset lies 12 bytes into an entry, so byte
    // 18 is its low byte.
    icoBadEntry[18] = 0xF0;  // image offset past the end
    cases.push_back({"ico entry outside the file", icoBadEntry});
    // The header and one entry take 6 + 16 = 22 bytes, so only 8 bytes of the picture are left.
    cases.push_back({"ico cut", {ico.begin(), ico.begin() + 30}});
    auto png = EncodePng(src);
    cases.push_back({"png cut", {png.begin(), png.begin() + static_cast<long>(png.size() / 2)}});
    auto jpeg = MakeJpeg(src, 90);
    cases.push_back({"jpeg cut", {jpeg.begin(), jpeg.begin() + 40}});
    auto gif = MakeGif(src);
    cases.push_back({"gif cut", {gif.begin(), gif.begin() + 20}});
    auto gifHuge = gif;
    // Width and height are two bytes each, low byte first. The screen would have 4294836225
    // pixels, and four bytes for each no longer fit in 32 bits.
    gifHuge[6] = 0xFF;  // screen 65535 x 65535
    gifHuge[7] = 0xFF;
    gifHuge[8] = 0xFF;
    gifHuge[9] = 0xFF;
    cases.push_back({"gif huge screen", gifHuge});
    for (auto& [name, bytes] : cases) {
        DecodeResult r = DecodeImage(bytes);
        EXPECT_FALSE(r.image) << name;
        // A refusal must also give a reason, not just an absent picture.
        EXPECT_FALSE(r.error.empty()) << name;
    }
}

TEST(LoadImage, BitmapsAndIconsFromFiles) {
    auto bmpPath = TempFile("q.bmp", MakeBmp(Quadrants(20, 10), 24));
    auto pngPath = TempFile("q.png", EncodePng(Quadrants(8, 8, true)));
    auto icoPath = TempFile("q.ico", MakeIco(Quadrants(16, 16, true)));

    HBITMAP bmp = static_cast<HBITMAP>(
        LoadImage(0, px::FromUtf8(bmpPath.string()).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(bmp, 0u);
    BITMAP info;
    ASSERT_EQ(GetObject(bmp, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 20);
    EXPECT_EQ(info.bmHeight, 10);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bmp);
    // Red in the top left shows that the rows were not turned over on loading. These checks come
    // before the blue fill below, which paints over the same bitmap.
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 17, 8), RGB(255, 255, 255));

    // An icon drawn over blue keeps the blue where it is transparent.
    HICON icon = static_cast<HICON>(
        LoadImage(0, px::FromUtf8(icoPath.string()).c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    ASSERT_NE(icon, 0u);
    RECT all{0, 0, 20, 10};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &all, blue);
    // The icon starts at x = 2, so DC pixel (2, 0) is icon pixel (0, 0), which is transparent, (3,
    // 1) is icon (1, 1) and (14, 2) is icon (12, 2). The bitmap is 10 rows high, so the icon's
    // lower rows fall outside it.
    EXPECT_TRUE(DrawIconEx(dc, 2, 0, icon, 16, 16, 0, 0, DI_NORMAL));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2 + 12, 2), RGB(0, 255, 0));

    HBITMAP png = static_cast<HBITMAP>(
        LoadImage(0, px::FromUtf8(pngPath.string()).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    EXPECT_NE(png, 0u);

    EXPECT_EQ(LoadImage(0, L"/nonexistent/file.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), 0u);
    // Read straight after the failed load, before another call can replace the error.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteDC(dc);
    for (HGDIOBJ h : {bmp, png, blue}) DeleteObject(h);
    DestroyIcon(icon);
    for (auto& p : {bmpPath, pngPath, icoPath}) std::filesystem::remove(p);
}
