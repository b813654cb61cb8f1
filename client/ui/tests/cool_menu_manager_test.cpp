// The cool menu manager on a frame with the sample main menu and its accelerators: pop-ups
// converted when they open and put back exactly when they close, key texts, mnemonics answered
// through WM_MENUCHAR, sizes, the look, and items of other owner-draw schemes left alone.
#include "cool_menu_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loop_steps.h"
#include "menu_snapshot.h"
#include "ostrel_ui_testing/sample_resource.h"
#include "toolkit_test.h"

namespace {

using ui_test::Char;
using ui_test::Key;
using ui_test::LoopStep;
using ui_test::RunLoop;
using ui_test::SnapshotMenu;

constexpr ULONG_PTR kForeignData = 0x1234;  // another scheme's item data, no pointer

// A frame that keeps the commands it gets.
class CommandFrame : public CFrameWnd {
public:
    std::vector<UINT> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // Commands from menus and accelerators arrive with lParam 0, control notifications with
        // the control's window, so only the former are kept. TRUE ends the routing for both.
        if (lParam == 0) commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// Gives each test a visible frame with the sample menu and a manager attached to it. TearDown does
// not delete frame_, because a CFrameWnd deletes itself once its window is destroyed; the manager,
// a member, outlives that window.
class CoolMenuManagerTest : public ui_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        frame_ = new CommandFrame;
        ASSERT_TRUE(frame_->LoadFrame(IDR_SAMPLE_MAIN, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        frame_->m_bAutoMenuEnable = FALSE;  // states stay as the resource has them
        frame_->SetActiveWindow();
        manager_.m_pFrame = frame_;
        manager_.AttachToWindow(frame_->m_hWnd);
        Pump();
    }
    void TearDown() override {
        if (frame_->GetSafeHwnd()) frame_->DestroyWindow();
        ToolkitTest::TearDown();
    }

    HMENU Popup(int position) const { return ::GetSubMenu(::GetMenu(frame_->m_hWnd), position); }
    // Opens a pop-up of the frame as the loop does, runs the steps, and lets it close.
    void Track(HMENU popup, std::vector<LoopStep> steps) {
        // TrackPopupMenu returns only after the menu has closed, so whatever must look at the open
        // pop-up has to be one of the steps run inside its loop.
        RunLoop([&] { ::TrackPopupMenu(popup, TPM_LEFTALIGN, 300, 200, 0, frame_->m_hWnd, nullptr); },
                std::move(steps));
        // The chosen command is posted to the frame, not sent, so the queue must be emptied before
        // a test reads frame_->commands.
        Pump();
    }
    std::vector<CString> RecordTexts(HMENU popup) const {
        std::vector<CString> texts;
        // Zero and foreign data are skipped because what is left gets cast to a record pointer.
        // The records are there only while the pop-up is converted, so this is called from a step,
        // before the menu closes.
        for (const auto& item : SnapshotMenu(popup))
            if (item.data && item.data != kForeignData)
                texts.push_back(reinterpret_cast<const CoolMenuItemData*>(item.data)->strText);
        return texts;
    }

    CCoolMenuManager manager_;
    CommandFrame* frame_ = nullptr;
};

TEST_F(CoolMenuManagerTest, EveryPopupComesBackExactlyAsItWas) {
    const HMENU menu = ::GetMenu(frame_->m_hWnd);
    ASSERT_EQ(::GetMenuItemCount(menu), 6);
    // An item of another owner-draw scheme among them, and a text longer than 256 characters.
    ASSERT_TRUE(::AppendMenu(Popup(0), MF_OWNERDRAW, 77, reinterpret_cast<LPCWSTR>(kForeignData)));
    ASSERT_TRUE(::AppendMenu(Popup(0), MF_STRING, 78, std::wstring(300, L'长').c_str()));
    // The frame's own update handlers set some states when a pop-up opens (the tool bar item
    // greys without a tool bar); the manager must keep everything as the frame leaves it.
    for (int position = 0; position < 6; ++position) Track(Popup(position), {Key(VK_ESCAPE)});
    const auto before = SnapshotMenu(menu);
    for (int position = 0; position < 6; ++position) {
        SCOPED_TRACE(position);
        const HMENU popup = Popup(position);
        std::vector<ui_test::MenuItemSnapshot> open;
        // The snapshot is taken before Escape: once Track returns, the items are back in their old
        // form and the owner-draw type can no longer be seen.
        Track(popup, {[&] { open = SnapshotMenu(popup); }, Key(VK_ESCAPE)});
        ASSERT_FALSE(open.empty());
        for (const auto& item : open) {
            EXPECT_TRUE(item.type & MFT_OWNERDRAW);
            EXPECT_NE(item.data, 0u);
        }
        EXPECT_EQ(SnapshotMenu(menu), before);
    }
    // The language pop-up below the settings, opened by its mnemonic through WM_MENUCHAR.
    std::vector<ui_test::MenuItemSnapshot> open;
    const HMENU languages = ::GetSubMenu(Popup(2), 4);
    // The letter opens the submenu, so two Escapes are needed, the first for the submenu and the
    // second for the settings pop-up.
    Track(Popup(2), {Char(L'l'), [&] { open = SnapshotMenu(languages); }, Key(VK_ESCAPE), Key(VK_ESCAPE)});
    ASSERT_EQ(open.size(), 2u);
    EXPECT_TRUE(open[1].type & MFT_OWNERDRAW);
    EXPECT_EQ(SnapshotMenu(menu), before);
    EXPECT_TRUE(frame_->commands.empty());
}

TEST_F(CoolMenuManagerTest, KeyTextsFollowTheFramesAcceleratorTable) {
    manager_.BuildAccelMap(frame_->m_hAccelTable);
    struct Case {
        const wchar_t* text;
        UINT id;
        const wchar_t* shown;  // null: no key
    };
    // Several keys of one id are joined by commas. Text behind an existing tab is replaced, so the
    // tail "Old" gives way to F1, but a tab in first place counts as part of the caption:
    // "\tleading tab" keeps it and gets a second one before F1.
    const Case cases[] = {
        {L"重新登录(&L)", ID_SAMPLE_RELOGIN, L"重新登录(&L)\tF5, Ctrl+O"},  // the last key first
        {L"锁定(&K)", ID_SAMPLE_LOCK, L"锁定(&K)\tAlt+Ctrl+L"},
        {L"日志管理(&L)", ID_SAMPLE_LOGS, L"日志管理(&L)\tShift+Del"},
        {L"设备列表(&D)", ID_SAMPLE_DEVICE_TREE, L"设备列表(&D)\tHome"},
        {L"用户管理(&U)", ID_SAMPLE_USERS, L"用户管理(&U)\tu"},
        {L"关于(&A)...\tOld", ID_SAMPLE_ABOUT, L"关于(&A)...\tF1"},
        {L"\tleading tab", ID_SAMPLE_ABOUT, L"\tleading tab\tF1"},
        {L"日志列表(&L)", ID_SAMPLE_LOG_LIST, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CString text = c.text;
        EXPECT_EQ(manager_.AddAccelKeyText(text, c.id), c.shown != nullptr);
        EXPECT_EQ(text, CString(c.shown ? c.shown : c.text));
    }
    // No table, no key texts.
    manager_.BuildAccelMap(0);
    // This id had two keys a moment ago, so the FALSE below shows that a null table empties the
    // map and does not leave the old one in force.
    CString text = L"重新登录(&L)";
    EXPECT_FALSE(manager_.AddAccelKeyText(text, ID_SAMPLE_RELOGIN));
    EXPECT_EQ(text, CString(L"重新登录(&L)"));
}

// Opens the same pop-up twice, the second time converting it again while it is open. A second pass
// that worked on its own output would show as extra records or as key texts added twice.
TEST_F(CoolMenuManagerTest, AConvertedPopupKeepsOneRecordAndOneKeyTextPerItem) {
    const HMENU system = Popup(0);
    std::vector<std::vector<CString>> seen;
    const auto look = [&] { seen.push_back(RecordTexts(system)); };
    Track(system, {look, Key(VK_ESCAPE)});
    // Converted again while open, as a second WM_INITMENUPOPUP does.
    Track(system,
          {[&] { manager_.SwitchPopupItems(CMenu::FromHandle(system), FALSE, TRUE); }, look, Key(VK_ESCAPE)});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
    // The test never calls BuildAccelMap, so these keys show that the manager took up the frame's
    // accelerator table by itself.
    const std::vector<CString> expected{L"", L"重新登录(&L)\tF5, Ctrl+O", L"", L"锁定(&K)\tAlt+Ctrl+L"};
    EXPECT_EQ(seen[1], expected);
    // Key texts live in the records only; the menu's own text returns without F5 or Ctrl+O.
    EXPECT_EQ(SnapshotMenu(system)[1].text, L"重新登录(&L)");
}

// Commands 1, 2 and 4 share the letter a, while b, p and 开 have one item each. A single match
// executes at once; with several, each press moves the selection on and Enter executes it.
TEST_F(CoolMenuManagerTest, MnemonicsExecuteOneMatchAndCycleThroughSeveral) {
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 1, L"&Alpha");
    popup.AppendMenu(MF_STRING, 2, L"&apple");
    popup.AppendMenu(MF_STRING, 3, L"&Beta");
    popup.AppendMenu(MF_SEPARATOR);
    popup.AppendMenu(MF_STRING, 4, L"&Avocado");
    popup.AppendMenu(MF_STRING, 5, L"打开(&开)");
    popup.AppendMenu(MF_STRING, 6, L"Salt && &Pepper");
    popup.AppendMenu(MF_OWNERDRAW, 7, reinterpret_cast<LPCWSTR>(kForeignData));
    struct Case {
        const char* name;
        std::vector<wchar_t> letters;
        std::vector<UINT> commands;
    };
    // Four presses of a select 1, 2, 4 and then 1 again, so Enter runs command 1. In "Salt &&
    // &Pepper" the doubled ampersand is a literal one and p is the mnemonic, which gives 6.
    const Case cases[] = {
        {"one match runs", {L'b'}, {3}},          {"several select the first", {L'a'}, {1}},
        {"then the next", {L'a', L'A'}, {2}},     {"and cycle back", {L'a', L'a', L'a', L'a'}, {1}},
        {"a character beyond 255", {L'开'}, {5}}, {"&& is no mnemonic", {L'p'}, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame_->commands.clear();
        std::vector<LoopStep> steps;
        for (const wchar_t letter : c.letters) steps.push_back(Char(letter));
        // Enter is added only for the letter with several matches, since a single match has
        // already executed and closed the menu.
        if (c.letters.size() > 1 || c.letters[0] == L'a') steps.push_back(Key(VK_RETURN));
        steps.push_back(Key(VK_ESCAPE));  // closes the menu when a letter was not taken
        Track(popup.m_hMenu, steps);
        EXPECT_EQ(frame_->commands, c.commands);
    }
    // Outside the loop: a letter nobody has, and no menu.
    manager_.SwitchPopupItems(&popup, FALSE, TRUE);
    // OnMenuChar is called directly here, so the pop-up had to be converted by hand first. As a
    // WM_MENUCHAR answer, 0 tells the system to discard the letter.
    EXPECT_EQ(manager_.OnMenuChar(L'z', MF_POPUP, &popup), 0);
    EXPECT_EQ(manager_.OnMenuChar(L'a', MF_POPUP, nullptr), 0);
    manager_.SwitchPopupItems(&popup, FALSE, FALSE);
}

// With the second argument TRUE the manager converts less than for an ordinary pop-up: the
// SC_CLOSE item and the separator stay, and only the About item becomes owner-draw. The foreign
// item is left alone even though its command has an accelerator.
TEST_F(CoolMenuManagerTest, SystemCommandsSeparatorsAndForeignItemsStayAsTheyAre) {
    CMenu system;
    ASSERT_TRUE(system.CreatePopupMenu());
    system.AppendMenu(MF_STRING, SC_CLOSE, L"&Close\tAlt+F4");
    system.AppendMenu(MF_SEPARATOR);
    system.AppendMenu(MF_STRING, ID_SAMPLE_ABOUT, L"&About");
    system.AppendMenu(MF_OWNERDRAW, ID_SAMPLE_LOCK, reinterpret_cast<LPCWSTR>(kForeignData));
    const auto before = SnapshotMenu(system.m_hMenu);
    manager_.BuildAccelMap(frame_->m_hAccelTable);
    manager_.SwitchPopupItems(&system, TRUE, TRUE);
    const auto converted = SnapshotMenu(system.m_hMenu);
    EXPECT_EQ(converted[0], before[0]);
    EXPECT_EQ(converted[1], before[1]);
    EXPECT_TRUE(converted[2].type & MFT_OWNERDRAW);
    EXPECT_EQ(converted[3], before[3]);
    manager_.SwitchPopupItems(&system, TRUE, FALSE);
    EXPECT_EQ(SnapshotMenu(system.m_hMenu), before);
}

TEST_F(CoolMenuManagerTest, MeasuresAndDrawsOnlyItsOwnItems) {
    const HMENU view = Popup(1);
    manager_.SwitchPopupItems(CMenu::FromHandle(view), FALSE, TRUE);
    // The record addresses read here are usable only until the items are switched back at the end
    // of the test.
    const auto items = SnapshotMenu(view);
    struct Case {
        const char* name;
        UINT type;
        ULONG_PTR data;
        bool handled;
    };
    // Control type and data decide together. The button row carries a genuine record and is still
    // refused, and 0x1234 must be told apart from a record, since reading through it as a pointer
    // would crash.
    const Case cases[] = {
        {"command", ODT_MENU, items[0].data, true},
        {"separator", ODT_MENU, items[1].data, true},
        {"a control", ODT_BUTTON, items[0].data, false},
        {"another scheme's data", ODT_MENU, kForeignData, false},
        {"no data", ODT_MENU, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = c.type;
        measure.itemData = c.data;
        EXPECT_EQ(manager_.OnMeasureItem(&measure), c.handled);
        DRAWITEMSTRUCT draw{};
        draw.CtlType = c.type;
        draw.itemData = c.data;
        CClientDC dc(frame_);
        draw.hDC = dc.GetSafeHdc();
        draw.rcItem = CRect(0, 0, 100, 20);
        EXPECT_EQ(manager_.OnDrawItem(&draw), c.handled);
    }
    MEASUREITEMSTRUCT separator{};
    separator.CtlType = ODT_MENU;
    separator.itemData = items[1].data;
    manager_.OnMeasureItem(&separator);
    // Separators take half the system's menu height and commands two pixels more than it: with
    // SM_CYMENU at 20, that is 10 and 22.
    EXPECT_EQ(separator.itemHeight, static_cast<UINT>(::GetSystemMetrics(SM_CYMENU) / 2));
    EXPECT_EQ(separator.itemWidth, 0u);
    MEASUREITEMSTRUCT command{};
    command.CtlType = ODT_MENU;
    command.itemData = items[0].data;
    manager_.OnMeasureItem(&command);
    EXPECT_EQ(command.itemHeight, static_cast<UINT>(::GetSystemMetrics(SM_CYMENU) + 2));
    // Room for the button column twice and the text.
    EXPECT_GT(command.itemWidth, static_cast<UINT>(2 * 20 + 40 - ::GetSystemMetrics(SM_CXMENUCHECK)));
    manager_.SwitchPopupItems(CMenu::FromHandle(view), FALSE, FALSE);
}

TEST_F(CoolMenuManagerTest, ThePopupLooksFlat) {
    const HMENU view = Popup(1);
    ::EnableMenuItem(view, ID_SAMPLE_PTZ, MF_BYCOMMAND | MF_GRAYED);
    // The menu has to be on screen for the rectangles and the picture, so both are taken in a
    // step. An ASSERT that fails there leaves just the lambda, and the Escape after it still
    // closes the menu.
    Track(view, {Key(VK_DOWN), Key(VK_DOWN),
                 [&] {
                     const HWND popup = ::FindWindow(L"#32768", nullptr);
                     ASSERT_NE(popup, HWND{});
                     CRect frame;
                     ::GetWindowRect(popup, &frame);
                     std::vector<RECT> mask;
                     for (int i = 0; i < ::GetMenuItemCount(view); ++i) {
                         CRect item;
                         ::GetMenuItemRect(frame_->m_hWnd, view, static_cast<UINT>(i), &item);
                         item.OffsetRect(-frame.left, -frame.top);
                         // The mask leaves out the text, whose pixels depend on the font: an item
                         // from (3, 3) to (150, 25) is masked from (37, 4) to (149, 24), so the
                         // left column is still compared.
                         mask.push_back(CRect(item.left + 34, item.top + 1, item.right - 1, item.bottom - 1));
                     }
                     ExpectGolden(popup, "cool_menu_view", mask);
                 },
                 Key(VK_ESCAPE)});
    // A checked item, enabled, selected and not.
    const HMENU languages = ::GetSubMenu(Popup(2), 4);
    for (const int selected : {0, 1}) {
        SCOPED_TRACE(selected);
        // Item 1 is the checked one. One Down selects item 0 and leaves it unselected, two Downs
        // select it, hence selected + 1 presses.
        std::vector<LoopStep> steps(static_cast<size_t>(selected + 1), Key(VK_DOWN));
        steps.push_back([&] {
            const HWND popup = ::FindWindow(L"#32768", nullptr);
            ASSERT_NE(popup, HWND{});
            CRect frame, item;
            ::GetWindowRect(popup, &frame);
            ::GetMenuItemRect(frame_->m_hWnd, languages, 1, &item);
            item.OffsetRect(-frame.left, -frame.top);
            // The texts and the mark's glyph, whose pixels depend on the fonts.
            ExpectGolden(popup, selected ? "cool_menu_checked_selected" : "cool_menu_checked",
                         {CRect(item.left + 34, item.top + 1, item.right - 1, item.bottom - 1),
                          CRect(item.left + 3, item.top + 3, item.left + 18, item.bottom - 3)});
        });
        steps.push_back(Key(VK_ESCAPE));
        Track(languages, steps);
    }
}

TEST_F(CoolMenuManagerTest, TheFramesEndPutsBackWhatIsStillConverted) {
    const HMENU menu = ::GetMenu(frame_->m_hWnd);
    const auto before = SnapshotMenu(menu);
    {
        // This manager goes out of scope with a pop-up still converted and no menu loop to send a
        // close message, so its destructor has to restore the items.
        CCoolMenuManager second;
        second.m_pFrame = frame_;
        second.AttachToWindow(frame_->m_hWnd);
        second.SwitchPopupItems(CMenu::FromHandle(Popup(4)), FALSE, TRUE);
        EXPECT_NE(SnapshotMenu(menu), before);
    }
    EXPECT_EQ(SnapshotMenu(menu), before);
    // A menu converted by the manager the frame keeps goes back at the close message.
    manager_.SwitchPopupItems(CMenu::FromHandle(Popup(4)), FALSE, TRUE);
    // Flags of 0xFFFF with a null menu are how the system reports that the menu has closed.
    frame_->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(SnapshotMenu(menu), before);
}

}  // namespace
