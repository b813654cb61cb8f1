/*
 * Checks the translation and restoring of menu texts, mostly on a fake menu store and once on real
 * window menus. TranslateMenu takes keys from a section of the language file and writes through
 * the access set by SetMenuTextAccess, while RestoreMenuText takes the texts from the menu's
 * template. The fixture therefore describes menu 178 twice, as live items and as template bytes,
 * and the two must be kept in step. The access is a shared pointer that has to be set before
 * either call and cleared before its object goes away.
 */
#include "common/menu_translation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/language.h"
#include "common/window_menu_text.h"
#include "resources.h"
#include "suite_common_testing/program_folder.h"
#include "winuser.h"

namespace {

using client::test::ProgramFolderTest;

// Menus as the translation sees them: items with a command id or a pop-up, and the program's
// menu templates.
class FakeMenus : public MenuTextAccess {
public:
    // A non-zero popup makes the entry a pop-up, whose id stays 0; an entry with neither id nor
    // popup is a separator.
    struct Item {
        UINT id = 0;
        std::wstring text;
        HMENU popup = 0;
    };
    std::map<HMENU, std::vector<Item>> menus;
    std::map<UINT, std::vector<uint8_t>> templates;

    // An unknown handle becomes an empty menu and counts 0 items, while a position beyond the end
    // throws in the functions below, so a walk that runs too far fails the test.
    int GetMenuItemCount(HMENU menu) override { return static_cast<int>(menus[menu].size()); }
    UINT GetMenuItemID(HMENU menu, int position) override { return menus[menu].at(position).id; }
    HMENU GetSubMenu(HMENU menu, int position) override { return menus[menu].at(position).popup; }
    // By position, only the given menu is touched. By command, the search goes depth first through
    // the pop-ups and changes the first match: 32994 from menu 1 is sought in menu 2, then in menu
    // 3, and found in menu 4.
    BOOL SetMenuItemText(HMENU menu, UINT item, BOOL byPosition, LPCWSTR text) override {
        if (byPosition) {
            menus[menu].at(item).text = text;
            return TRUE;
        }
        for (Item& entry : menus[menu]) {
            // The nested call may insert into the map, but std::map keeps references to its other
            // elements valid, so this loop can go on. A pop-up's own id is not compared.
            if (entry.popup && SetMenuItemText(entry.popup, item, FALSE, text)) return TRUE;
            if (!entry.popup && entry.id == item) {
                entry.text = text;
                return TRUE;
            }
        }
        return FALSE;
    }
    // Returns false and leaves the bytes alone when the menu has no template.
    bool LoadMenuTemplate(UINT menuId, std::vector<uint8_t>& bytes) override {
        const auto found = templates.find(menuId);
        if (found == templates.end()) return false;
        bytes = found->second;
        return true;
    }

    std::wstring Text(HMENU menu, int position) { return menus[menu].at(position).text; }
};

constexpr WORD kPopup = 0x10;
// Marks the last entry of its level, after which a reader continues one level up.
constexpr WORD kEnd = 0x80;

// A standard menu template, written as the resource compiler writes it.
class TemplateWriter {
public:
    // A standard template starts with two words, version and offset, both 0 here.
    TemplateWriter() { Words({0, 0}); }
    // A pop-up has no id word. The entries that follow belong to it until one carries kEnd, so the
    // order of the calls alone gives the nesting.
    TemplateWriter& Popup(WORD flags, const std::wstring& text) {
        Words({static_cast<WORD>(kPopup | flags)});
        return Text(text);
    }
    TemplateWriter& Command(WORD flags, WORD id, const std::wstring& text) {
        Words({flags, id});
        return Text(text);
    }
    std::vector<uint8_t> bytes;

private:
    // Low byte first: 32874 is 0x806A and is stored as 6A 80.
    void Words(std::initializer_list<WORD> words) {
        for (WORD word : words) {
            bytes.push_back(static_cast<uint8_t>(word));
            bytes.push_back(static_cast<uint8_t>(word >> 8));
        }
    }
    // Writes one 16-bit unit per character, which suffices for characters up to 0xFFFF, and a
    // closing zero. An empty text is just that zero.
    TemplateWriter& Text(const std::wstring& text) {
        for (wchar_t ch : text) Words({static_cast<WORD>(ch)});
        Words({0});
        return *this;
    }
};

class MenuTranslationTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Menu 178: pop-up 0 "日志" (clear log, a separator, export), pop-up 1 "设备" (sort by
        // address, and pop-up "排序" with sort by name).
        menus_.menus[1] = {{0, L"日志", 2}, {0, L"设备", 3}};
        // The middle entry, without id or text, is the separator.
        menus_.menus[2] = {{32874, L"清除日志信息"}, {0, L""}, {32875, L"导出"}};
        menus_.menus[3] = {{32993, L"按地址排序"}, {0, L"排序", 4}};
        menus_.menus[4] = {{32994, L"按名称排序"}};
        // kEnd on "设备" closes the top level, yet its own entries still follow. In the same way
        // "排序" closes the level of "设备", and the last command closes its own.
        menus_.templates[178] = TemplateWriter()
                                    .Popup(0, L"日志")
                                    .Command(0, 32874, L"清除日志信息")
                                    .Command(0, 0, L"")
                                    .Command(kEnd, 32875, L"导出")
                                    .Popup(kEnd, L"设备")
                                    .Command(0, 32993, L"按地址排序")
                                    .Popup(kEnd, L"排序")
                                    .Command(kEnd, 32994, L"按名称排序")
                                    .bytes;
        SetMenuTextAccess(&menus_);
        Write("Data/config.ini",
              "[Selected Language]\nLanguage ID=1033\n[Language ID to File]\n"
              "1033=language\\English.lan\n");
    }
    void TearDown() override {
        // Cleared first, because the pointer refers to a member of this fixture.
        SetMenuTextAccess(nullptr);
        ProgramFolderTest::TearDown();
    }
    // The menu section comes last in the file, so the given keys land in it. The file must exist
    // before InitLanguage selects it.
    void UseLanguageFile(const std::string& menuSection) {
        Write("language/English.lan", "[Language Info]\nLanguage ID=1033\n[178]\n" + menuSection);
        ASSERT_EQ(InitLanguage(), kLangEnglish);
    }
    // Every text of menu 178, pop-ups and items in order.
    std::vector<std::wstring> Texts() {
        return {menus_.Text(1, 0), menus_.Text(2, 0), menus_.Text(2, 1), menus_.Text(2, 2),
                menus_.Text(1, 1), menus_.Text(3, 0), menus_.Text(3, 1), menus_.Text(4, 0)};
    }

    FakeMenus menus_;
};

TEST_F(MenuTranslationTest, APopupsKeyChangesItsCaptionAndNotTheItemsUnderIt) {
    // "|0" is the pop-up at position 0 and differs from a plain 0, which would be a command id.
    UseLanguageFile("|0=Log\n");
    TranslateMenu(1, 178u);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Log", L"清除日志信息", L"", L"导出", L"设备",
                                                  L"按地址排序", L"排序", L"按名称排序"}));
}

TEST_F(MenuTranslationTest, CommandsGoByTheirIdAndNestedPopupsByTheirPath) {
    // "|1|1" is a path of positions: entry 1 of the bar, then entry 1 inside it, which is "排序".
    // The plain key 0 matches the separator's id and must still not give it a text.
    UseLanguageFile("|0=Log\n32874=Clear log\n|1=Device\n|1|1=Sort\n32994=By name\n0=never a separator\n");
    TranslateMenu(1, 178u);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Log", L"Clear log", L"", L"导出", L"Device",
                                                  L"按地址排序", L"Sort", L"By name"}));
}

// The overload with a name reads that section in place of [178]; the "|1" path works as before.
TEST_F(MenuTranslationTest, ASectionNameCanStandForTheMenuId) {
    Write("language/English.lan", "[Language Info]\nLanguage ID=1033\n[popups]\n|1=Device\n");
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    TranslateMenu(1, L"popups");
    EXPECT_EQ(menus_.Text(1, 1), L"Device");
}

TEST_F(MenuTranslationTest, RestoringSetsEveryTextBackFromTheMenuResource) {
    UseLanguageFile(
        "|0=Log\n32874=Clear log\n32875=Export\n|1=Device\n32993=By address\n|1|1=Sort\n32994=By name\n");
    TranslateMenu(1, 178u);
    // Makes sure that the deepest item really was translated, as restoring would otherwise prove
    // nothing.
    ASSERT_EQ(menus_.Text(4, 0), L"By name");
    RestoreMenuText(1, 178);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"日志", L"清除日志信息", L"", L"导出", L"设备",
                                                  L"按地址排序", L"排序", L"按名称排序"}));
}

TEST_F(MenuTranslationTest, WithoutALanguageFileTranslatingRestoresTheResourceTexts) {
    // The stale texts stand for what an earlier language left in the menu, so the call must write
    // and not merely skip.
    menus_.menus[2][0].text = L"stale";
    menus_.menus[3][1].text = L"stale";
    Write("Data/config.ini", "[Selected Language]\nLanguage ID=0\n");
    ASSERT_EQ(InitLanguage(), 0);
    TranslateMenu(1, 178u);
    EXPECT_EQ(menus_.Text(2, 0), L"清除日志信息");
    EXPECT_EQ(menus_.Text(3, 1), L"排序");
}

TEST_F(MenuTranslationTest, ACutTemplateStopsTheWalkWhereItEnds) {
    std::vector<uint8_t>& bytes = menus_.templates[178];
    menus_.menus[4][0].text = L"stale";
    // The last text is 5 characters and a zero, 12 bytes in all. Cutting 5 leaves 7, three
    // characters and a half, so the item can't be read and keeps its text, while those before it
    // are restored.
    bytes.resize(bytes.size() - 5);  // into the last item's text
    RestoreMenuText(1, 178);
    EXPECT_EQ(menus_.Text(3, 1), L"排序");
    EXPECT_EQ(menus_.Text(4, 0), L"stale");
}

// The access the programs install, over real menus: translation and restoring change texts
// only, so pop-ups, states and owner-drawn data stay.
TEST_F(MenuTranslationTest, WindowMenusKeepEverythingButTheirTexts) {
    // These are static because the entry points at the template's bytes and the registration
    // outlasts the fixture; it is also done only once if the test is repeated.
    static const std::vector<uint8_t> kTemplate = menus_.templates[178];
    static const px::ResourceEntry kEntry{RT_MENU, 178, kTemplate.data(),
                                          static_cast<DWORD>(kTemplate.size())};
    static const bool registered = px::RegisterProgramResources(&kEntry, 1);
    ASSERT_TRUE(registered);
    WindowMenuTextAccess access;
    SetMenuTextAccess(&access);
    const HMENU menu = LoadMenuIndirect(kTemplate.data());
    ASSERT_TRUE(IsMenu(menu));
    // The handles are kept to show later that the pop-ups are the same ones and weren't rebuilt.
    const HMENU log = GetSubMenu(menu, 0);
    const HMENU sort = GetSubMenu(GetSubMenu(menu, 1), 1);
    // EnableMenuItem returns the previous state, so this also confirms that the item started
    // enabled.
    ASSERT_TRUE(EnableMenuItem(menu, 32874, MF_GRAYED) == MF_ENABLED);
    // For an owner-drawn item this argument is the program's data and not a string, so nothing may
    // read it as text. The file has a key for 32875, so the item does face a translation.
    ASSERT_TRUE(ModifyMenu(menu, 32875, MF_OWNERDRAW, 32875, reinterpret_cast<LPCWSTR>(uintptr_t{0xABCDEF})));
    auto text = [](HMENU m, UINT item, UINT flags) {
        wchar_t buffer[64] = {};
        GetMenuString(m, item, buffer, 64, flags);
        return std::wstring(buffer);
    };

    UseLanguageFile("|0=Log\n32874=Clear log\n32875=Export\n|1|1=Sort\n32994=By name\n");
    TranslateMenu(menu, 178u);
    EXPECT_EQ(text(menu, 0, MF_BYPOSITION), L"Log");
    EXPECT_EQ(text(menu, 32874, MF_BYCOMMAND), L"Clear log");
    EXPECT_EQ(text(menu, 32994, MF_BYCOMMAND), L"By name");
    EXPECT_EQ(GetSubMenu(menu, 0), log);
    EXPECT_EQ(GetSubMenu(GetSubMenu(menu, 1), 1), sort);
    EXPECT_EQ(GetMenuState(menu, 32874, MF_BYCOMMAND), MF_GRAYED);
    MENUITEMINFO info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfo(menu, 32875, FALSE, &info));
    EXPECT_EQ(info.fType, MFT_OWNERDRAW);
    EXPECT_EQ(info.dwItemData, 0xABCDEFu);
    EXPECT_EQ(GetMenuItemID(log, 1), 0u);  // the separator stays one
    EXPECT_EQ(GetMenuState(log, 1, MF_BYPOSITION), MF_SEPARATOR);

    RestoreMenuText(menu, 178);
    EXPECT_EQ(text(menu, 0, MF_BYPOSITION), L"日志");
    EXPECT_EQ(text(menu, 32994, MF_BYCOMMAND), L"按名称排序");
    EXPECT_EQ(text(GetSubMenu(menu, 1), 1, MF_BYPOSITION), L"排序");
    // The local access ends with this test, so the shared pointer is moved off it first.
    SetMenuTextAccess(&menus_);
    DestroyMenu(menu);
}

}  // namespace
