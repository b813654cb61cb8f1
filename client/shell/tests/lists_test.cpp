// The main window's lists: the log pane keeps the last 300 records and clears for right 128;
// the alarm list's menu greys what does not apply, clears for right 64 and takes its texts from
// its own language section.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "alarm_list_ctrl.h"
#include "common/language.h"
#include "core/sqlite_helper.h"
#include "log_list_ctrl.h"
#include "ostrel_resource.h"
#include "px_ui_testing/menu_script.h"
#include "px_ui_testing/message_boxes.h"
#include "px_ui_testing/pump.h"
#include "shell_fixture.h"

namespace {

using px::ui_testing::TrackedMenuItem;

// Holds neither of the clearing rights, so each test can show the refusal first and then add the
// right it needs.
constexpr UserRights kOperatorRights = kRightsAlwaysGranted | kRightExit;

// Gives each list a real, visible parent window and an "operator" account that starts without the
// clearing rights.
class ListsTest : public shell::test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(CSQLiteHelper::AddUser(L"operator", L"pw", kOperatorRights));
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE,
                                     CRect(0, 0, 800, 600), nullptr, 0));
    }
    void TearDown() override {
        // The parent window goes before the base fixture is torn down, the reverse of the set-up.
        parent_.DestroyWindow();
        ShellTest::TearDown();
    }

    // The list's context menu at `point` (list client coordinates).
    static void ContextMenu(CListCtrl& list, CPoint point) {
        // WM_CONTEXTMENU carries screen coordinates, while the tests think in the list's own.
        list.ClientToScreen(&point);
        list.SendMessage(WM_CONTEXTMENU, static_cast<WPARAM>(list.m_hWnd), MAKELPARAM(point.x, point.y));
        // The picked command may arrive as a posted message, so it must be handled before the
        // caller checks the list.
        px::ui_testing::PumpUntilIdle();
    }
    static CPoint OnRow(CListCtrl& list, int row) {
        CRect rect;
        list.GetItemRect(row, &rect, LVIR_BOUNDS);
        return rect.CenterPoint();
    }
    // Far below the last row when a 600 pixel high list holds only three.
    static CPoint BelowTheRows() { return CPoint(200, 500); }
    // Finds an item by command id; null when the menu has none, so callers check before reading
    // its text.
    static const TrackedMenuItem* Item(const px::ui_testing::TrackedMenu& menu, UINT id) {
        for (const TrackedMenuItem& item : menu.items)
            if (item.id == id) return &item;
        return nullptr;
    }

    CWnd parent_;
};

// Fills the pane one record past its limit, then tries the same clear command without and with the
// right.
TEST_F(ListsTest, TheLogPaneKeepsTheLastRecordsAndClearsForRight128) {
    CLogListCtrl pane;
    ASSERT_TRUE(pane.CreatePane(&parent_, session_));
    pane.MoveWindow(0, 0, 800, 600);
    // The bound is inclusive, so kMaxRows + 1 records go in, numbered 0 to 300. Record 0 is pushed
    // out, which leaves record 1 in the first row.
    for (int i = 0; i <= CLogListCtrl::kMaxRows; ++i)
        pane.AddRecord(
            {1704067200 + i, L"admin", L"Log in", L"record " + CString(std::to_wstring(i).c_str())});
    ASSERT_EQ(pane.GetItemCount(), CLogListCtrl::kMaxRows);
    EXPECT_EQ(pane.GetItemText(0, 4), CString(L"record 1")) << "the oldest went";
    EXPECT_EQ(pane.GetItemText(CLogListCtrl::kMaxRows - 1, 4), CString(L"record 300"));

    session_.LogIn(L"operator", L"pw", kOperatorRights);
    {
        // The scripts answer the menu and the refusal box in place of a user, and must be set up
        // before the menu opens; the block ends them before the next step.
        px::ui_testing::MenuScript menus;
        menus.Pick(ID_CLEAR_LOG);
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_NO_ACCESS, IDOK);
        ContextMenu(pane, OnRow(pane, 0));
    }
    EXPECT_EQ(pane.GetItemCount(), CLogListCtrl::kMaxRows) << "no right 128";

    // Only the stored account changes and nobody logs in again, so the clear below works only if
    // the pane looks up the current rights when the command comes.
    ASSERT_TRUE(CSQLiteHelper::UpdateUser(L"operator", L"pw", kOperatorRights | kRightClearLog, L"operator"));
    {
        px::ui_testing::MenuScript menus;
        menus.Pick(ID_CLEAR_LOG);
        ContextMenu(pane, OnRow(pane, 0));
    }
    EXPECT_EQ(pane.GetItemCount(), 0);
    pane.DestroyWindow();
}

// Stands in for the alarm sound: it starts as sounding, and stopping it is remembered, so the
// menu's next opening can be checked against it.
class AlarmSoundStub : public AlarmSound {
public:
    bool IsAlarmSoundStopped() const override { return stopped; }
    void StopAlarmSound() override { stopped = true; }
    bool stopped = false;
};

// Section 178 gives command 32870 another text, so a menu translated from the wrong section would
// fail the text checks.
TEST_F(ListsTest, TheAlarmMenuGreysWhatDoesNotApplyAndClearsForRight64) {
    // A language file whose menu section 177 alone names the alarm commands.
    folder_.Write("language/Ostrel/Test.lan",
                  "[Language Info]\nLanguage ID=1033\n[177]\n32870=Clear selected (177)\n32869=Clear all "
                  "(177)\n32871=Stop sound (177)\n[178]\n32870=wrong section\n");
    folder_.Write(
        "Data/config.ini",
        "[Language ID to File]\n1033=language\\Ostrel\\Test.lan\n[Selected Language]\nLanguage ID=1033\n");
    // Both files must be written before this call, and the menus opened after it, for the texts to
    // be found.
    ASSERT_EQ(InitLanguage(), kLangEnglish);

    AlarmSoundStub sound;
    C_ListCtrl alarms;
    ASSERT_TRUE(alarms.CreateList(&parent_, session_, sound));
    alarms.MoveWindow(0, 0, 800, 600);
    for (const wchar_t* device : {L"cam 1", L"cam 2", L"cam 3"}) {
        const int row = alarms.InsertItem(alarms.GetItemCount(), L"2024-01-01");
        alarms.SetItemText(row, 4, device);
    }

    px::ui_testing::MenuScript menus;
    // One answer for each menu, in the order they open: cancelled below the rows, the sound
    // stopped on a row, then cancelled on the same row.
    menus.Cancel().Pick(ID_STOP_ALARM_SOUND).Cancel();
    ContextMenu(alarms, BelowTheRows());
    ContextMenu(alarms, OnRow(alarms, 0));
    ContextMenu(alarms, OnRow(alarms, 0));
    ASSERT_EQ(menus.Menus().size(), 3u);
    // An item that is absent counts as not greyed.
    const auto greyed = [&](size_t menu, UINT id) {
        const TrackedMenuItem* item = Item(menus.Menus()[menu], id);
        return item && (item->flags & MF_GRAYED) != 0;
    };
    EXPECT_TRUE(greyed(0, ID_CLEAR_SELECTED_ALARMS)) << "no row under the click";
    EXPECT_FALSE(greyed(1, ID_CLEAR_SELECTED_ALARMS));
    EXPECT_FALSE(greyed(1, ID_STOP_ALARM_SOUND));
    EXPECT_TRUE(sound.stopped);
    EXPECT_TRUE(greyed(2, ID_STOP_ALARM_SOUND)) << "after the sound was stopped";
    ASSERT_NE(Item(menus.Menus()[0], ID_CLEAR_ALL_ALARMS), nullptr);
    EXPECT_EQ(Item(menus.Menus()[0], ID_CLEAR_SELECTED_ALARMS)->text, L"Clear selected (177)");
    EXPECT_EQ(Item(menus.Menus()[0], ID_CLEAR_ALL_ALARMS)->text, L"Clear all (177)");

    // Clearing: the selected row for right 64, nothing without it.
    const struct {
        // The cases share one list and build on each other: three rows stay after the refusal, two
        // after one selected row is cleared, none after clearing all. Their order matters.
        UserRights rights;
        UINT command;
        int rowsLeft;
    } cases[] = {{kOperatorRights, ID_CLEAR_ALL_ALARMS, 3},
                 {kOperatorRights | kRightClearAlarms, ID_CLEAR_SELECTED_ALARMS, 2},
                 {kOperatorRights | kRightClearAlarms, ID_CLEAR_ALL_ALARMS, 0}};
    // A fresh account, logged in once; the loop then changes only its stored rights before each
    // command.
    ASSERT_TRUE(CSQLiteHelper::AddUser(L"clerk", L"pw", kOperatorRights));
    session_.LogIn(L"clerk", L"pw", kOperatorRights);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(CSQLiteHelper::UpdateUser(L"clerk", L"pw", c.rights, L"clerk"));
        // Row 1 still exists in the last case, when two rows are left.
        alarms.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        px::ui_testing::MenuScript clear;
        clear.Pick(c.command);
        px::ui_testing::MessageBoxScript boxes;
        // The refusal box is expected only without the right; with it, the command clears without
        // asking.
        if (!(c.rights & kRightClearAlarms)) boxes.AnswerString(IDS_NO_ACCESS, IDOK);
        ContextMenu(alarms, OnRow(alarms, 0));
        EXPECT_EQ(alarms.GetItemCount(), c.rowsLeft);
    }
    alarms.DestroyWindow();
}

}  // namespace
