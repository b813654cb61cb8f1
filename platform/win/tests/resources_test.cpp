// The program's resource table compiled from resources/test.pxrc and the pictures of
// resources/test.pxpic: raw lookups, strings, the version block, pictures and accelerators as
// the programs load them, and the resource check that loads all of it.
#include <gtest/gtest.h>

#include "cstring.h"
#include "dialog_fixture.h"
#include "fileapi.h"
#include "gdi/gdi_object.h"
#include "gdi/icon.h"
#include "gdi_canvas.h"
#include "image/image.h"
#include "program_icon.h"
#include "px_ui_testing/resource_check.h"
#include "resource_layout.h"

using namespace px::win::test;

namespace {

// Adds nothing to DialogTest; it only gives these tests a suite name of their own.
class ResourcesTest : public DialogTest {};

TEST_F(ResourcesTest, RawResourcesAreFoundByIdNumberTextAndType) {
    HRSRC menu = FindResource(0, MAKEINTRESOURCE(IDR_MAIN), RT_MENU);
    ASSERT_NE(menu, 0u);
    // "#128" is the text form of the numeric id, so it has to give the same handle as IDR_MAIN.
    // The text is fixed and does not follow the define.
    EXPECT_EQ(FindResource(GetModuleHandle(nullptr), L"#128", RT_MENU), menu);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(0, menu)));
    ASSERT_NE(bytes, nullptr);
    // The template's first word is its version, 0 for the standard format and 1 for the extended
    // one. Or-ing its two bytes checks that both are zero.
    EXPECT_EQ(bytes[0] | bytes[1], 0);  // a standard menu template
    EXPECT_GT(SizeofResource(0, menu), 4u);

    HRSRC strip = FindResource(0, MAKEINTRESOURCE(IDP_STRIP), L"png");  // named types compare without case
    ASSERT_NE(strip, 0u);
    // The hex escape ends at P, which is no hex digit, so these are the first four bytes of a PNG
    // file's signature.
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(0, strip)), "\x89PNG", 4), 0);

    EXPECT_EQ(FindResource(0, MAKEINTRESOURCE(IDR_MAIN), RT_DIALOG), 0u);  // ids are per kind
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(FindResource(0, MAKEINTRESOURCE(4242), RT_MENU), 0u);
    EXPECT_EQ(FindResource(0x1234, MAKEINTRESOURCE(IDR_MAIN), RT_MENU), 0u);  // not the program's module
    EXPECT_EQ(LockResource(0), nullptr);
}

TEST_F(ResourcesTest, StringsLoadCutToTheBufferAndFeedCStringLoadString) {
    wchar_t buffer[64];
    EXPECT_EQ(LoadString(0, 131, buffer, 64), 2);
    EXPECT_STREQ(buffer, L"停止");
    // Four letters, a space, the emoji, a space and four letters make 11. With 16-bit characters
    // the emoji would take two and the count would be 12.
    EXPECT_EQ(LoadString(0, 150, buffer, 64), 11);  // the emoji is one wide character here
    EXPECT_STREQ(buffer, L"wide 😀 text");
    // A buffer of 7 holds 6 characters and the terminator, and the return value leaves the
    // terminator out.
    EXPECT_EQ(LoadString(px::kProgramInstance, 200, buffer, 7), 6);
    EXPECT_STREQ(buffer, L"A long");
    // String tables are stored in blocks of 16 ids. 132 lies in the block of 128 to 143 along with
    // 130 and 131, so its slot exists but has no text.
    EXPECT_EQ(LoadString(0, 132, buffer, 64), 0);  // in a block, but not defined
    EXPECT_EQ(LoadString(0, 9999, buffer, 64), 0);
    EXPECT_STREQ(buffer, L"");

    const wchar_t* kept = nullptr;
    // With a size of 0 the buffer argument is really the address of a pointer, which is set to the
    // resource's own text. That text need not end in a null, so the comparison below passes the
    // returned length.
    EXPECT_EQ(LoadString(0, 145, reinterpret_cast<LPWSTR>(&kept), 0), 6);
    EXPECT_EQ(std::wstring(kept, 6), L"名称不能为空");

    CString text(L"unchanged");
    EXPECT_TRUE(text.LoadString(130));
    EXPECT_EQ(text, L"Start");
    // A failed load returns FALSE and keeps the string's former text, unlike the raw call above,
    // which empties the buffer.
    EXPECT_FALSE(text.LoadString(132));
    EXPECT_EQ(text, L"Start");
}

TEST_F(ResourcesTest, TheRunningProgramHasTheBuildsVersionOthersNone) {
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileName(0, self, MAX_PATH), 0u);
    DWORD size = GetFileVersionInfoSize(self, nullptr);
    // VS_FIXEDFILEINFO alone is 13 DWORDs, or 52 bytes, and the block wraps it in a header, so a
    // valid block is larger.
    ASSERT_GT(size, 52u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfo(self, 0, size, block.data()));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // The path of a single backslash asks for the fixed info. The pointer returned leads into
    // block, which must outlive its use.
    ASSERT_TRUE(VerQueryValue(block.data(), L"\\", reinterpret_cast<LPVOID*>(&info), &length));
    EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit parts, the high one first: 0x00010000 is 1.0 and 0x00000001 is
    // 0.1. These values have to change along with the project's version.
    EXPECT_EQ(info->dwFileVersionMS, 0x00010000u);  // 1.0.0.1, the project's version
    EXPECT_EQ(info->dwFileVersionLS, 0x00000001u);
    LPVOID other = nullptr;
    EXPECT_FALSE(VerQueryValue(block.data(), L"\\StringFileInfo", &other, &length));

    EXPECT_EQ(GetFileVersionInfoSize(L"C:\\Windows\\other.exe", nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
}

TEST_F(ResourcesTest, PicturesLoadAsTheyWereDrawn) {
    HBITMAP layer = LoadBitmap(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDB_DRAW_LAYER));
    ASSERT_NE(layer, 0u);
    BITMAP info{};
    GetObject(layer, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 27);
    EXPECT_EQ(info.bmHeight, 21);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, layer);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 255));  // the mask colour
    EXPECT_EQ(GetPixel(dc, 4, 10), RGB(0, 0, 0));     // the first glyph's bar
    // The DC goes first, since a bitmap still selected into one cannot be deleted.
    DeleteDC(dc);
    DeleteObject(layer);
    EXPECT_EQ(LoadBitmap(0, MAKEINTRESOURCE(IDB_DRAW_LAYER)), 0u);  // no system bitmaps

    // Icons and cursors from resources are shared; instance 0 keeps the stock ones.
    HICON icon = LoadIcon(px::kProgramInstance, MAKEINTRESOURCE(IDI_APP));
    ASSERT_NE(icon, 0u);
    // A second load gives the same handle because the icon is shared, which is also why this test
    // never destroys it.
    EXPECT_EQ(LoadIcon(px::kProgramInstance, MAKEINTRESOURCE(IDI_APP)), icon);
    EXPECT_EQ(px::win::GetIcon(icon)->image->Width(), 32);
    // Without LR_SHARED, LoadImage makes an icon that belongs to the caller. The requested size
    // picks the 16-pixel image of the same resource.
    auto small =
        static_cast<HICON>(LoadImage(px::kProgramInstance, MAKEINTRESOURCE(IDI_APP), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(small, 0u);
    EXPECT_NE(small, icon);
    EXPECT_EQ(px::win::GetIcon(small)->image->Width(), 16);
    DestroyIcon(small);
    EXPECT_NE(LoadIcon(0, IDI_APPLICATION), 0u);

    HCURSOR cursor = LoadCursor(px::kProgramInstance, MAKEINTRESOURCE(IDC_HAND_CURSOR));
    ASSERT_NE(cursor, 0u);
    ICONINFO hot{};
    ASSERT_TRUE(GetIconInfo(cursor, &hot));
    EXPECT_FALSE(hot.fIcon);
    EXPECT_EQ(hot.xHotspot, 5u);
    EXPECT_EQ(hot.yHotspot, 1u);
    // GetIconInfo hands out new bitmaps that the caller has to delete; the cursor itself is shared
    // and stays.
    DeleteObject(hot.hbmColor);
    DeleteObject(hot.hbmMask);
    EXPECT_EQ(LoadCursor(px::kProgramInstance, MAKEINTRESOURCE(4242)), 0u);
}

TEST_F(ResourcesTest, IconsAndCursorsFromResourcesDrawWithTheirTransparency) {
    // Grey is the canvas background, so a grey pixel in the expectations means that nothing was
    // drawn there.
    constexpr COLORREF kGrey = RGB(128, 128, 128), kBlue = RGB(0x1E, 0x5A, 0xA8), kWhite = RGB(255, 255, 255);
    px::win::test::Canvas canvas(48, 48);
    HICON icon = LoadIcon(px::kProgramInstance, MAKEINTRESOURCE(IDI_APP));
    auto small =
        static_cast<HICON>(LoadImage(px::kProgramInstance, MAKEINTRESOURCE(IDI_APP), IMAGE_ICON, 16, 16, 0));
    HCURSOR hand = LoadCursor(px::kProgramInstance, MAKEINTRESOURCE(IDC_HAND_CURSOR));
    ASSERT_NE(icon, 0u);
    ASSERT_NE(small, 0u);
    ASSERT_NE(hand, 0u);

    struct Case {
        const char* name;
        HICON icon;
        int size;  // 0: DrawIcon
        // Canvas points with the colour each must have after drawing at the origin.
        std::vector<std::pair<POINT, COLORREF>> expected;
    };
    // The points tell the images apart. At (8, 8) the 16-pixel image is blue, while the shrunk
    // 32-pixel one is white, because that point comes from around (16, 16) of the larger picture.
    // Points such as (32, 16) and (20, 8) lie just outside the drawn square and show that the size
    // was kept.
    const Case cases[] = {
        {"the 32-pixel image at its size",
         icon,
         0,
         {{{16, 4}, kBlue}, {{16, 16}, kWhite}, {{0, 0}, kGrey}, {{31, 31}, kGrey}, {{32, 16}, kGrey}}},
        {"the 16-pixel image of the same resource",
         small,
         16,
         {{{8, 2}, kBlue}, {{8, 8}, kBlue}, {{0, 0}, kGrey}}},
        {"the 32-pixel image shrunk", icon, 16, {{{8, 8}, kWhite}, {{8, 1}, kBlue}, {{20, 8}, kGrey}}},
        {"the cursor's outline around its transparent corners",
         hand,
         0,
         {{{5, 0}, RGB(0, 0, 0)},
          {{5, 1}, kWhite},
          {{4, 0}, kGrey},
          {{4, 7}, kGrey},
          {{5, 7}, RGB(0, 0, 0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing before each case keeps the pixels of the previous icon from showing through
        // transparent parts.
        canvas.clear(kGrey);
        ASSERT_TRUE(c.size ? DrawIconEx(canvas.Dc(), 0, 0, c.icon, c.size, c.size, 0, 0, DI_NORMAL)
                           : DrawIcon(canvas.Dc(), 0, 0, c.icon));
        for (auto [p, colour] : c.expected) EXPECT_EQ(canvas.At(p.x, p.y), colour) << p.x << "," << p.y;
    }
    // Only the icon made by LoadImage is owned here; the other two handles are shared.
    DestroyIcon(small);
}

// The icon of the program's file association: its largest image, by position or by id.
TEST_F(ResourcesTest, TheProgramsIconIsAPngOfItsLargestImage) {
    const std::vector<uint8_t> first = px::win::ProgramIconPng(0);
    // Zero or a positive number is a position among the icons, a negative one a negated resource
    // id, so -128 asks for icon 128.
    EXPECT_EQ(px::win::ProgramIconPng(-IDI_APP), first);
    const px::win::DecodeResult png = px::win::DecodePng(first);
    ASSERT_TRUE(png.image) << png.error;
    EXPECT_EQ(png.image->width, 32);
    EXPECT_EQ(png.image->height, 32);
    EXPECT_EQ(png.image->At(16, 16), 0xFFFFFFFFu);  // the white bar
    // The top byte of a pixel is its alpha, and 0 there means fully transparent whatever the
    // colour.
    EXPECT_EQ(png.image->At(0, 0) >> 24, 0u);       // a transparent corner
    // 1 is a position past the last icon, 4242 an id no icon has, and 70000 a number too large for
    // a 16-bit id. Each gives an empty result.
    for (int missing : {1, -4242, -70000}) EXPECT_TRUE(px::win::ProgramIconPng(missing).empty()) << missing;
}

TEST_F(ResourcesTest, AcceleratorTablesKeepTheirEntriesAndMayBeEmpty) {
    HACCEL table = LoadAccelerators(0, MAKEINTRESOURCE(IDR_MAIN));
    ASSERT_NE(table, 0u);
    ACCEL entries[4];
    // Without a buffer the call copies nothing and returns the number of entries.
    ASSERT_EQ(CopyAcceleratorTable(table, nullptr, 0), 2);
    ASSERT_EQ(CopyAcceleratorTable(table, entries, 4), 2);
    EXPECT_EQ(entries[0].fVirt, 0);
    // fVirt 0 makes the key a character code, and Ctrl with the 15th letter, O, produces character
    // 15. The next entry names a virtual key instead, so it has to state Ctrl as a flag.
    EXPECT_EQ(entries[0].key, 15);  // Ctrl+O as a character
    EXPECT_EQ(entries[0].cmd, ID_FILE_OPEN);
    EXPECT_EQ(entries[1].fVirt, FVIRTKEY | FCONTROL);
    EXPECT_EQ(entries[1].key, 0x74);  // VK_F5
    EXPECT_EQ(entries[1].cmd, ID_VIEW_GRID);
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 0);

    HACCEL empty = LoadAccelerators(0, MAKEINTRESOURCE(IDR_EMPTY));
    // The handle is what shows that the table exists, since a count of 0 is also what the
    // destroyed table gave above.
    EXPECT_NE(empty, 0u);
    EXPECT_EQ(CopyAcceleratorTable(empty, nullptr, 0), 0);
    DestroyAcceleratorTable(empty);
}

TEST_F(ResourcesTest, EveryResourceOfTheProgramLoads) {
    // Each problem comes back as one line of text, so a failure prints the whole list.
    std::vector<std::string> problems = px::ui_testing::CheckProgramResources();
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST_F(ResourcesTest, TheCheckReportsADialogWhoseControlsCannotBeMade) {
    // A resource table where dialog 102's combo box class does not exist.
    ASSERT_TRUE(px::ui_testing::CheckProgramResources().empty());
    // The same template under another id, with its combo box renamed to a class nobody registered.
    static const std::vector<uint8_t> broken = TemplateWithClassRenamed(IDD_FORMAT, u"ComboBox", u"ComboBoy");
    // The entry holds a pointer into broken, and both are static so that they stay valid after
    // this test returns. The id 777 keeps it apart from the intact dialog 102.
    static const px::ResourceEntry entry{RT_DIALOG, 777, broken.data(), static_cast<DWORD>(broken.size())};
    ASSERT_TRUE(px::RegisterProgramResources(&entry, 1));
    std::vector<std::string> problems = px::ui_testing::CheckProgramResources();
    // One bad control gives two problems, in this order: the control whose class is unknown, then
    // the dialog that could not be created because of it.
    ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
    EXPECT_EQ(problems[0], "DIALOG 777: control 1005 is of the unregistered class ComboBoy");
    EXPECT_EQ(problems[1], "DIALOG 777: cannot be created");
    // The same id of the same kind cannot be registered twice.
    EXPECT_FALSE(px::RegisterProgramResources(&entry, 1));
}

}  // namespace
