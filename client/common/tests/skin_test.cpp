/*
 * Checks how skin images are looked up and loaded, using a small skin folder written anew for each
 * test. The fixture writes an ini with sections "0" and "1033" and puts only two of the listed
 * images on disk, so that a listed image, a listed one without a file and an unlisted one can be
 * told apart. A test picks a skin with SetSkinID, then compares the path or the handle it gets for
 * an index.
 */
#include "common/skin.h"

#include <gtest/gtest.h>

#include <string>

#include "suite_common_testing/program_folder.h"
#include "win_display.h"
#include "wingdi.h"

namespace {

using client::test::ProgramFolderTest;

// A 2 x 3 pixel, 24-bit BMP file.
std::string SmallBitmap() {
    std::string file;
    const auto put = [&file](uint32_t value, int bytes) {  // little-endian
        for (int i = 0; i < bytes; ++i) file += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const int rowSize = 8;  // two pixels of three bytes, padded to four
    const int pixels = rowSize * 3;
    file += "BM";
    // The whole file's size: 14 bytes of file header, 40 of info header and 24 of pixels make 78.
    put(14 + 40 + pixels, 4);
    put(0, 4);
    // The pixels start right after both headers, at byte 54.
    put(14 + 40, 4);
    put(40, 4);
    put(2, 4);
    put(3, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(pixels, 4);
    put(0, 4);  // resolution and colour counts
    put(0, 4);
    put(0, 4);
    put(0, 4);
    file += std::string(pixels, '\x7F');
    return file;
}

class SkinTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        Write("skin/skin.ini",
              "[0]\n0=login_bg.bmp\n1=button.bmp\n2=empty_in_1033.bmp\n56=tree.ico\n"
              "[1033]\n0=login_bg_en.bmp\n2=\n3=only_en.bmp\n");
        Write("skin/login_bg_en.bmp", SmallBitmap());
        Write("skin/button.bmp", SmallBitmap());
        // The chosen skin lives outside the fixture, so it is set back to 0 before and after each
        // test.
        SetSkinID(0);
    }
    void TearDown() override {
        SetSkinID(0);
        ProgramFolderTest::TearDown();
    }
    static std::wstring FileOf(int index) {
        const CString path = GetSkinImagePath(index);
        const int slash = path.ReverseFind(L'\\');
        // Without a backslash ReverseFind gives -1, and Mid(0) keeps the whole text.
        return path.IsEmpty() ? L"" : path.Mid(slash + 1).Str();
    }
};

TEST_F(SkinTest, ALanguagesSkinFallsBackToSectionZeroForWhatItDoesNotList) {
    const std::pair<int, std::wstring> english[] = {
        {0, L"login_bg_en.bmp"},              // the language's own image
        {1, L"button.bmp"},                   // missing key: section "0"
        {2, L"empty_in_1033.bmp"},            // empty value: as missing
        {3, L"only_en.bmp"},       {4, L""},  // nowhere
    };
    SetSkinID(1033);
    for (const auto& [index, file] : english) EXPECT_EQ(FileOf(index), file) << index;

    SetSkinID(0);
    EXPECT_EQ(FileOf(0), L"login_bg.bmp");
    EXPECT_EQ(FileOf(3), L"");
}

TEST_F(SkinTest, ThePathIsTheSkinFolderBesideTheProgram) {
    const CString path = GetSkinImagePath(1);
    EXPECT_EQ(px::NativePath(path), (program_ / "skin" / "button.bmp").string());
}

TEST_F(SkinTest, ImagesLoadFromTheirFilesAndMissingOnesGiveNull) {
    SetSkinID(1033);
    const HBITMAP bitmap = LoadSkinBitmap(0);
    ASSERT_NE(bitmap, 0u);
    BITMAP info{};
    // GetObject returns 0 on failure, which would leave info zeroed and the size checks
    // meaningless.
    ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 3);
    // The loaded bitmap belongs to the caller, so each handle got here is deleted.
    DeleteObject(bitmap);
    const HBITMAP fallback = LoadSkinBitmap(1);
    EXPECT_NE(fallback, 0u) << "through section 0";
    DeleteObject(fallback);
    EXPECT_EQ(LoadSkinBitmap(3), 0u) << "listed, but no file";
    EXPECT_EQ(LoadSkinBitmap(4), 0u) << "not listed";
    EXPECT_EQ(LoadSkinIcon(56), 0u) << "listed, but no file";
}

}  // namespace
