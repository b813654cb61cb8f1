// The owner-drawn pop-up menu: loading the sample context menus, re-synchronising after a
// translation and the caller's edits, sizes, drawing in the real menu loop, and each menu
// destroyed once.
#include "menu_ex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loop_steps.h"
#include "menu_snapshot.h"
#include "ostrel_ui_testing/sample_resource.h"
#include "toolkit_test.h"

namespace {

using ui_test::Key;
using ui_test::RunLoop;
using ui_test::SnapshotMenu;

// The value Windows gives as the id of an item that opens a pop-up; the records of such items
// carry it in nID.
constexpr UINT kPopupId = static_cast<UINT>(-1);
constexpr int kTilePopup = 7;      // of menu 178: the tile menu
constexpr int kSplitPosition = 9;  // in the tile menu: the pop-up of ten layouts

// The window a CMenuEx is shown for: it passes its measure requests to the menu and keeps the
// commands it gets.
class CMenuOwner : public CWnd {
public:
    // Not owned, and null until a test sets it. It points to the top of the menu tree, even when
    // only a pop-up below it is shown.
    CMenuEx* menu = nullptr;
    std::vector<UINT> commands;

protected:
    afx_msg void OnMeasureItem(int /*nIDCtl*/, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
        if (menu) menu->MeasureMenuItem(lpMeasureItemStruct);
    }
    // Windows cannot match mnemonics in owner-drawn items by itself, so it asks the owner with
    // WM_MENUCHAR. An answer of 0 means that the menu has none, and the default handling takes
    // over.
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
        if (const LRESULT answer = CMenuEx::AnswerMenuChar(menu, pMenu, nChar)) return answer;
        return CWnd::OnMenuChar(nChar, nFlags, pMenu);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM /*lParam*/) override {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

// The two afx_msg handlers are not virtual; without these entries the menu's measure and letter
// requests would never get to them.
BEGIN_MESSAGE_MAP(CMenuOwner, CWnd)
ON_WM_MEASUREITEM()
ON_WM_MENUCHAR()
END_MESSAGE_MAP()

// The width of a text in a DC of the screen (no main window in these tests).
int ScreenTextWidth(const CString& text) {
    CClientDC screen(nullptr);
    return screen.GetTextExtent(text).cx;
}

// Every menu handle of a menu tree.
void CollectMenus(HMENU menu, std::vector<HMENU>& menus) {
    // Parents come before their pop-ups. Collect before destroying: a destroyed menu can no longer
    // be walked.
    menus.push_back(menu);
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
        if (HMENU sub = ::GetSubMenu(menu, i)) CollectMenus(sub, menus);
}

CMenuEx* SubMenuEx(HMENU menu, int position) {
    // FromHandlePermanent finds only objects really attached to the handle and makes no temporary
    // wrapper, so a pop-up that was not converted gives null here. The class check is what makes
    // the cast below valid.
    CMenu* sub = CMenu::FromHandlePermanent(::GetSubMenu(menu, position));
    return sub && sub->IsKindOf(RUNTIME_CLASS(CMenuEx)) ? static_cast<CMenuEx*>(sub) : nullptr;
}

// Each item of a CMenuEx pop-up is owner-drawn with the record at its position, whose text is
// the item's; pop-ups below likewise.
void ExpectOwnerDrawnWithRecords(const CMenuEx& menu) {
    const auto items = SnapshotMenu(menu.m_hMenu);
    // Has to be an ASSERT, since the loop uses one index for both lists.
    ASSERT_EQ(items.size(), menu.m_menuItems.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const tagMENUITEM& record = *menu.m_menuItems[i];
        EXPECT_TRUE(items[i].type & MFT_OWNERDRAW);
        // The item's data is the address of its record, which is how a measure request finds its
        // way back to it. A record must therefore stay at its address for as long as the item
        // refers to it.
        EXPECT_EQ(items[i].data, reinterpret_cast<ULONG_PTR>(&record));
        EXPECT_EQ(std::wstring(static_cast<LPCWSTR>(record.strText)), items[i].text);
        if (items[i].type & MFT_SEPARATOR) {
            EXPECT_EQ(record.nID, 0u);
            EXPECT_EQ(record.nHeight, 10);
        } else if (items[i].subMenu) {
            EXPECT_EQ(record.nID, kPopupId);
            EXPECT_EQ(record.nPopup, 1);
            ASSERT_TRUE(record.pSubMenu);
            EXPECT_EQ(record.pSubMenu->m_hMenu, items[i].subMenu);
            ExpectOwnerDrawnWithRecords(*record.pSubMenu);
        } else {
            EXPECT_EQ(record.nID, items[i].id);
        }
    }
}

// The owner window gets the commands of shown menus, and menu_ holds the loaded tree. TearDown
// destroys the menu before the window and before the toolkit is shut down.
class MenuExTest : public ui_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, 500, 100, 300, 200, 0, 0));
        owner_.SetActiveWindow();
        Pump();
    }
    void TearDown() override {
        menu_.DestroyMenu();
        if (owner_.m_hWnd) owner_.DestroyWindow();
        ToolkitTest::TearDown();
    }

    // Menu 178 loaded as an owner-drawn pop-up menu; its tile menu.
    CMenuEx* LoadTiles() {
        // The flag has to be set before loading: with 1 the top level becomes owner-drawn too,
        // with 0 only the pop-ups below it do.
        menu_.m_bPopupMenu = 1;
        EXPECT_TRUE(menu_.LoadMenu(IDR_SAMPLE_TILES));
        // The returned object belongs to the tree of menu_ and is valid only until that menu is
        // destroyed or loaded again.
        return SubMenuEx(menu_.m_hMenu, kTilePopup);
    }

    CMenuOwner owner_;
    CMenuEx menu_;
};

TEST_F(MenuExTest, LoadingMakesEveryPopupAnOwnerDrawnMenuOfRecords) {
    for (const int popupFlag : {1, 0}) {
        SCOPED_TRACE(popupFlag);
        CMenuEx menu;
        menu.m_bPopupMenu = popupFlag;
        ASSERT_TRUE(menu.LoadMenu(IDR_SAMPLE_TILES));
        ASSERT_EQ(menu.GetMenuItemCount(), 8);
        ASSERT_EQ(menu.m_menuItems.size(), 8u);
        if (popupFlag) {
            ExpectOwnerDrawnWithRecords(menu);
        } else {
            // A plain menu of text items; its pop-ups are owner-drawn CMenuEx menus.
            for (const auto& item : SnapshotMenu(menu.m_hMenu)) {
                // With the flag at 0 the top level keeps ordinary text items without data, yet
                // records are still kept for them, as the loop below relies on.
                EXPECT_EQ(item.type & MFT_OWNERDRAW, 0u);
                EXPECT_EQ(item.data, 0u);
                ASSERT_TRUE(item.subMenu);
            }
            for (const auto& record : menu.m_menuItems) ExpectOwnerDrawnWithRecords(*record->pSubMenu);
        }
        // The text has to be readable from the menu itself in both rounds, so also when the item
        // is owner-drawn.
        EXPECT_EQ(GetMenuItemText(menu.m_hMenu, 4), CString(L"设备"));
        EXPECT_EQ(menu.m_menuItems[4]->strText, CString(L"设备"));

        CMenuEx* tiles = SubMenuEx(menu.m_hMenu, kTilePopup);
        ASSERT_TRUE(tiles);
        EXPECT_EQ(tiles->m_bPopupMenu, 1);
        // The resource's check marks and grey states are dropped until the caller sets them.
        for (const UINT id : {ID_SAMPLE_RECORD, ID_SAMPLE_SOUND, ID_SAMPLE_FULL_SCREEN})
            EXPECT_EQ(tiles->GetMenuState(id, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED), 0u) << id;
        // The pop-up of ten layouts (GetMenuState: 10 in the high byte) stays a pop-up.
        CMenuEx* split = SubMenuEx(tiles->m_hMenu, kSplitPosition);
        ASSERT_TRUE(split);
        EXPECT_EQ(split->GetMenuItemCount(), 10);
        EXPECT_EQ(tiles->m_menuItems[kSplitPosition]->strText, CString(L"画面分屏"));
        EXPECT_EQ(tiles->m_menuItems[3]->strText, CString(L"开启录象(&R)\tCtrl+R"));
    }
}

TEST_F(MenuExTest, ChangeToOwnerDrawFollowsTranslationAndTheCallersEdits) {
    CMenuEx* tiles = LoadTiles();
    ASSERT_TRUE(tiles);

    // A language file's texts (set as the translation sets them), then what the tile pane does:
    // an item inserted at the top, one removed, states set.
    for (int i = 0; i < tiles->GetMenuItemCount(); ++i) {
        // The pop-up check comes first because the state of the ten-item pop-up also has the
        // separator bit set.
        if (!::GetSubMenu(tiles->m_hMenu, i) && (tiles->GetMenuState(i, MF_BYPOSITION) & MF_SEPARATOR))
            continue;
        const std::wstring english = L"English " + std::to_wstring(i);
        MENUITEMINFO text{};
        text.cbSize = sizeof(text);
        // Only the string is replaced; the item's id, state and pop-up stay as they are.
        text.fMask = MIIM_STRING;
        text.dwTypeData = const_cast<LPWSTR>(english.c_str());
        ASSERT_TRUE(::SetMenuItemInfo(tiles->m_hMenu, static_cast<UINT>(i), TRUE, &text));
    }
    // From here on the menu and its records disagree until ChangeToOwnerDraw is called. The new
    // item moves the others down by one, so "English 0" is later expected at position 1.
    ASSERT_TRUE(tiles->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_SAMPLE_TOUR_PAUSE, L"暂停轮巡"));
    ASSERT_TRUE(tiles->DeleteMenu(ID_SAMPLE_STOP_VIDEO, MF_BYCOMMAND));
    tiles->CheckMenuItem(ID_SAMPLE_RECORD, MF_CHECKED);
    tiles->EnableMenuItem(ID_SAMPLE_SOUND, MF_GRAYED);

    tiles->ChangeToOwnerDraw();
    ExpectOwnerDrawnWithRecords(*tiles);
    EXPECT_EQ(tiles->m_menuItems[0]->nID, ID_SAMPLE_TOUR_PAUSE);
    EXPECT_EQ(tiles->m_menuItems[0]->strText, CString(L"暂停轮巡"));
    EXPECT_EQ(tiles->m_menuItems[1]->strText, CString(L"English 0"));
    // The removed item stood at 1, between "English 0" and the separator at 2. The insertion and
    // the removal cancel out behind it, so the separator is at 2 again.
    EXPECT_EQ(tiles->m_menuItems[2]->nID, 0u);  // the separator after the removed item
    EXPECT_EQ(tiles->GetMenuState(ID_SAMPLE_RECORD, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(tiles->GetMenuState(ID_SAMPLE_SOUND, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // The ten-item pop-up is back at 9 + 1 - 1 = 9, the last position but one, and still carries
    // the text "English 9".
    const int split = tiles->GetMenuItemCount() - 2;
    EXPECT_EQ(tiles->m_menuItems[static_cast<size_t>(split)]->strText, CString(L"English 9"));
    ASSERT_TRUE(SubMenuEx(tiles->m_hMenu, split)) << "the pop-up of ten items became something else";

    // Once more: nothing changes.
    const auto before = SnapshotMenu(tiles->m_hMenu);
    tiles->ChangeToOwnerDraw();
    // The snapshots include each item's data, so a second call must also keep every record at its
    // address and not just build equal ones.
    EXPECT_EQ(SnapshotMenu(tiles->m_hMenu), before);
}

TEST_F(MenuExTest, MenusThatAreNotOwnerDrawnPopupsAreLeftAlone) {
    CMenuEx plain;
    ASSERT_TRUE(plain.LoadMenu(IDR_SAMPLE_MAPS));
    const auto before = SnapshotMenu(plain.m_hMenu);
    plain.ChangeToOwnerDraw();
    EXPECT_EQ(SnapshotMenu(plain.m_hMenu), before);

    CMenu other;
    ASSERT_TRUE(other.LoadMenu(IDR_SAMPLE_MAPS));
    const auto otherBefore = SnapshotMenu(other.m_hMenu);
    // A plain CMenu is no CMenuEx and a null pointer is no menu; both calls must return without
    // touching anything.
    CMenuEx::PrepareOwnerDraw(&other);
    CMenuEx::PrepareOwnerDraw(nullptr);
    EXPECT_EQ(SnapshotMenu(other.m_hMenu), otherBefore);

    CMenuEx menu;
    menu.m_bPopupMenu = 1;
    ASSERT_TRUE(menu.LoadMenu(IDR_SAMPLE_MAPS));
    // A refused item may enter neither the Win32 menu nor the record list, or the two would no
    // longer match by position.
    EXPECT_FALSE(menu.AppendMenuItem(0, MF_STRING, 5, L"no position"));
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(menu.m_menuItems.size(), 1u);
    EXPECT_FALSE(menu.LoadMenu(IDR_SAMPLE_MAPS + 1000));
    // A failed load does not keep the menu loaded before it: the object ends up empty.
    EXPECT_EQ(menu.m_hMenu, HMENU{});
}

TEST_F(MenuExTest, MeasuresItsOwnItemsOnly) {
    CMenuEx* tiles = LoadTiles();
    ASSERT_TRUE(tiles);
    CMenuEx other;
    other.m_bPopupMenu = 1;
    ASSERT_TRUE(other.LoadMenu(IDR_SAMPLE_MAPS));

    struct Case {
        const char* name;
        UINT type;
        ULONG_PTR data;
        UINT width, height;  // 999: left alone
    };
    // Builds the item data that Windows would send for the tile menu's item at this position.
    const auto record = [&](int position) {
        return reinterpret_cast<ULONG_PTR>(tiles->m_menuItems[position].get());
    };
    // A command is as wide as its text plus 30 pixels, a pop-up as its text plus 45: a text of 60
    // gives 90 or 105. The value 0x1234 points to no record, so item data has to be compared with
    // the known records before it is ever followed.
    const Case cases[] = {
        // Asked of the whole menu for the items of a pop-up below it.
        {"command", ODT_MENU, record(0), static_cast<UINT>(ScreenTextWidth(L"开启视频(&P)") + 30), 22},
        {"pop-up", ODT_MENU, record(kSplitPosition), static_cast<UINT>(ScreenTextWidth(L"画面分屏") + 45),
         22},
        {"separator", ODT_MENU, record(2), 0, 10},
        {"a control", ODT_BUTTON, record(0), 999, 999},
        {"a number", ODT_MENU, 0x1234, 999, 999},
        {"another menu's record", ODT_MENU, reinterpret_cast<ULONG_PTR>(other.m_menuItems[0].get()), 999,
         999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = c.type;
        measure.itemData = c.data;
        // The marker 999 shows whether a request was answered, since a refused one must leave both
        // fields alone.
        measure.itemWidth = measure.itemHeight = 999;
        menu_.MeasureMenuItem(&measure);
        EXPECT_EQ(measure.itemWidth, c.width);
        EXPECT_EQ(measure.itemHeight, c.height);
    }
}

TEST_F(MenuExTest, EachMenuIsDestroyedOnceWithItsRecords) {
    std::vector<HMENU> menus;
    HMENU plainPopup = ::CreatePopupMenu();
    ::AppendMenu(plainPopup, MF_STRING, 1, L"plain");
    {
        CMenuEx menu;
        menu.m_bPopupMenu = 1;
        ASSERT_TRUE(menu.LoadMenu(IDR_SAMPLE_TILES));
        // Done before the plain pop-up is inserted, so the count below is 11: the menu, its eight
        // pop-ups and two nested deeper. The plain one is added to the list by hand.
        CollectMenus(menu.m_hMenu, menus);
        // A pop-up the caller put in without converting it goes with the menu.
        ASSERT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_POPUP, static_cast<UINT_PTR>(plainPopup), L"x"));
        EXPECT_TRUE(menu.DestroyMenu());
        EXPECT_TRUE(menu.m_menuItems.empty());
        EXPECT_EQ(menu.m_hMenu, HMENU{});
    }
    EXPECT_EQ(menus.size(), 11u);
    menus.push_back(plainPopup);
    for (HMENU handle : menus) {
        EXPECT_FALSE(::IsMenu(handle));
        // Windows may reuse a handle value, and an entry left in MFC's map would then tie a new
        // menu to a dead object.
        EXPECT_EQ(CMenu::FromHandlePermanent(handle), nullptr);
    }

    // A handle given to LoadMenu is taken over with its pop-ups; the destructor frees the rest.
    CMenu source;
    ASSERT_TRUE(source.CreatePopupMenu());
    const HMENU sourceHandle = source.m_hMenu;
    HMENU inner = ::CreatePopupMenu();
    ::AppendMenu(inner, MF_STRING, 2, L"inner");
    source.AppendMenu(MF_POPUP, static_cast<UINT_PTR>(inner), L"&Inner");
    std::vector<HMENU> copies;
    {
        CMenuEx menu;
        menu.m_bPopupMenu = 1;
        ASSERT_TRUE(menu.LoadMenu(&source));
        // Loading from another CMenu builds new menus and uses up the source: its object is left
        // without a handle, and both old handles are destroyed.
        EXPECT_EQ(source.m_hMenu, HMENU{});
        EXPECT_FALSE(::IsMenu(sourceHandle));
        EXPECT_FALSE(::IsMenu(inner));
        CollectMenus(menu.m_hMenu, copies);
        // The copy of the outer menu and that of its one pop-up. No DestroyMenu follows, so
        // freeing them is up to the destructor.
        ASSERT_EQ(copies.size(), 2u);
    }
    for (HMENU handle : copies) EXPECT_FALSE(::IsMenu(handle));
}

TEST_F(MenuExTest, OddTextsEmptyAndDeepPopupsAndForeignItemsLoad) {
    // Long enough to show a text cut off by a fixed buffer of 256 characters.
    const std::wstring longText(300, L'长');
    CMenu source;
    ASSERT_TRUE(source.CreatePopupMenu());
    HMENU empty = ::CreatePopupMenu();
    HMENU level2 = ::CreatePopupMenu();
    HMENU level3 = ::CreatePopupMenu();
    ::AppendMenu(level3, MF_STRING, 30, L"third");
    ::AppendMenu(level2, MF_POPUP, static_cast<UINT_PTR>(level3), L"second");
    ::AppendMenu(source, MF_STRING, 10, longText.c_str());
    ::AppendMenu(source, MF_STRING, 11, L"last &");
    ::AppendMenu(source, MF_STRING, 12, L"A && B");
    ::AppendMenu(source, MF_STRING, 13, L"文件(&F)");
    ::AppendMenu(source, MF_POPUP, static_cast<UINT_PTR>(empty), L"empty");
    ::AppendMenu(source, MF_POPUP, static_cast<UINT_PTR>(level2), L"first");
    // Its first record serves below as the data of a foreign item: a real record, but one that
    // belongs to another menu.
    CMenuEx other;
    other.m_bPopupMenu = 1;
    ASSERT_TRUE(other.LoadMenu(IDR_SAMPLE_MAPS));
    ::AppendMenu(source, MF_OWNERDRAW, 14, reinterpret_cast<LPCWSTR>(0x1234));
    ::AppendMenu(source, MF_OWNERDRAW, 15, reinterpret_cast<LPCWSTR>(other.m_menuItems[0].get()));

    CMenuEx menu;
    menu.m_bPopupMenu = 1;
    ASSERT_TRUE(menu.LoadMenu(&source));
    ExpectOwnerDrawnWithRecords(menu);
    // Four text items, two pop-ups and two owner-drawn items from outside.
    ASSERT_EQ(menu.m_menuItems.size(), 8u);
    EXPECT_EQ(std::wstring(static_cast<LPCWSTR>(menu.m_menuItems[0]->strText)), longText);
    EXPECT_EQ(menu.m_menuItems[1]->strText, CString(L"last &"));
    EXPECT_EQ(menu.m_menuItems[2]->strText, CString(L"A && B"));
    EXPECT_EQ(menu.m_menuItems[3]->strText, CString(L"文件(&F)"));
    CMenuEx* emptyCopy = SubMenuEx(menu.m_hMenu, 4);
    ASSERT_TRUE(emptyCopy);
    EXPECT_EQ(emptyCopy->GetMenuItemCount(), 0);
    CMenuEx* second = SubMenuEx(menu.m_hMenu, 5);
    ASSERT_TRUE(second);
    CMenuEx* third = SubMenuEx(second->m_hMenu, 0);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->m_menuItems.at(0)->strText, CString(L"third"));
    // Items of another owner-draw scheme come over as items of this menu, their data left behind.
    EXPECT_EQ(menu.m_menuItems[6]->nID, 14u);
    EXPECT_EQ(menu.m_menuItems[7]->nID, 15u);
    // The other menu's record must come through unchanged, neither taken over nor rewritten.
    EXPECT_EQ(other.m_menuItems[0]->strText, CString(L"电子地图"));
}

TEST_F(MenuExTest, ShownInTheMenuLoopItIsMeasuredDrawnAndRun) {
    CMenuEx* tiles = LoadTiles();
    ASSERT_TRUE(tiles);
    tiles->CheckMenuItem(ID_SAMPLE_RECORD, MF_CHECKED);
    tiles->EnableMenuItem(ID_SAMPLE_SOUND, MF_GRAYED);
    // The owner gets the top of the tree although only the tile menu is shown, so measuring has to
    // find records in the pop-ups below.
    owner_.menu = &menu_;

    // TrackPopupMenu returns only when the menu closes, so the steps run inside its loop. The four
    // Downs select 0, 1, 3 and 4, skipping the separator at 2, and Return then runs item 4, the
    // snapshot command.
    RunLoop([&] { EXPECT_TRUE(tiles->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 200, 150, &owner_)); },
            {Key(VK_DOWN),
             [&] {
                 const HWND popup = ::FindWindow(L"#32768", nullptr);
                 ASSERT_NE(popup, HWND{});
                 CRect frame, first;
                 ::GetWindowRect(popup, &frame);
                 ASSERT_TRUE(::GetMenuItemRect(owner_.m_hWnd, tiles->m_hMenu, 0, &first));
                 EXPECT_EQ(first.Height(), 22);
                 // Texts and the check mark are masked: their pixels depend on the fonts.
                 std::vector<RECT> mask;
                 for (int i = 0; i < tiles->GetMenuItemCount(); ++i) {
                     CRect item;
                     ::GetMenuItemRect(owner_.m_hWnd, tiles->m_hMenu, static_cast<UINT>(i), &item);
                     // GetMenuItemRect answers in screen coordinates, while the masks count from
                     // the pop-up's top left corner.
                     item.OffsetRect(-frame.left, -frame.top);
                     mask.push_back(CRect(item.left + 30, item.top + 2, item.right - 20, item.bottom - 2));
                     mask.push_back(CRect(item.left + 3, item.top + 3, item.left + 19, item.top + 19));
                 }
                 ExpectGolden(popup, "menu_ex_tiles", mask);
             },
             Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)});
    // The chosen command is posted to the owner, not sent, so it arrives only when messages are
    // pumped after the menu has closed.
    Pump();
    EXPECT_EQ(owner_.commands, std::vector<UINT>{ID_SAMPLE_SNAPSHOT});
}

TEST_F(MenuExTest, ALetterPicksTheItemWithThatMnemonic) {
    using ui_test::Char;
    struct Case {
        const char* what;
        std::vector<ui_test::LoopStep> keys;
        std::vector<UINT> commands;
    };
    // A letter with one match runs its item without Return. With two, the first p selects item 0
    // and the second moves on to the snapshot item, which Return then runs.
    const Case cases[] = {
        {"a single match runs", {Char(L's')}, {ID_SAMPLE_STOP_VIDEO}},
        {"upper case too", {Char(L'T')}, {ID_SAMPLE_TALK}},
        {"two matches are stepped through", {Char(L'p'), Char(L'p'), Key(VK_RETURN)}, {ID_SAMPLE_SNAPSHOT}},
        {"no match does nothing", {Char(L'x'), Key(VK_ESCAPE)}, {}},
    };
    CMenuEx* tiles = LoadTiles();
    ASSERT_TRUE(tiles);
    owner_.menu = &menu_;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The owner is shared by the cases, so commands of the case before would otherwise count
        // in this one.
        owner_.commands.clear();
        RunLoop([&] { tiles->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 200, 150, &owner_); }, c.keys);
        Pump();
        EXPECT_EQ(owner_.commands, c.commands);
    }
}

}  // namespace
