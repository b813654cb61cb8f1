// Menus as data: loaded from the test resources' menu template, and edited the way the
// programs' menu classes do (pruning by command, owner-drawn items, translation by item info).
#include <gtest/gtest.h>

#include <string>

#include "resources/resource.h"
#include "winuser.h"

namespace {

// Checks menu handles by editing them and reading the result back through the same API. The
// fixture loads a fresh menu from the resources for each of its tests and keeps handles into it,
// so edits made by one test do not reach the next. Calls given the bar with a command identifier
// act on items inside its pop-ups, which is why many edits go through the bar and are verified
// through a pop-up handle. The MenuObjects tests skip the fixture and build menus by hand or from
// template words, so they destroy what they create.
std::wstring Text(HMENU menu, UINT item, UINT flags) {
    wchar_t buffer[64];
    GetMenuString(menu, item, buffer, 64, flags);
    return buffer;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        menu_ = LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDR_MAIN));
        ASSERT_TRUE(IsMenu(menu_));
        // The pop-ups are found by position: File is 0 and View is 1 on the bar, and the zoom
        // pop-up is item 1 of View. Reordering the resource breaks these lookups.
        file_ = GetSubMenu(menu_, 0);
        view_ = GetSubMenu(menu_, 1);
        zoom_ = GetSubMenu(view_, 1);
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp has failed, hence the check. Destroying
        // the bar takes the attached pop-ups with it, so the other handles need no cleanup.
        if (IsMenu(menu_)) DestroyMenu(menu_);
    }

    // Only menu_ is destroyed by the fixture; the other three refer to pop-ups inside it and go
    // stale once their pop-up is deleted.
    HMENU menu_ = 0, file_ = 0, view_ = 0, zoom_ = 0;
};

TEST_F(MenuTest, LoadedMenuKeepsOrderSeparatorsPopupsAndStates) {
    ASSERT_EQ(GetMenuItemCount(menu_), 3);
    EXPECT_EQ(Text(menu_, 0, MF_BYPOSITION), L"&File");
    EXPECT_EQ(GetMenuItemID(menu_, 0), static_cast<UINT>(-1));  // pop-ups have no command
    EXPECT_EQ(GetMenuItemID(menu_, 2), static_cast<UINT>(ID_HELP_ABOUT));
    EXPECT_EQ(GetSubMenu(menu_, 2), 0u);

    ASSERT_EQ(GetMenuItemCount(file_), 4);
    EXPECT_EQ(GetMenuItemID(file_, 0), static_cast<UINT>(ID_FILE_OPEN));
    EXPECT_EQ(GetMenuState(file_, ID_FILE_SAVE, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(file_, 2, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(view_, ID_VIEW_GRID, MF_BYCOMMAND), MF_CHECKED);
    // A pop-up: its item count in the high byte, its flags in the low one.
    EXPECT_EQ(GetMenuState(view_, 1, MF_BYPOSITION), (2u << 8) | MF_POPUP);
    // A missing item gives -1, because 0 is already the state of a plain enabled, unchecked item.
    EXPECT_EQ(GetMenuState(menu_, 99999, MF_BYCOMMAND), static_cast<UINT>(-1));

    // By command, items are found inside pop-ups, at any depth.
    EXPECT_EQ(Text(menu_, ID_VIEW_ZOOM_OUT, MF_BYCOMMAND), L"Out");
    // Room for three characters and the terminator, so "&Open" is cut to "&Op" and 3 is returned.
    // The null buffer below gets the full length, 5.
    wchar_t cut[4];
    EXPECT_EQ(GetMenuString(menu_, ID_FILE_OPEN, cut, 4, MF_BYCOMMAND), 3);
    EXPECT_STREQ(cut, L"&Op");
    EXPECT_EQ(GetMenuString(menu_, ID_FILE_OPEN, nullptr, 0, MF_BYCOMMAND), 5);
}

TEST_F(MenuTest, EditingByPositionAndByCommand) {
    // Pruning by command reaches into pop-ups; DeleteMenu takes a pop-up with it.
    EXPECT_TRUE(DeleteMenu(menu_, ID_FILE_SAVE, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(file_), 3);
    EXPECT_TRUE(DeleteMenu(view_, 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(zoom_));
    // The zoom commands went away with their pop-up, so the search by command finds nothing.
    EXPECT_FALSE(DeleteMenu(menu_, ID_VIEW_ZOOM_IN, MF_BYCOMMAND));

    // RemoveMenu keeps the pop-up for use elsewhere.
    EXPECT_TRUE(RemoveMenu(menu_, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(view_));
    // Attaching the pop-up again puts it back under the bar, so TearDown frees it. With View
    // removed the bar had two items, so it returns at position 2.
    EXPECT_TRUE(AppendMenu(menu_, MF_POPUP | MF_STRING, view_, L"&View"));
    EXPECT_EQ(GetSubMenu(menu_, 2), view_);

    EXPECT_TRUE(InsertMenu(file_, 0, MF_BYPOSITION | MF_STRING, 40001, L"&New"));
    EXPECT_TRUE(
        InsertMenu(menu_, IDCANCEL, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr));  // before Exit, in File
    EXPECT_TRUE(
        InsertMenu(file_, static_cast<UINT>(-1), MF_BYPOSITION | MF_STRING | MF_GRAYED, 40002, L"Last"));
    // File held Open, a separator and Exit after the deletions. New goes in front, the second
    // separator lands before Exit, and position -1 appends Last. Separators report the identifier
    // 0.
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(file_); ++i) ids.push_back(GetMenuItemID(file_, i));
    EXPECT_EQ(ids, (std::vector<UINT>{40001, ID_FILE_OPEN, 0, 0, IDCANCEL, 40002}));
    EXPECT_FALSE(InsertMenu(file_, 55555, MF_BYCOMMAND | MF_STRING, 1, L"nowhere"));
    EXPECT_FALSE(AppendMenu(file_, MF_POPUP, 0x7777, L"not a menu"));
}

TEST_F(MenuTest, OwnerDrawnItemsKeepPointerSizedDataAndTheirIds) {
    // An owner-drawn menu class swaps items for owner-drawn ones with its own record and ids -2/-1/0.
    static int record = 0;
    // With MF_OWNERDRAW the text parameter carries the item's data, so the record's address
    // travels as a string pointer.
    const auto data = reinterpret_cast<LPCWSTR>(&record);
    ASSERT_TRUE(ModifyMenu(file_, 0, MF_BYPOSITION | MF_OWNERDRAW, static_cast<UINT_PTR>(-2), data));
    EXPECT_EQ(GetMenuItemID(file_, 0), static_cast<UINT>(-2));
    EXPECT_EQ(GetMenuState(file_, 0, MF_BYPOSITION) & MF_OWNERDRAW, MF_OWNERDRAW);
    MENUITEMINFO info;
    info.fMask = MIIM_DATA | MIIM_FTYPE | MIIM_ID;
    ASSERT_TRUE(GetMenuItemInfo(file_, 0, TRUE, &info));
    EXPECT_EQ(info.dwItemData, reinterpret_cast<ULONG_PTR>(&record));
    EXPECT_EQ(info.fType, MFT_OWNERDRAW);
    EXPECT_EQ(info.wID, static_cast<UINT>(-2));
    EXPECT_EQ(Text(file_, 0, MF_BYPOSITION), L"&Open");  // the text stays readable

    // An owner-drawn separator keeps both types and its data.
    ASSERT_TRUE(ModifyMenu(file_, 0, MF_BYPOSITION | MF_OWNERDRAW | MF_SEPARATOR, 0, data));
    // info still has the mask set above, so the same three fields are refilled.
    ASSERT_TRUE(GetMenuItemInfo(file_, 0, TRUE, &info));
    EXPECT_EQ(info.fType, MFT_OWNERDRAW | MFT_SEPARATOR);
    EXPECT_EQ(info.dwItemData, reinterpret_cast<ULONG_PTR>(&record));
    EXPECT_EQ(info.wID, 0u);

    // Replacing a pop-up item destroys the pop-up it held.
    ASSERT_TRUE(ModifyMenu(view_, 1, MF_BYPOSITION | MF_STRING, 40010, L"Flat"));
    EXPECT_FALSE(IsMenu(zoom_));
    EXPECT_EQ(GetMenuItemID(view_, 1), 40010u);
}

TEST_F(MenuTest, ItemInfoReadsAndWritesTextStateDataAndCheckMarks) {
    MENUITEMINFO info;
    wchar_t text[8];
    info.fMask = MIIM_STRING | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
    info.dwTypeData = text;
    // On input cch is the buffer's capacity including the terminator; on return it is the length
    // copied, 5 for "&View".
    info.cch = 8;
    ASSERT_TRUE(GetMenuItemInfo(menu_, 1, TRUE, &info));
    EXPECT_STREQ(text, L"&View");
    EXPECT_EQ(info.cch, 5u);
    EXPECT_EQ(info.hSubMenu, view_);
    info.dwTypeData = nullptr;
    info.cch = 0;
    ASSERT_TRUE(GetMenuItemInfo(menu_, ID_FILE_OPEN, FALSE, &info));
    EXPECT_EQ(info.cch, 5u);  // the length it needs

    MENUITEMINFO change;
    // Only the fields named in the mask are written. The identifier is not among them, so the item
    // can still be found by ID_FILE_OPEN afterwards.
    change.fMask = MIIM_STRING | MIIM_STATE | MIIM_DATA | MIIM_CHECKMARKS;
    std::wstring translated = L"打开";
    change.dwTypeData = translated.data();
    change.fState = MFS_CHECKED | MFS_DEFAULT;
    // Wider than 32 bits, so storing it in a 32-bit field would lose the leading digit and fail
    // the comparison below.
    change.dwItemData = 0x123456789ull;
    change.hbmpChecked = 0x4242;
    ASSERT_TRUE(SetMenuItemInfo(menu_, ID_FILE_OPEN, FALSE, &change));
    EXPECT_EQ(Text(menu_, ID_FILE_OPEN, MF_BYCOMMAND), L"打开");
    EXPECT_EQ(GetMenuState(menu_, ID_FILE_OPEN, MF_BYCOMMAND), MF_CHECKED | MF_DEFAULT);
    MENUITEMINFO back;
    back.fMask = MIIM_DATA | MIIM_CHECKMARKS;
    ASSERT_TRUE(GetMenuItemInfo(file_, 0, TRUE, &back));
    EXPECT_EQ(back.dwItemData, 0x123456789ull);
    EXPECT_EQ(back.hbmpChecked, 0x4242u);
    EXPECT_FALSE(SetMenuItemInfo(menu_, 99999, FALSE, &change));
}

TEST_F(MenuTest, CheckAndEnableReportThePreviousState) {
    EXPECT_EQ(CheckMenuItem(menu_, ID_VIEW_GRID, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    // Reports MF_UNCHECKED because the call before it cleared the check mark.
    EXPECT_EQ(CheckMenuItem(menu_, ID_VIEW_GRID, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(menu_, 99999, MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(EnableMenuItem(menu_, ID_FILE_SAVE, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(file_, 0, MF_BYPOSITION | MF_GRAYED | MF_DISABLED),
              static_cast<BOOL>(MF_ENABLED));
    EXPECT_EQ(GetMenuState(file_, 0, MF_BYPOSITION), MF_GRAYED | MF_DISABLED);
    // -1 marks a missing item, since 0 is MF_ENABLED, a valid previous state.
    EXPECT_EQ(EnableMenuItem(menu_, 99999, MF_GRAYED), -1);
}

TEST(MenuObjects, DestroyMenuTakesEveryPopupOnceAndStaleHandlesFail) {
    HMENU bar = CreateMenu();
    HMENU shared = CreatePopupMenu();
    HMENU inner = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(inner, MF_STRING, 1, L"x"));
    ASSERT_TRUE(AppendMenu(shared, MF_POPUP, inner, L"Inner"));
    ASSERT_TRUE(AppendMenu(bar, MF_POPUP, shared, L"One"));
    ASSERT_TRUE(AppendMenu(bar, MF_POPUP, shared, L"Again"));  // one pop-up under two items
    // Attached to no menu, so it must outlive the bar.
    HMENU other = CreatePopupMenu();
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(shared));
    EXPECT_FALSE(IsMenu(inner));
    EXPECT_TRUE(IsMenu(other));
    EXPECT_FALSE(DestroyMenu(bar));
    // -1 rather than 0 tells a stale handle from an empty menu.
    EXPECT_EQ(GetMenuItemCount(bar), -1);
    EXPECT_FALSE(AppendMenu(bar, MF_STRING, 1, L"x"));
    EXPECT_TRUE(DestroyMenu(other));
}

TEST(MenuObjects, MalformedTemplatesAreRefused) {
    const uint16_t extended[] = {1, 4, 0, 0};
    EXPECT_EQ(LoadMenuIndirect(extended), 0u);
    // A pop-up whose items never end runs into a level deeper than any menu has.
    std::vector<uint16_t> deep = {0, 0};
    // Each round opens another pop-up without marking it as the last item, so the levels nest 100
    // deep; the item added after the loop ends just the innermost one.
    for (int i = 0; i < 100; ++i) deep.insert(deep.end(), {0x10, u'a', 0});
    deep.insert(deep.end(), {0x80, 1, 0});
    EXPECT_EQ(LoadMenuIndirect(deep.data()), 0u);
    const uint16_t good[] = {0, 0, 0x80, 7, u'O', u'K', 0};
    HMENU menu = LoadMenuIndirect(good);
    ASSERT_NE(menu, 0u);
    EXPECT_EQ(GetMenuItemID(menu, 0), 7u);
    DestroyMenu(menu);
}

TEST(MenuObjects, ASeparatorEndingALevelIsASeparator) {
    // A pop-up of an item and a separator that ends it, then a last separator of the menu.
    const uint16_t items[] = {0, 0, 0x10, u'P', 0, 0, 5, u'x', 0, 0x80, 0, 0, 0x80, 0, 0};
    HMENU menu = LoadMenuIndirect(items);
    ASSERT_NE(menu, 0u);
    const HMENU popup = GetSubMenu(menu, 0);
    ASSERT_EQ(GetMenuItemCount(popup), 2);
    // The comparison is exact, so the flag that ends a level in the template must not show up in
    // the item's state.
    EXPECT_EQ(GetMenuState(popup, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    // The end of the pop-up returns to the bar's own level, where the last separator becomes its
    // second item.
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    DestroyMenu(menu);
}

}  // namespace
