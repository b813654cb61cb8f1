// The log query: the records from the start date and time to the end date and time, numbered,
// and the two messages of a range that cannot be queried.
#include "log_manage_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage.h"
#include "commctrl.h"
#include "core/sqlite_helper.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "shell_fixture.h"

namespace {

using px::ui_testing::DialogActions;

// Builds a time whose clock part defaults to midnight. The day of the week and the milliseconds
// stay 0 from the value initialisation.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    return time;
}

class LogManageTest : public shell::test::ShellTest {
protected:
    // `time` is a by-value copy, and SendMessage returns only after the picker has handled the
    // message, so its address stays valid for the whole call.
    static void SetTime(DialogActions& d, int id, SYSTEMTIME time) {
        ::SendMessage(d.Item(id), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    }
    // Each bound is split over a date picker and a time picker, so both get the same full
    // SYSTEMTIME.
    static void Range(DialogActions& d, SYSTEMTIME start, SYSTEMTIME end) {
        SetTime(d, IDC_LOG_START_DATE, start);
        SetTime(d, IDC_LOG_START_TIME, start);
        SetTime(d, IDC_LOG_END_DATE, end);
        SetTime(d, IDC_LOG_END_TIME, end);
    }
    static std::vector<std::wstring> Column(DialogActions& d, int column) {
        return ListColumn(d.Item(IDC_LOG_RESULTS), column);
    }
};

TEST_F(LogManageTest, AQuerySelectsFromTheStartTimeToTheEndTime) {
    // Dates are stored as year*10000 + month*100 + day and times as hour*10000 + minute*100 +
    // second, so 85959 is 08:59:59. The rows sit on both bounds of the first query and one second
    // outside them.
    const struct {
        int date, time;
        const wchar_t* detail;
    } stored[] = {{20240301, 85959, L"before"},    {20240301, 90000, L"at nine"},
                  {20240301, 93000, L"half past"}, {20240301, 100000, L"at ten"},
                  {20240301, 100001, L"after"},    {20240302, 93000, L"next day"}};
    for (const auto& s : stored)
        ASSERT_TRUE(CSQLiteHelper::AddOperLog(s.date, s.time, L"admin", L"Log in", s.detail));

    CLogManage dialog;
    px::ui_testing::DialogDriver driver;
    driver.OnDialogShown(IDD_LOG_MANAGE, [&](DialogActions& d) {
        Range(d, At(2024, 3, 1, 9, 0, 0), At(2024, 3, 1, 10, 0, 0));
        d.Click(IDC_LOG_QUERY);
        EXPECT_EQ(Column(d, 5), (std::vector<std::wstring>{L"at nine", L"half past", L"at ten"}));
        EXPECT_EQ(Column(d, 0), (std::vector<std::wstring>{L"1", L"2", L"3"}));
        // The stored 20240301 and 90000 come back formatted: the date without leading zeros, the
        // time with them.
        EXPECT_EQ(Column(d, 1)[0], L"2024/3/1");
        EXPECT_EQ(Column(d, 2)[0], L"09:00:00");

        // Across midnight the times bound the first and the last day only.
        Range(d, At(2024, 3, 1, 10, 0, 1), At(2024, 3, 2, 9, 30, 0));
        // "after" at 100001 lies exactly on the start and "next day" at 93000 exactly on the end.
        // A filter on the time alone would want times from 100001 up to 93000 and find nothing.
        d.Click(IDC_LOG_QUERY);
        EXPECT_EQ(Column(d, 5), (std::vector<std::wstring>{L"after", L"next day"}));
        EXPECT_TRUE(d.IsEnabled(IDC_LOG_QUERY));
        d.End(IDCANCEL);
    });
    dialog.DoModal();
}

TEST_F(LogManageTest, ARangeThatCannotBeQueriedIsNamedAndTheListKept) {
    ASSERT_TRUE(CSQLiteHelper::AddOperLog(20240301, 120000, L"admin", L"Log in", L"noon"));
    // In the first case the dates are reversed although the end's clock time is later; in the
    // second the dates agree and only the times are reversed, by one second.
    const struct {
        SYSTEMTIME start, end;
        UINT message;
    } cases[] = {
        {At(2024, 3, 2, 0, 0, 0), At(2024, 3, 1, 23, 0, 0), IDS_BAD_DATE_RANGE},
        {At(2024, 3, 1, 10, 0, 1), At(2024, 3, 1, 10, 0, 0), IDS_BAD_TIME_RANGE},
    };
    CLogManage dialog;
    px::ui_testing::DialogDriver driver;
    px::ui_testing::MessageBoxScript boxes;
    for (const auto& c : cases) boxes.AnswerString(c.message, IDOK);
    driver.OnDialogShown(IDD_LOG_MANAGE, [&](DialogActions& d) {
        Range(d, At(2024, 3, 1, 0, 0, 0), At(2024, 3, 1, 23, 59, 59));
        d.Click(IDC_LOG_QUERY);
        ASSERT_EQ(Column(d, 5), std::vector<std::wstring>{L"noon"});
        for (const auto& c : cases) {
            SCOPED_TRACE(c.message);
            Range(d, c.start, c.end);
            d.Click(IDC_LOG_QUERY);
            // Noon on 1 March lies in neither range, so a query that ran in spite of the message
            // could not leave this row.
            EXPECT_EQ(Column(d, 5), std::vector<std::wstring>{L"noon"});
        }
        d.End(IDCANCEL);
    });
    dialog.DoModal();
}

}  // namespace
