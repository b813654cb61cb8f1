// The recording schedule dialog and its week grid: new ids, the grid driven by mouse input
// (drags in either direction, past both edges, erasing), its tooltip texts, and the dialog's
// add, save and delete on the main window's schedules with devices dropping a deleted id.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/device_kinds.h"
#include "main_window_spy.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_ui_testing/message_boxes.h"
#include "schedule_config_dlg.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"

namespace {

// Drives the schedule dialog and its week grid with mouse messages at points taken from CellRect,
// then reads the cells back as lists of quarters. A day has 96 quarter-hours counted from 0, so
// quarter 32 begins at 08:00. The dialog edits the schedules in references_ through a pointer and
// a lock handed over before it opens. A deletion is told to the main window's spy, whose callback
// clears the id from the devices. NewScheduleId is tested by itself, without a window.
constexpr int kMonday = 1;

// Lists the quarters of one day that are set to record, in rising order, so a failed comparison
// shows which cells differ.
std::vector<int> OnQuarters(const ScheduleTable& table, int day) {
    std::vector<int> on;
    for (int quarter = 0; quarter < CScheduleWnd::kQuarters; ++quarter)
        if (table.slots[day][quarter] == ScheduleTable::kRecordSlot) on.push_back(quarter);
    return on;
}

// Both ends are included: Range(9, 9) is {9}, and a first above last gives an empty list.
std::vector<int> Range(int first, int last) {
    std::vector<int> quarters;
    for (int quarter = first; quarter <= last; ++quarter) quarters.push_back(quarter);
    return quarters;
}

TEST(NewScheduleId, TheTickUnlessZeroOrTaken) {
    const auto with = [](std::initializer_list<int> ids) {
        std::vector<ScheduleTable> schedules;
        for (const int id : ids) schedules.emplace_back().id = id;
        return schedules;
    };
    EXPECT_EQ(NewScheduleId(with({}), 500), 500);
    // Zero cannot be an id, since a camera whose schedule was cleared holds 0; with no schedules
    // the next choice is 1.
    EXPECT_EQ(NewScheduleId(with({}), 0), 1);
    EXPECT_EQ(NewScheduleId(with({500}), 500), 501);
    // 501 would be free, but a taken tick gives one more than the highest id: 900 + 1.
    EXPECT_EQ(NewScheduleId(with({7, 900, 500}), 500), 901);
    EXPECT_EQ(NewScheduleId(with({7}), 0), 8);
}

// The members' order matters: references_ is built on devices_, the spy's callbacks use
// references_, and the dialog comes last so that it is destroyed first. The camera is entered in
// devices_ so that clearing a deleted id reaches it.
class ScheduleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        ASSERT_TRUE(main_.Open(app_));
        camera_.SetID(10);
        devices_[10] = &camera_;
    }
    void TearDown() override {
        dlg_.Close();
        main_.Close(app_);
    }
    void Open() {
        auto dialog = std::make_unique<CScheduleConfig>();
        // Set before the window opens, so that schedules already present are listed. The dialog
        // gets the vector's address, and its edits therefore show directly in references_.
        dialog->SetSchedules(&references_.m_schedules, &lock_);
        dlg_.Open(std::move(dialog));
        dlg_->ShowWindow(SW_SHOW);
        dlg_.Pump();
    }
    CScheduleWnd& Grid() { return dlg_->m_grid; }
    CPoint CellCentre(int day, int quarter) { return Grid().CellRect(day, quarter).CenterPoint(); }
    void Mouse(UINT message, CPoint at) {
        // The key state of a button-up names the buttons still down, so it is 0 there and
        // MK_LBUTTON for the press and the moves.
        Grid().SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(at.x, at.y));
    }
    // A drag with the left button from `from` over `via` to `to`.
    void Drag(CPoint from, CPoint to) {
        Mouse(WM_LBUTTONDOWN, from);
        // A halfway move on the starting row comes first, so the grid has to extend the run in
        // steps before it reaches the end point.
        Mouse(WM_MOUSEMOVE, CPoint((from.x + to.x) / 2, from.y));
        Mouse(WM_MOUSEMOVE, to);
        Mouse(WM_LBUTTONUP, to);
        dlg_.Pump();
    }
    void Hover(int day, int quarter) {
        // No button is held, so this move only asks for the tooltip and draws nothing.
        Grid().SendMessage(WM_MOUSEMOVE, 0,
                           MAKELPARAM(CellCentre(day, quarter).x, CellCentre(day, quarter).y));
    }
    void ClickRow(int row) {
        // Builds the list's click notification and sends it straight to the dialog, so the row
        // need not be on screen. Row -1 stands for a click beside the rows.
        NMITEMACTIVATE click{};
        click.hdr.hwndFrom = dlg_->m_list.m_hWnd;
        click.hdr.idFrom = IDC_SCHEDULE_LIST;
        click.hdr.code = NM_CLICK;
        click.iItem = row;
        dlg_->SendMessage(WM_NOTIFY, IDC_SCHEDULE_LIST, reinterpret_cast<LPARAM>(&click));
        dlg_.Pump();
    }
    // The new schedule takes the cells the grid shows at that moment, so a test draws them before
    // calling this.
    void Add(const std::wstring& name) {
        dlg_.Actions().SetText(IDC_SCHEDULE_NAME, name);
        dlg_.Click(IDC_SCHEDULE_ADD);
    }
    std::wstring Caption() {
        CString caption;
        dlg_->GetWindowText(caption);
        return caption.GetString();
    }

    client::test::ProgramFolder folder_;
    CWinApp app_;
    DeviceMap devices_;
    CRegistryReferences references_{devices_};
    // The first callback tells whether the id is still in the schedules when the message arrives;
    // the second does the main window's part and takes the id off the devices.
    config_test::MainWindowSpy main_{WM_SCHEDULE_DELETED,
                                     [this](int id) {
                                         const auto& schedules = references_.m_schedules;
                                         return std::any_of(
                                             schedules.begin(), schedules.end(),
                                             [id](const ScheduleTable& s) { return s.id == id; });
                                     },
                                     [this](int id) { references_.ClearRecordSchedule(id); }};
    CCriticalSection lock_;
    CTUTKCamera camera_;
    px::mfc::test::ModelessDialog<CScheduleConfig> dlg_;
};

TEST_F(ScheduleTest, DragsSetOneDaysQuarters) {
    Open();
    const CRect grid = [&] {
        CRect r;
        Grid().GetClientRect(&r);
        return r;
    }();
    // Two cases end at the client area's edges, x = right - 1 and x = 0, and their runs must stop
    // at quarters 95 and 0. In the last case press and release hit the same point, the left edge
    // of cell 10, which is also the right edge of cell 9, so 9 is set.
    const struct {
        const char* what;
        CPoint from;
        CPoint to;
        std::vector<int> on;
    } cases[] = {
        {"08:00 to 11:45", CellCentre(kMonday, 32), CellCentre(kMonday, 47), Range(32, 47)},
        {"right to left", CellCentre(kMonday, 47), CellCentre(kMonday, 32), Range(32, 47)},
        {"past the last quarter", CellCentre(kMonday, 90), CPoint(grid.right - 1, CellCentre(kMonday, 90).y),
         Range(90, 95)},
        {"past the first", CellCentre(kMonday, 5), CPoint(0, CellCentre(kMonday, 5).y), Range(0, 5)},
        // Both edges of a cell count: the edge two cells share is the earlier one's.
        {"a shared edge", Grid().CellRect(kMonday, 10).TopLeft(), Grid().CellRect(kMonday, 10).TopLeft(),
         Range(9, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed before each case: the first two cover the same cells, and a drag that starts on a
        // set cell erases instead of setting.
        Grid().ClearTable();
        Drag(c.from, c.to);
        EXPECT_EQ(OnQuarters(Grid().m_table, kMonday), c.on);
        for (int day = 0; day < ScheduleTable::kDays; ++day) {
            if (day != kMonday) {
                EXPECT_TRUE(OnQuarters(Grid().m_table, day).empty()) << day;
            }
        }
    }
    // Starting on an on cell erases.
    Grid().ClearTable();
    Drag(CellCentre(kMonday, 32), CellCentre(kMonday, 47));
    // Clears 40 to 44, leaving 32 to 39 and 45 to 47 of the run drawn before.
    Drag(CellCentre(kMonday, 44), CellCentre(kMonday, 40));
    std::vector<int> expected = Range(32, 39);
    for (const int q : Range(45, 47)) expected.push_back(q);
    EXPECT_EQ(OnQuarters(Grid().m_table, kMonday), expected);
    // A press outside the cells starts nothing.
    Mouse(WM_LBUTTONDOWN, CPoint(1, 1));
    // The release is over a cell, but without a press on one it must not set quarter 60.
    Mouse(WM_LBUTTONUP, CellCentre(kMonday, 60));
    EXPECT_EQ(OnQuarters(Grid().m_table, kMonday), expected);
}

TEST_F(ScheduleTest, TheTooltipNamesTheRunUnderTheMouse) {
    Open();
    // The two drags split the day into four runs: 0-31 off, 32-47 on, 48-79 off and 80-95 on.
    Drag(CellCentre(kMonday, 32), CellCentre(kMonday, 47));
    Drag(CellCentre(kMonday, 80), CellCentre(kMonday, 95));
    // A run's end time is the end of its last quarter: 32 to 47 ends at 48 x 15 minutes, 12:00,
    // and a run up to 95 ends at 24:00, not 00:00. Quarters 0 and 31 are the two ends of one run
    // and must give the same text.
    const struct {
        int quarter;
        const wchar_t* tip;
    } cases[] = {
        {0, L"00:00-08:00"},  {31, L"00:00-08:00"},           {40, L"08:00-12:00(开启录象)"},
        {60, L"12:00-20:00"}, {95, L"20:00-24:00(开启录象)"},
    };
    for (const auto& c : cases) {
        Hover(kMonday, c.quarter);
        EXPECT_EQ(std::wstring(Grid().TipText().GetString()), c.tip) << c.quarter;
    }
}

TEST_F(ScheduleTest, AddSaveAndDeleteEditTheMainWindowsSchedules) {
    Open();
    Drag(CellCentre(kMonday, 32), CellCentre(kMonday, 47));
    Add(L"  Weekdays ");
    ASSERT_EQ(references_.m_schedules.size(), 1u);
    // A copy, not a reference, because the vector grows and shrinks further down and would leave a
    // reference dangling.
    const ScheduleTable added = references_.m_schedules[0];
    // The blanks around the typed name are removed before it is stored, which is also why a name
    // of blanks alone counts as empty below.
    EXPECT_EQ(std::wstring(added.name.GetString()), L"Weekdays");
    EXPECT_NE(added.id, 0);
    EXPECT_EQ(OnQuarters(added, kMonday), Range(32, 47));
    EXPECT_EQ(Caption(), L"时间表添加成功");

    // Names: the same is refused, another letter case is another name, empty is refused.
    {
        // Each answer is given before the click that raises its box, since the click does not
        // return while the box is open.
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_SCHEDULE_NAME_EXISTS, IDOK);
        Add(L"Weekdays");
        boxes.AnswerString(IDS_SCHEDULE_NAME_EMPTY, IDOK);
        Add(L"   ");
    }
    Add(L"weekdays");
    ASSERT_EQ(references_.m_schedules.size(), 2u);
    // Both adds may fall on the same tick; the ids must differ all the same.
    EXPECT_NE(references_.m_schedules[1].id, added.id);

    // Save changes the cells and the name and keeps the id.
    ClickRow(0);
    // The click loads the stored cells into the grid, so the drag below adds to them.
    EXPECT_EQ(OnQuarters(Grid().m_table, kMonday), Range(32, 47));
    EXPECT_TRUE(dlg_.Actions().IsEnabled(IDC_SCHEDULE_SAVE));
    Drag(CellCentre(0, 0), CellCentre(0, 3));
    dlg_.Actions().SetText(IDC_SCHEDULE_NAME, L"Mornings");
    dlg_.Click(IDC_SCHEDULE_SAVE);
    // Cameras refer to a schedule by its id, so renaming it must not cut them off.
    EXPECT_EQ(references_.m_schedules[0].id, added.id);
    EXPECT_EQ(std::wstring(references_.m_schedules[0].name.GetString()), L"Mornings");
    EXPECT_EQ(OnQuarters(references_.m_schedules[0], 0), Range(0, 3));
    EXPECT_EQ(std::wstring(dlg_->m_list.GetItemText(0, 0).GetString()), L"Mornings");

    // Delete: Cancel keeps it; OK tells the main window while it is still there.
    camera_.SetRecordScheduleID(added.id);
    {
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_SCHEDULE_DELETE_ASK, IDCANCEL);
        dlg_.Click(IDC_SCHEDULE_DELETE);
        EXPECT_EQ(references_.m_schedules.size(), 2u);
        boxes.AnswerString(IDS_SCHEDULE_DELETE_ASK, IDOK);
        dlg_.Click(IDC_SCHEDULE_DELETE);
    }
    // True means the schedule was still listed when the main window was told: the message goes out
    // first, the removal follows.
    EXPECT_EQ(main_.told, (std::vector<std::pair<int, bool>>{{added.id, true}}));
    EXPECT_EQ(camera_.GetRecordScheduleID(), 0);
    ASSERT_EQ(references_.m_schedules.size(), 1u);
    EXPECT_EQ(dlg_->m_list.GetItemCount(), 1);
    EXPECT_EQ(Caption(), L"时间表删除成功");

    // Deleting the only schedule leaves an empty grid and nothing to save.
    ClickRow(0);
    {
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_SCHEDULE_DELETE_ASK, IDOK);
        dlg_.Click(IDC_SCHEDULE_DELETE);
    }
    EXPECT_TRUE(references_.m_schedules.empty());
    EXPECT_TRUE(OnQuarters(Grid().m_table, kMonday).empty());
    EXPECT_FALSE(dlg_.Actions().IsEnabled(IDC_SCHEDULE_SAVE));
    EXPECT_EQ(dlg_.Actions().Text(IDC_SCHEDULE_NAME), L"");
}

TEST_F(ScheduleTest, AClickBesideTheRowsClearsTheGrid) {
    ScheduleTable night;
    night.id = 5;
    night.name = L"Night";
    night.slots[3][2] = ScheduleTable::kRecordSlot;
    references_.m_schedules.push_back(night);
    Open();
    ClickRow(0);
    // slots[3][2] is day 3, quarter 2, the only cell set in this schedule.
    EXPECT_EQ(OnQuarters(Grid().m_table, 3), std::vector<int>{2});
    ClickRow(-1);
    EXPECT_TRUE(OnQuarters(Grid().m_table, 3).empty());
    EXPECT_FALSE(dlg_.Actions().IsEnabled(IDC_SCHEDULE_DELETE));
}

// The main window's schedule check reads under the lock while the dialog adds and deletes.
TEST_F(ScheduleTest, ReadersUnderTheLockSeeWholeSchedules) {
    Open();
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            // Held for the whole walk, because an add or a delete in between could move the
            // vector's elements under the loop.
            CSingleLock lock(&lock_, TRUE);
            for (const ScheduleTable& schedule : references_.m_schedules)
                EXPECT_FALSE(schedule.name.IsEmpty());
        }
    });
    // Each round adds one schedule and deletes it again, so row 0 is the one just added. The names
    // run from S0 to S19 and are not empty, so an empty name seen by the reader would be a
    // schedule half written.
    for (int round = 0; round < 20; ++round) {
        Add(L"S" + std::to_wstring(round));
        ClickRow(0);
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_SCHEDULE_DELETE_ASK, IDOK);
        dlg_.Click(IDC_SCHEDULE_DELETE);
    }
    // Must come before join, or the reader's loop would not end.
    done = true;
    reader.join();
    // Read without the lock, as the reader has ended by now.
    EXPECT_TRUE(references_.m_schedules.empty());
}

}  // namespace
