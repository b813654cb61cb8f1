// Date and time pickers: the fixed formats, values by message with dates that do not exist
// refused, fields chosen and stepped by keys, mouse and typed digits with DTN_DATETIMECHANGE,
// the drop-down month grid (navigation, picking, closing), and the pictures.
#include "control_test.h"

using namespace px::win::test;
using px::win::InjectMouse;

namespace {

SYSTEMTIME Date(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    st.wSecond = second;
    return st;
}

class DateTimeTest : public ControlTest {
protected:
    HWND MakePicker(DWORD style, const SYSTEMTIME& st) {
        HWND picker = Control(DATETIMEPICK_CLASS, L"", style | WS_TABSTOP, 10, 10, 130, 22, 1300);
        EXPECT_TRUE(SendMessage(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
        Pump();
        return picker;
    }
    static SYSTEMTIME Value(HWND picker) {
        SYSTEMTIME st{};
        EXPECT_EQ(SendMessage(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), GDT_VALID);
        return st;
    }
    HWND Grid() const { return FindWindow(L"DateTimeMonthGrid", nullptr); }
};

TEST_F(DateTimeTest, ValuesShowInFixedFormatsAndImpossibleDatesAreRefused) {
    HWND date = MakePicker(DTS_SHORTDATEFORMAT, Date(2024, 2, 29, 13, 5, 9));
    HWND time = MakePicker(DTS_TIMEFORMAT, Date(2024, 2, 29, 13, 5, 9));
    EXPECT_EQ(TextOf(date), L"2024-02-29");
    EXPECT_EQ(TextOf(time), L"13:05:09");
    EXPECT_EQ(Value(date).wDayOfWeek, 4);  // a Thursday
    ClearRecords();
    for (const SYSTEMTIME& bad :
         {Date(2023, 2, 29), Date(2024, 13, 1), Date(2024, 4, 31), Date(2024, 1, 1, 24)}) {
        EXPECT_FALSE(SendMessage(date, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
    }
    const SYSTEMTIME none{};
    EXPECT_FALSE(SendMessage(date, DTM_SETSYSTEMTIME, GDT_NONE, reinterpret_cast<LPARAM>(&none)));
    EXPECT_EQ(TextOf(date), L"2024-02-29");
    EXPECT_TRUE(NotificationsOf(DTN_DATETIMECHANGE).empty());  // never for messages
}

TEST_F(DateTimeTest, KeysAndDigitsChangeTheActiveField) {
    HWND date = MakePicker(DTS_SHORTDATEFORMAT, Date(2024, 1, 31));
    SetFocus(date);
    ClearRecords();
    Press(VK_RIGHT);  // the month
    Press(VK_UP);     // February: the 31st becomes the 29th
    EXPECT_EQ(TextOf(date), L"2024-02-29");
    Press(VK_LEFT);
    Type(L"2023");  // a common year: the 28th; the month is next
    EXPECT_EQ(TextOf(date), L"2023-02-28");
    Type(L"12");
    EXPECT_EQ(TextOf(date), L"2023-12-28");
    Press(VK_UP);  // the day now: wraps from the 31st to the 1st
    Press(VK_UP);
    Press(VK_UP);
    Press(VK_UP);
    EXPECT_EQ(TextOf(date), L"2023-12-01");
    const auto changes = NotificationsOf(DTN_DATETIMECHANGE);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().time.wDay, 1);
    EXPECT_EQ(changes.back().time.wMonth, 12);

    HWND time = MakePicker(DTS_TIMEFORMAT, Date(2024, 1, 1, 23, 59, 0));
    MoveWindow(time, 10, 40, 130, 22, TRUE);
    SetFocus(time);
    Press(VK_UP);  // hours wrap
    EXPECT_EQ(TextOf(time), L"00:59:00");
    Type(L"7");  // one digit sets the field at once
    EXPECT_EQ(TextOf(time), L"07:59:00");
    Type(L"9");  // 79 is too large: the digit starts again
    EXPECT_EQ(TextOf(time), L"09:59:00");
    // The up-down arrows step the active field.
    RECT client;
    GetClientRect(time, &client);
    Click(time, client.right - 6, 5);
    EXPECT_EQ(TextOf(time), L"10:59:00");
    Click(time, client.right - 6, client.bottom - 5);
    Click(time, client.right - 6, client.bottom - 5);
    EXPECT_EQ(TextOf(time), L"08:59:00");
}

TEST_F(DateTimeTest, TheMonthGridDropsDownAndPicksADay) {
    HWND date = MakePicker(DTS_SHORTDATEFORMAT, Date(2024, 5, 15, 8, 30, 0));
    RECT client;
    GetClientRect(date, &client);
    ClearRecords();
    Click(date, client.right - 6, client.bottom / 2);
    HWND grid = Grid();
    ASSERT_NE(grid, HWND{0});
    EXPECT_EQ(NotificationsOf(DTN_DROPDOWN).size(), 1u);
    EXPECT_EQ(GetCapture(), grid);
    // May 2024 starts on a Wednesday: its 1st is cell 3 of the first week; the 20th is in
    // the fourth week, Monday. Cells are 24 x 16 below a 20-pixel title and the initials.
    InjectMouse(grid, 1 * 24 + 12, 20 + 4 * 16 + 8, WM_LBUTTONDOWN);
    InjectMouse(grid, 1 * 24 + 12, 20 + 4 * 16 + 8, WM_LBUTTONUP);
    Pump();
    EXPECT_EQ(Grid(), HWND{0});
    EXPECT_EQ(TextOf(date), L"2024-05-20");
    EXPECT_EQ(Value(date).wHour, 8);  // the time of day stays
    ASSERT_EQ(NotificationsOf(DTN_DATETIMECHANGE).size(), 1u);
    EXPECT_EQ(NotificationsOf(DTN_DATETIMECHANGE)[0].time.wDay, 20);
    EXPECT_EQ(NotificationsOf(DTN_CLOSEUP).size(), 1u);

    // The title's arrows change the month shown; keys move and pick; Esc closes unchanged.
    SetFocus(date);
    Press(VK_F4);
    grid = Grid();
    ASSERT_NE(grid, HWND{0});
    InjectMouse(grid, 5, 5, WM_LBUTTONDOWN);  // the month before
    Pump();
    Press(VK_DOWN);  // a week on from the 20th of April
    Press(VK_RETURN);
    EXPECT_EQ(TextOf(date), L"2024-05-27");
    Press(VK_F4);
    Press(VK_LEFT);
    Press(VK_ESCAPE);
    EXPECT_EQ(Grid(), HWND{0});
    EXPECT_EQ(TextOf(date), L"2024-05-27");
    // A click outside closes it too.
    Press(VK_F4);
    ASSERT_NE(Grid(), HWND{0});
    Click(parent_, 300, 250);
    EXPECT_EQ(Grid(), HWND{0});
}

TEST_F(DateTimeTest, Pictures) {
    HWND date = MakePicker(DTS_SHORTDATEFORMAT, Date(2024, 5, 15));
    HWND time = MakePicker(DTS_TIMEFORMAT, Date(2024, 5, 15, 12, 0, 0));
    MoveWindow(time, 10, 40, 130, 22, TRUE);
    Pump();
    for (const auto& [picker, name] : {std::pair{date, "date_picker"}, std::pair{time, "time_picker"}}) {
        RECT text = ClientInWindow(picker);
        InflateRect(&text, -2, -2);
        text.right -= 16;
        ExpectGolden(picker, name, {text});
    }
    SetFocus(date);
    Press(VK_F4);
    ASSERT_NE(Grid(), HWND{0});
    RECT grid;
    GetWindowRect(Grid(), &grid);
    // The heading, the initials and the days are text: only the frame, the title band with its
    // arrows and the line under the initials are compared.
    const int width = grid.right - grid.left, height = grid.bottom - grid.top;
    EXPECT_GT(px::ui_testing::WindowPixels(Grid()).Count(GetSysColor(COLOR_HIGHLIGHT)), 24 * 16 / 2);
    ExpectGolden(
        Grid(), "date_picker_grid",
        {RECT{25, 1, width - 25, 21}, RECT{1, 21, width - 1, 36}, RECT{1, 38, width - 1, height - 1}});
}

}  // namespace
