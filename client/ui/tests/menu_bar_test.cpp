// The menu bar on a frame with the sample main menu: keyboard mode with Alt and F10, arrows and
// mnemonics, pop-ups opened where the entry is and swapped by the mouse and the arrows, clicks,
// hovering, the frame's own menu taken away, rows wrapped, and entries rebuilt without leftovers.
#include "menu_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "cool_menu_manager.h"
#include "loop_steps.h"
#include "menu_snapshot.h"
#include "ostrel_ui_testing/sample_resource.h"
#include "toolkit_test.h"

namespace {

using ui_test::Key;
using ui_test::LoopStep;
using ui_test::RunLoop;

// The test with a replaced menu expects this id back in the low word of WM_COMMAND's wParam, so it
// has to fit in 16 bits.
constexpr UINT kGoCommand = 4242;

// Stands in for the application's main frame. It offers each message to the bar before MFC's own
// handling, and it records commands instead of running them, so a test can compare exactly what
// was sent.
class BarFrame : public CFrameWnd {
public:
    CMenuBar bar;
    std::vector<std::pair<UINT, LPARAM>> commands;

    BOOL PreTranslateMessage(MSG* pMsg) override {
        // The bar comes first because Alt and F10 would otherwise reach the frame's default
        // handling; a TRUE here ends the message's way.
        if (bar.TranslateFrameMessage(pMsg)) return TRUE;
        return CFrameWnd::PreTranslateMessage(pMsg);
    }

protected:
    // Keeps the command id and the sender's handle from lParam. Returning TRUE stops MFC from
    // routing the command further.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.emplace_back(LOWORD(wParam), lParam);
        return TRUE;
    }
};

// The open pop-up's window, 0 when none is open.
HWND OpenPopup() { return ::FindWindow(L"#32768", nullptr); }

// Each test starts with a visible, active frame whose bar already holds the sample menu and has
// been laid out. Tests describe input as a list of steps; Run plays them through a message loop,
// and the Expect steps look at the bar between two inputs, while a pop-up may still be open.
class MenuBarTest : public ui_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // Never deleted here: a CFrameWnd deletes itself once its window is destroyed, and the
        // bar, being a member, goes with it.
        frame_ = new BarFrame;
        ASSERT_TRUE(frame_->LoadFrame(IDR_SAMPLE_MAIN, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        // With automatic enabling on, MFC greys the items that have no command handler when a
        // pop-up opens, and this frame has no handlers for the sample commands.
        frame_->m_bAutoMenuEnable = FALSE;
        // The width matters: the wrapping test takes the bar's height at 900 pixels as its one-row
        // height.
        frame_->MoveWindow(50, 50, 900, 400);
        ASSERT_TRUE(Bar().Create(frame_));
        ASSERT_TRUE(Bar().LoadMenu());
        // Gives the entries their rectangles. EntryCentre reads them while a step list is still
        // being built, so they must be valid before a test begins.
        frame_->RecalcLayout();
        frame_->SetActiveWindow();
        frame_->SetFocus();
        Pump();
    }
    void TearDown() override {
        if (frame_->GetSafeHwnd()) frame_->DestroyWindow();
        ToolkitTest::TearDown();
    }

    CMenuBar& Bar() { return frame_->bar; }
    // The frame's loop: the bar sees the frame's keys first.
    void Run(std::vector<LoopStep> steps) {
        // There is no opening action, so the steps start from an idle frame. Messages for other
        // windows, such as an open pop-up, bypass the frame's PreTranslateMessage.
        RunLoop([] {}, std::move(steps),
                [this](MSG& msg) {
                    return frame_->GetSafeHwnd() &&
                           (msg.hwnd == frame_->m_hWnd || ::IsChild(frame_->m_hWnd, msg.hwnd)) &&
                           frame_->PreTranslateMessage(&msg);
                });
    }
    // Returns a step instead of checking at once, so the bar's state is read when the loop gets to
    // it and not when the list is put together.
    LoopStep Expect(int state, int index) {
        return [this, state, index] {
            EXPECT_EQ(Bar().m_nTrackingState, state);
            EXPECT_EQ(Bar().m_nCurIndex, index);
        };
    }
    // Sends only one half of a key stroke. Each press needs its release later in the same list, or
    // the key stays down for the steps and cases that follow.
    static LoopStep Hold(UINT vk, bool down) {
        return [vk, down] { px::win::InjectKey(vk, down); };
    }
    // In the bar's client coordinates, and computed at the moment of the call, not when the step
    // runs.
    CPoint EntryCentre(int index) {
        return Bar().m_arrItem[static_cast<size_t>(index)]->m_rcItem.CenterPoint();
    }
    LoopStep MouseOnBar(CPoint at, UINT message) {
        return [this, at, message] { px::win::InjectMouse(Bar().m_hWnd, at.x, at.y, message); };
    }
    // The entry's child button when it shows, else the bar.
    LoopStep PressEntry(int index) {
        return [this, index] {
            CMenuButton& entry = static_cast<CMenuButton&>(*Bar().m_arrItem[static_cast<size_t>(index)]);
            // Turns the centre into the button's own coordinates: an entry at (40, 2)-(80, 22) has
            // its centre at (60, 12), which is (20, 10) inside the button.
            const CPoint centre = entry.m_rcItem.CenterPoint() - entry.m_rcItem.TopLeft();
            px::win::InjectMouse(entry.m_wndButton.m_hWnd, centre.x, centre.y, WM_LBUTTONDOWN);
            px::win::InjectMouse(entry.m_wndButton.m_hWnd, centre.x, centre.y, WM_LBUTTONUP);
        };
    }
    LoopStep ExpectPopupOf(int index) {
        return [this, index] {
            const HWND popup = OpenPopup();
            // A failed ASSERT leaves only this lambda; it does not return from the test that built
            // the list.
            ASSERT_NE(popup, HWND{}) << index;
            EXPECT_EQ(Bar().m_nTrackingState, CMenuBar::kPopup);
            EXPECT_EQ(Bar().m_nCurIndex, index);
            CRect item = Bar().m_arrItem[static_cast<size_t>(index)]->m_rcItem;
            Bar().ClientToScreen(&item);
            CRect window;
            ::GetWindowRect(popup, &window);
            // The pop-up sits 3 pixels left of the entry and 2 below it: an entry with its left
            // edge at 100 and its bottom at 80 on the screen expects the corner (97, 82).
            EXPECT_EQ(window.TopLeft(), CPoint(item.left - 3, item.bottom + 2));
        };
    }
    int ChildWindows() {
        int count = 0;
        for (HWND child = ::GetWindow(Bar().m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            ++count;
        return count;
    }

    BarFrame* frame_ = nullptr;
};

TEST_F(MenuBarTest, TheBarTakesTheFramesMenuAndShowsOneEntryPerItem) {
    EXPECT_EQ(::GetMenu(frame_->m_hWnd), HMENU{});
    EXPECT_EQ(Bar().GetDlgCtrlID(), 59398);
    ASSERT_EQ(Bar().m_arrItem.size(), 6u);
    EXPECT_EQ(Bar().m_arrItem[2]->m_cAccessKey, L'C');
    // Twenty language switches: one button per entry each time.
    for (int i = 0; i < 20; ++i) Bar().InitItems();
    Pump();
    EXPECT_EQ(ChildWindows(), 6);
    EXPECT_EQ(Bar().m_arrItem.size(), 6u);
}

// The bar's window takes its entries along: their objects and buttons go in its WM_DESTROY.
TEST_F(MenuBarTest, DestroyingTheBarsWindowFreesItsEntries) {
    // The handles are collected beforehand because the entries that own the buttons are gone after
    // DestroyWindow. The bar object itself lives on in the frame, so m_arrItem can still be read.
    std::vector<HWND> buttons;
    for (HWND child = ::GetWindow(Bar().m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        buttons.push_back(child);
    ASSERT_EQ(buttons.size(), 6u);
    Bar().DestroyWindow();
    EXPECT_TRUE(Bar().m_arrItem.empty());
    for (HWND button : buttons) EXPECT_FALSE(::IsWindow(button));
}

TEST_F(MenuBarTest, AltAndF10EnterAndLeaveKeyboardMode) {
    struct Case {
        const char* name;
        std::vector<LoopStep> steps;
        int state, index;
    };
    std::vector<Case> cases;
    cases.push_back({"Alt alone", {Key(VK_MENU)}, CMenuBar::kButton, 0});
    cases.push_back({"Alt twice", {Key(VK_MENU), Key(VK_MENU)}, CMenuBar::kNone, -1});
    cases.push_back({"F10", {Key(VK_F10)}, CMenuBar::kButton, 0});
    cases.push_back(
        {"Shift+F10", {Hold(VK_SHIFT, true), Key(VK_F10), Hold(VK_SHIFT, false)}, CMenuBar::kNone, -1});
    cases.push_back(
        {"Ctrl+F10", {Hold(VK_CONTROL, true), Key(VK_F10), Hold(VK_CONTROL, false)}, CMenuBar::kNone, -1});
    // Left from entry 0 wraps to 5, the last of the six; the next case goes 0, 5, 0, 1.
    cases.push_back({"arrows cycle", {Key(VK_F10), Key(VK_LEFT)}, CMenuBar::kButton, 5});
    cases.push_back(
        {"and back", {Key(VK_F10), Key(VK_LEFT), Key(VK_RIGHT), Key(VK_RIGHT)}, CMenuBar::kButton, 1});
    cases.push_back({"Esc leaves", {Key(VK_F10), Key(VK_ESCAPE)}, CMenuBar::kNone, -1});
    // The release of Alt comes after the pop-up has closed. Taken for a lone Alt, it would put the
    // bar in kButton at entry 0, as in the first case.
    cases.push_back({"Alt used in a pop-up does not toggle",
                     {Key(VK_F10), Key(VK_DOWN), Hold(VK_MENU, true), Key(VK_ESCAPE), Key(VK_ESCAPE),
                      Hold(VK_MENU, false)},
                     CMenuBar::kNone,
                     -1});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one bar, so both the tracking state and the ignore flag are put back; a
        // leftover flag could swallow the next case's Alt.
        Bar().UpdateBar(CMenuBar::kNone, -1);
        Bar().m_bIgnoreAlt = FALSE;
        c.steps.push_back(Expect(c.state, c.index));
        Run(c.steps);
        EXPECT_EQ(OpenPopup(), HWND{});
    }
}

TEST_F(MenuBarTest, LettersAndKeysOpenPopupsBelowTheirEntry) {
    // Esc in a pop-up leaves keyboard mode altogether instead of falling back to the selected
    // entry.
    Run({Key(VK_F10), Key('V'), ExpectPopupOf(1), Key(VK_ESCAPE), Expect(CMenuBar::kNone, -1)});
    // Alt is released while the pop-up is open, and the check after it shows that the release does
    // not close it.
    Run({Hold(VK_MENU, true), Key('T'), Hold(VK_MENU, false), ExpectPopupOf(4), Key(VK_ESCAPE)});
    Run({Key(VK_F10), Key(VK_RIGHT), Key(VK_DOWN), ExpectPopupOf(1), Key(VK_ESCAPE)});
    // A letter no entry has is swallowed in keyboard mode.
    Run({Key(VK_F10), Key('Z'), Expect(CMenuBar::kButton, 0), Key(VK_ESCAPE)});
    EXPECT_EQ(OpenPopup(), HWND{});
}

TEST_F(MenuBarTest, ArrowsAndTheMouseSwitchBetweenPopups) {
    // Right goes from 1 to 2, and two Lefts go back through 1 to 0, each time with a pop-up open.
    Run({Key(VK_F10), Key('V'), ExpectPopupOf(1), Key(VK_RIGHT), ExpectPopupOf(2), Key(VK_LEFT), Key(VK_LEFT),
         ExpectPopupOf(0), Key(VK_ESCAPE)});
    // Moving over entry 3 is enough to swap the pop-ups; no second click is sent.
    Run({PressEntry(1), ExpectPopupOf(1), MouseOnBar(EntryCentre(3), WM_MOUSEMOVE), ExpectPopupOf(3),
         Key(VK_ESCAPE), Expect(CMenuBar::kNone, -1)});
}

// Unlike Esc, which ends in kNone, the second click closes the pop-up but keeps the entry selected
// in kButton, and no command goes out.
TEST_F(MenuBarTest, AClickOnTheOpenEntryClosesItAndLeavesItSelected) {
    Run({PressEntry(2), ExpectPopupOf(2), MouseOnBar(EntryCentre(2), WM_LBUTTONDOWN),
         MouseOnBar(EntryCentre(2), WM_LBUTTONUP)});
    EXPECT_EQ(OpenPopup(), HWND{});
    EXPECT_EQ(Bar().m_nTrackingState, CMenuBar::kButton);
    EXPECT_EQ(Bar().m_nCurIndex, 2);
    EXPECT_TRUE(frame_->commands.empty());
}

TEST_F(MenuBarTest, AnEntryWithoutPopupSendsItsCommand) {
    HMENU menu = ::CreateMenu();
    ::AppendMenu(menu, MF_POPUP, static_cast<UINT_PTR>(::CreatePopupMenu()), L"&File");
    ::AppendMenu(menu, MF_STRING, kGoCommand, L"&Go");
    ::DestroyMenu(Bar().m_hMenu);
    // The old menu is destroyed first because this assignment drops the bar's handle to it. The
    // entries still describe the old menu until InitItems runs.
    Bar().m_hMenu = menu;
    Bar().InitItems();
    Pump();
    Run({PressEntry(1)});
    Run({Key(VK_F10), Key('G')});
    // One command from the click and one from the mnemonic, both naming the bar's window as the
    // sender.
    const std::vector<std::pair<UINT, LPARAM>> expected(2, {kGoCommand, static_cast<LPARAM>(Bar().m_hWnd)});
    EXPECT_EQ(frame_->commands, expected);
}

TEST_F(MenuBarTest, AMenuWithoutEntriesTakesNoKeys) {
    ::DestroyMenu(Bar().m_hMenu);
    Bar().m_hMenu = ::CreateMenu();
    Bar().InitItems();
    Pump();
    EXPECT_EQ(ChildWindows(), 0);
    // With no entry to select, F10 must not enter keyboard mode, and neither the arrows nor Alt
    // with a letter may reach for an entry that does not exist.
    Run({Key(VK_F10), Key(VK_RIGHT), Key(VK_DOWN), Hold(VK_MENU, true), Key('S'), Hold(VK_MENU, false),
         Expect(CMenuBar::kNone, -1)});
    EXPECT_EQ(OpenPopup(), HWND{});
}

TEST_F(MenuBarTest, HoverGapsAndDoubleClicks) {
    // An entry the bar paints (its button hidden) turns hot under the mouse; timer 1 ends it
    // once the cursor has left the bar.
    CMenuButton& entry = static_cast<CMenuButton&>(*Bar().m_arrItem[3]);
    entry.m_wndButton.ShowWindow(SW_HIDE);
    Mouse(Bar().m_hWnd, EntryCentre(3).x, EntryCentre(3).y, WM_MOUSEMOVE);
    EXPECT_EQ(Bar().m_nTrackingState, CMenuBar::kHot);
    EXPECT_EQ(Bar().m_nCurIndex, 3);
    Mouse(frame_->m_hWnd, 400, 300, WM_MOUSEMOVE);
    Advance(100);
    EXPECT_EQ(Bar().m_nTrackingState, CMenuBar::kNone);
    // A press and a double click on a gap open nothing and leave the bar docked.
    CRect client;
    Bar().GetClientRect(&client);
    // Five pixels from the right edge lies past the last entry at this frame width.
    const CPoint gap(client.right - 5, client.CenterPoint().y);
    Run({MouseOnBar(gap, WM_LBUTTONDOWN), MouseOnBar(gap, WM_LBUTTONUP), MouseOnBar(gap, WM_LBUTTONDOWN),
         MouseOnBar(gap, WM_LBUTTONUP), [] { EXPECT_EQ(OpenPopup(), HWND{}); }});
    // MFC's control bars answer a double click on their free area by switching between docked and
    // floating, which the menu bar must not do.
    EXPECT_FALSE(Bar().IsFloating());
    EXPECT_EQ(Bar().m_nTrackingState, CMenuBar::kNone);
}

TEST_F(MenuBarTest, ANarrowFrameWrapsTheRows) {
    const int oneRow = Bar().CalcFixedLayout(FALSE, TRUE).cy;
    frame_->MoveWindow(50, 50, 200, 400);
    Pump();
    const CSize wrapped = Bar().CalcFixedLayout(FALSE, TRUE);
    EXPECT_GT(wrapped.cy, oneRow);
    // With a frame border of 4 a row is 200 - 8 - 7 = 185 pixels wide. An entry that is wider than
    // the row cannot wrap any further, so one of 180 pixels may reach 180 + 11 = 191.
    const int rowWidth = 200 - 2 * ::GetSystemMetrics(SM_CXFRAME) - 7;
    for (const auto& item : Bar().m_arrItem)
        EXPECT_LE(item->m_rcItem.right, std::max(rowWidth, item->m_rcItem.Width() + 11));
    EXPECT_GT(Bar().m_arrItem.back()->m_rcItem.top, Bar().m_arrItem.front()->m_rcItem.top);
}

TEST_F(MenuBarTest, PopupsComeBackUnchangedWithTheCoolMenuManager) {
    CCoolMenuManager manager;
    manager.m_pFrame = frame_;
    manager.AttachToWindow(frame_->m_hWnd);
    // The snapshot takes in the pop-ups below, so any of them left owner-drawn after being swapped
    // away shows up in the final comparison.
    const auto before = ui_test::SnapshotMenu(Bar().m_hMenu);
    Run({Key(VK_F10), Key('C'),
         [this] {
             const HMENU settings = ::GetSubMenu(Bar().m_hMenu, 2);
             EXPECT_TRUE(ui_test::SnapshotMenu(settings)[0].type & MFT_OWNERDRAW);
         },
         Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_ESCAPE)});
    EXPECT_EQ(ui_test::SnapshotMenu(Bar().m_hMenu), before);
    // Detaches the manager while the frame's window still exists; the manager ends with this test
    // body, before TearDown destroys the frame.
    manager.AttachToWindow(0);
}

}  // namespace
