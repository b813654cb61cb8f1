// Image lists: strips cut into images, transparency from masks, mask colours and icons, the
// background colour, 16-bit colour depth, the highlight tint, and handles that are gone.
#include "control_test.h"

using namespace px::win::test;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

uint32_t Word(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// A strip of `count` images of width x height, image i filled with colours[i], its top-left
// pixel `corner` when given.
HBITMAP Strip(int width, int height, const std::vector<COLORREF>& colours, COLORREF corner = CLR_INVALID) {
    const int count = static_cast<int>(colours.size());
    std::vector<uint32_t> bits(static_cast<size_t>(width) * count * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * count; ++x)
            bits[static_cast<size_t>(y) * width * count + x] =
                (x % width == 0 && y == 0 && corner != CLR_INVALID) ? Word(corner) : Word(colours[x / width]);
    return CreateBitmap(width * count, height, 1, 32, bits.data());
}

// Draws image i on a red memory bitmap and returns two pixels: inside (1,1) and the corner (0,0).
std::pair<COLORREF, COLORREF> Drawn(HIMAGELIST list, int i, UINT style = ILD_NORMAL) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP target = CreateBitmap(32, 32, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    const RECT all{0, 0, 32, 32};
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(dc, &all, red);
    DeleteObject(red);
    EXPECT_TRUE(ImageList_Draw(list, i, dc, 0, 0, style));
    const std::pair<COLORREF, COLORREF> result{GetPixel(dc, 1, 1), GetPixel(dc, 0, 0)};
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    return result;
}

}  // namespace

TEST_F(ControlTest, ImageListsCutStripsAndKeepTransparency) {
    HIMAGELIST list = ImageList_Create(16, 15, ILC_COLOR32 | ILC_MASK, 4, 4);
    ASSERT_NE(list, 0u);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(std::make_pair(cx, cy), std::make_pair(16, 15));
    HBITMAP three = Strip(16, 15, {kBlue, RGB(0, 255, 0), RGB(1, 2, 3)});
    EXPECT_EQ(ImageList_Add(list, three, 0), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    EXPECT_EQ(Drawn(list, 1).first, RGB(0, 255, 0));

    // A mask colour: the magenta corner shows what lies under it.
    HBITMAP keyed = Strip(16, 15, {kBlue}, kMagenta);
    EXPECT_EQ(ImageList_AddMasked(list, keyed, kMagenta), 3);
    EXPECT_EQ(Drawn(list, 3), std::make_pair(kBlue, kRed));
    // A background colour fills transparent pixels, unless drawn ILD_TRANSPARENT.
    EXPECT_EQ(ImageList_SetBkColor(list, RGB(0, 0, 128)), CLR_NONE);
    EXPECT_EQ(Drawn(list, 3).second, RGB(0, 0, 128));
    EXPECT_EQ(Drawn(list, 3, ILD_TRANSPARENT).second, kRed);
    ImageList_SetBkColor(list, CLR_NONE);
    // A mask bitmap: white is transparent.
    std::vector<uint16_t> maskRows(15, 0);
    maskRows[0] = 0x0080;  // the first pixel of the first row (bits from the left, big-endian bytes)
    HBITMAP mask = CreateBitmap(16, 15, 1, 1, maskRows.data());
    EXPECT_EQ(ImageList_Add(list, keyed, mask), 4);
    EXPECT_EQ(Drawn(list, 4), std::make_pair(kBlue, kRed));
    // Selected images are tinted with the highlight colour.
    EXPECT_NE(Drawn(list, 0, ILD_SELECTED).first, kBlue);
    EXPECT_NE(Drawn(list, 0, ILD_SELECTED).first, kRed);

    EXPECT_TRUE(ImageList_Remove(list, 1));
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    EXPECT_FALSE(ImageList_Remove(list, 9));
    EXPECT_FALSE(ImageList_Draw(list, 4, CreateCompatibleDC(0), 0, 0, ILD_NORMAL));
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Draw(list, 0, 0, 0, 0, ILD_NORMAL));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_EQ(ImageList_Add(list, three, 0), -1);
    EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR32, 1, 1), 0u);
    for (HBITMAP b : {three, keyed, mask}) DeleteObject(b);
}

TEST_F(ControlTest, ImageListsTakeIconsAtTheirSizeAndDepth) {
    // A 32 x 32 icon, blue with a transparent top-left quarter (its mask is white there).
    std::vector<uint32_t> colour(32 * 32, Word(kBlue));
    std::vector<uint8_t> maskBits(4 * 32, 0);
    for (int y = 0; y < 16; ++y)
        maskBits[static_cast<size_t>(y) * 4] = maskBits[static_cast<size_t>(y) * 4 + 1] = 0xFF;
    ICONINFO info;
    info.hbmColor = CreateBitmap(32, 32, 1, 32, colour.data());
    info.hbmMask = CreateBitmap(32, 32, 1, 1, maskBits.data());
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
    auto [inside, corner] = Drawn(list, 0);
    EXPECT_EQ(corner, kRed);  // scaled down, the quarter is still transparent
    HDC dc = CreateCompatibleDC(0);
    HBITMAP target = CreateBitmap(16, 16, 1, 32, nullptr);
    SelectObject(dc, target);
    ImageList_Draw(list, 0, dc, 0, 0, ILD_NORMAL);
    EXPECT_EQ(GetPixel(dc, 12, 12), kBlue);
    DeleteDC(dc);
    DeleteObject(target);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 5, icon), -1);
    ImageList_Destroy(list);

    // Sixteen bits keep five per channel; without a mask every pixel shows.
    HIMAGELIST shallow = ImageList_Create(16, 16, ILC_COLOR16, 1, 1);
    HBITMAP odd = Strip(16, 16, {RGB(0x13, 0x57, 0x9B)});
    ImageList_Add(shallow, odd, 0);
    EXPECT_EQ(Drawn(shallow, 0).first, RGB(0x10 | 0x10 >> 5, 0x50 | 0x50 >> 5, 0x98 | 0x98 >> 5));
    ImageList_AddIcon(shallow, icon);
    EXPECT_EQ(Drawn(shallow, 1).second, RGB(0, 0, 0));  // the icon's transparent corner, opaque
    ImageList_Destroy(shallow);
    DeleteObject(odd);
    DestroyIcon(icon);
}
