// The calendar window on the headless backend: clicks on its days and arrows, the message its
// parent receives, the marks and the names it draws.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "px_ui_testing/pixel_checks.h"
#include "px_ui_testing/pump.h"
#include "win_display.h"
#include "winclock.h"
#include "zu_date_table.h"

namespace {

// 2024-05-15 12:00 UTC: the local date is 15 May 2024 in every time zone.
constexpr int64_t kMidMay2024 = 1715774400000;
// A calendar of 7 columns of 30 pixels and 8 rows of 25.
constexpr int kCellWidth = 30;
constexpr int kRowHeight = 25;
constexpr int kWidth = 7 * kCellWidth;
constexpr int kHeight = 8 * kRowHeight;

// The picks the parent window received: (wParam, lParam) of each kPickedMessage.
std::vector<std::pair<WPARAM, LPARAM>>& Received() {
    static std::vector<std::pair<WPARAM, LPARAM>> received;
    return received;
}

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ZUDateTable::kPickedMessage) Received().emplace_back(wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class ZUDateTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        WNDCLASS wc;
        wc.lpfnWndProc = &ParentProc;
        wc.lpszClassName = L"CalendarParent";
        RegisterClass(&wc);  // once per process; later tests find it registered
        Received().clear();
        parent_ = CreateWindowEx(0, L"CalendarParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, 0, 0, 0,
                                 nullptr);
        ASSERT_NE(parent_, 0u);
    }
    void TearDown() override {
        ZUDateTable::SetLanguge(1033);
        table_.DestroyWindow();
        DestroyWindow(parent_);
    }

    void Create(LANGID language = 1033) {
        ZUDateTable::SetLanguge(language);
        ASSERT_TRUE(table_.Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{}, parent_));
        ASSERT_TRUE(table_.MoveWindow(0, 0, kWidth, kHeight, TRUE));
        px::ui_testing::PumpUntilIdle();
    }

    // The centre of a day of May 2024 (1 May is a Wednesday, the fourth column of the first week).
    static POINT MayDay(int day) {
        const int index = 3 + day - 1;
        return POINT{(index % 7) * kCellWidth + kCellWidth / 2,
                     (2 + index / 7) * kRowHeight + kRowHeight / 2};
    }
    // A pixel inside a day's cell that no digit covers, `inset` pixels from its top-left corner.
    COLORREF CornerOf(int day, int inset = 2) const {
        const POINT centre = MayDay(day);
        return px::ui_testing::WindowPixel(table_.GetSafeHwnd(), centre.x - kCellWidth / 2 + inset,
                                           centre.y - kRowHeight / 2 + inset);
    }
    void ClickAt(POINT pt) {
        px::win::InjectMouse(table_.GetSafeHwnd(), pt.x, pt.y, WM_LBUTTONDOWN);
        px::win::InjectMouse(table_.GetSafeHwnd(), pt.x, pt.y, WM_LBUTTONUP);
    }
    // The picks the parent received since the last call, once the posted messages have come.
    std::vector<WPARAM> TakePicks() {
        px::ui_testing::PumpUntilIdle();
        std::vector<WPARAM> picks;
        for (const auto& [wParam, lParam] : Received()) {
            EXPECT_EQ(static_cast<HWND>(lParam), table_.GetSafeHwnd());
            picks.push_back(wParam);
        }
        Received().clear();
        return picks;
    }

    px::VirtualClock clock_{0, kMidMay2024};
    px::ScopedClock scopedClock_{clock_};
    HWND parent_ = 0;
    ZUDateTable table_{0};
};

TEST_F(ZUDateTableTest, AClickedDayIsSelectedAndPostedToTheParent) {
    Create();
    EXPECT_EQ(table_.GetShownYear(), 2024);
    EXPECT_EQ(table_.GetShownMonth(), 5);
    EXPECT_FALSE(table_.GetSelectedDate().IsValid()) << "nothing picked yet";

    const struct {
        POINT at;
        std::vector<WPARAM> picks;
    } cases[] = {
        {MayDay(1), {20240501}},
        {MayDay(31), {20240531}},
        {POINT{kCellWidth / 2, 2 * kRowHeight + 5}, {}},      // before the 1st
        {POINT{6 * kCellWidth + 5, 7 * kRowHeight + 5}, {}},  // after the 31st
        {POINT{kCellWidth / 2, kRowHeight + 5}, {}},          // a weekday's name
        {POINT{3 * kCellWidth, kRowHeight / 2}, {}},          // the title between the arrows
        {POINT{kWidth + 5, 3 * kRowHeight}, {}},              // outside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        ClickAt(c.at);
        px::ui_testing::PumpUntilIdle();
        EXPECT_EQ(TakePicks(), c.picks);
    }
    EXPECT_EQ(table_.GetSelectedDate(), ZUDate(2024, 5, 31)) << "the last day picked";
    EXPECT_EQ(CornerOf(31), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(CornerOf(1), GetSysColor(COLOR_WINDOW));
}

TEST_F(ZUDateTableTest, MarkedDaysAreDrawnOnTheMarkColour) {
    Create();
    EXPECT_TRUE(table_.AddMarkDate(ZUDate(2024, 5, 2)));
    EXPECT_TRUE(table_.AddMarkDate(ZUDate(2024, 5, 20)));
    EXPECT_TRUE(table_.AddMarkDate(ZUDate(2024, 6, 2))) << "a day of another month is kept";
    for (const ZUDate& invalid : {ZUDate(2023, 2, 29), ZUDate(2024, 13, 1), ZUDate(0, 1, 1), ZUDate()})
        EXPECT_FALSE(table_.AddMarkDate(invalid)) << invalid.GetYear() << "-" << invalid.GetMonth();
    px::ui_testing::PumpUntilIdle();
    EXPECT_EQ(CornerOf(2), ZUDateTable::kMarkColour);
    EXPECT_EQ(CornerOf(20), ZUDateTable::kMarkColour);
    EXPECT_EQ(CornerOf(3), GetSysColor(COLOR_WINDOW));
    const px::ui_testing::Pixels grid =
        px::ui_testing::WindowPixels(table_.GetSafeHwnd(), RECT{0, 2 * kRowHeight, kWidth, kHeight});
    const int perCell = grid.Count(ZUDateTable::kMarkColour) / 2;
    EXPECT_GT(perCell, kCellWidth * kRowHeight / 2) << "two cells filled, nothing else";

    // A picked mark shows as picked inside a ring of the mark; clearing takes the marks away.
    ClickAt(MayDay(2));
    px::ui_testing::PumpUntilIdle();
    EXPECT_EQ(CornerOf(2), ZUDateTable::kMarkColour);
    EXPECT_EQ(CornerOf(2, 4), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(CornerOf(20), ZUDateTable::kMarkColour);
    table_.ClearMarkDate();
    px::ui_testing::PumpUntilIdle();
    EXPECT_FALSE(table_.IsMarked(ZUDate(2024, 5, 20)));
    EXPECT_EQ(CornerOf(20), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(CornerOf(2), GetSysColor(COLOR_HIGHLIGHT));

    // June's mark shows once the month is shown (2 June 2024 is a Sunday: first column, second week).
    table_.AddMarkDate(ZUDate(2024, 6, 2));
    ASSERT_TRUE(table_.ShowMonth(2024, 6));
    px::ui_testing::PumpUntilIdle();
    EXPECT_EQ(px::ui_testing::WindowPixel(table_.GetSafeHwnd(), 2, 3 * kRowHeight + 2),
              ZUDateTable::kMarkColour);
}

TEST_F(ZUDateTableTest, TheArrowsMoveAMonthAcrossYearsAndStopAtTheCalendarsEnds) {
    Create();
    const POINT previous{kCellWidth / 2, kRowHeight / 2};
    const POINT next{6 * kCellWidth + kCellWidth / 2, kRowHeight / 2};
    const struct {
        int startYear, startMonth;
        POINT arrow;
        int year, month;
    } cases[] = {
        {2024, 5, next, 2024, 6},   {2024, 12, next, 2025, 1}, {2024, 1, previous, 2023, 12},
        {9999, 12, next, 9999, 12}, {1, 1, previous, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startYear << "-" << c.startMonth);
        ASSERT_TRUE(table_.ShowMonth(c.startYear, c.startMonth));
        ClickAt(c.arrow);
        px::ui_testing::PumpUntilIdle();
        EXPECT_EQ(table_.GetShownYear(), c.year);
        EXPECT_EQ(table_.GetShownMonth(), c.month);
        EXPECT_TRUE(TakePicks().empty());
    }
    EXPECT_FALSE(table_.ShowMonth(2024, 0));
    EXPECT_FALSE(table_.ShowMonth(10000, 1));
    EXPECT_EQ(table_.GetShownYear(), 1);

    // A day picked in a month reached by the arrows is that month's.
    ASSERT_TRUE(table_.ShowMonth(2024, 4));
    ClickAt(next);
    ClickAt(MayDay(15));
    px::ui_testing::PumpUntilIdle();
    EXPECT_EQ(TakePicks(), std::vector<WPARAM>{20240515});
}

TEST_F(ZUDateTableTest, NamesFollowTheLanguageSetBeforeCreation) {
    // The title's text differs between the languages: compare the heading's pixels.
    const auto heading = [&](LANGID language) {
        Create(language);
        const px::ui_testing::Pixels pixels = px::ui_testing::WindowPixels(
            table_.GetSafeHwnd(), RECT{kCellWidth, 0, kWidth - kCellWidth, 2 * kRowHeight});
        table_.DestroyWindow();
        return pixels.colours;
    };
    const auto english = heading(1033);
    const auto chinese = heading(2052);
    EXPECT_NE(english, chinese);
    EXPECT_EQ(heading(1033), english) << "the language is taken at creation";
    EXPECT_EQ(heading(1028), english) << "other languages are English";
}

TEST_F(ZUDateTableTest, SizesAndCreation) {
    EXPECT_EQ(table_.GetAppropriateSize(200, 220).cx, 200);
    EXPECT_EQ(table_.GetAppropriateSize(200, 220).cy, 220);
    const SIZE least = table_.GetAppropriateSize(0, 0);
    EXPECT_GT(least.cx, 0);
    EXPECT_GT(least.cy, 0);
    EXPECT_EQ(table_.GetAppropriateSize(least.cx - 1, least.cy - 1).cx, least.cx);

    ZUDateTable other(0);
    EXPECT_FALSE(other.Create(0, L"Button", nullptr, WS_CHILD, RECT{}, parent_)) << "another class";
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_FALSE(other.MoveWindow(0, 0, 10, 10, TRUE)) << "no window yet";
    Create();
    ASSERT_TRUE(table_.ShowMonth(2030, 1));
    EXPECT_FALSE(table_.Create(0, nullptr, nullptr, WS_CHILD, RECT{}, parent_)) << "already created";
    EXPECT_EQ(table_.GetShownYear(), 2030) << "the open window's month stays";
    const HWND hwnd = table_.GetSafeHwnd();
    {
        ZUDateTable scoped(0);
        ASSERT_TRUE(scoped.Create(0, ZUWindow::kClassName, nullptr, WS_CHILD, RECT{}, parent_));
        EXPECT_EQ(GetParent(scoped.GetSafeHwnd()), parent_);
        DestroyWindow(scoped.GetSafeHwnd());
        EXPECT_EQ(scoped.GetSafeHwnd(), 0u) << "the object lets go of a window destroyed from outside";
    }
    EXPECT_TRUE(IsWindow(hwnd));
}

}  // namespace
