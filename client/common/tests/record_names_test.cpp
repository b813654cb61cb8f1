/*
 * Checks calendar arithmetic on days written as YYYYMMDD numbers and the reading of start times,
 * as YYYYMMDDHHMMSS numbers, from file names and clock instants. The functions are pure apart from
 * the local-time one, which depends on the time zone.
 */
#include "common/record_names.h"

#include <gtest/gtest.h>

#include <string>

#include "px_base_testing/temp_tree.h"

namespace {

using namespace record_names;

TEST(RecordDaysTest, DaysBetweenAndAddDaysCountCalendarDaysAcrossMonthsYearsAndLeapDays) {
    struct Case {
        DayNumber earlier, later;
        int days;
    };
    // 20240228 to 20240301 is 2 days because of 29 February; a year earlier the same step is 1. A
    // negative count means that the second day is the earlier one.
    const Case cases[] = {
        {20261202, 20261210, 8}, {20261231, 20270101, 1},  {20240228, 20240301, 2},   {20230228, 20230301, 1},
        {20261210, 20261210, 0}, {20240101, 20231231, -1}, {20000229, 20010301, 366},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DaysBetween(c.earlier, c.later), c.days) << c.earlier << " " << c.later;
        EXPECT_EQ(AddDays(c.earlier, c.days), c.later) << c.earlier << " + " << c.days;
        EXPECT_EQ(AddDays(c.later, -c.days), c.earlier) << c.later << " - " << c.days;
    }
}

TEST(RecordDaysTest, OnlyRealCalendarDatesAreDates) {
    EXPECT_TRUE(IsCalendarDate(2024, 2, 29));
    EXPECT_TRUE(IsCalendarDate(2000, 2, 29));
    EXPECT_FALSE(IsCalendarDate(1900, 2, 29));
    EXPECT_FALSE(IsCalendarDate(2026, 4, 31));
    // Years divisible by 100 are leap years only if 400 divides them, so 2000 has a 29 February
    // and 1900 has none.
    EXPECT_FALSE(IsCalendarDate(2026, 13, 1));
    EXPECT_FALSE(IsCalendarDate(0, 1, 1));
    EXPECT_FALSE(IsCalendarDate(-1, -1, -1));
}

TEST(RecordTimeTest, TheStartTimeIsFoundInRecordAndClipNamesAlike) {
    struct Case {
        const wchar_t* name;
        std::optional<TimeKey> time;
    };
    // When a name holds two stamps, the later one in the name counts. A year with five digits is
    // refused instead of being read from its last four.
    const Case cases[] = {
        {L"Lobby(CAM0001)_2026_12_10_04_18_48.h265", 20261210041848},
        {L"Lobby(CAM0001)_2026_12_10_04_18_48.avi", 20261210041848},
        {L"Lobby(CAM0001)_2026_12_10_04_18_48_1.avi", 20261210041848},  // a clip's numbered sibling
        {L"Gate_2024_01_01_00_00_00(CAM7)_2026_12_10_23_59_59.h265", 20261210235959},
        {L"Cam 12(CAM12)_2026_12_10_09_05_07.H265", 20261210090507},
        {L"Lobby(CAM0001)_2026_12_10_24_00_00.h265", std::nullopt},  // no such hour
        {L"Lobby(CAM0001)_2026_02_30_10_00_00.h265", std::nullopt},
        {L"Lobby(CAM0001)_12026_12_10_04_18_48.h265", std::nullopt},
        {L"clip.avi", std::nullopt},
        {L"_2026_12_10_04_18_48", 20261210041848},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRecordTime(c.name), c.time) << std::wstring(c.name).size();
    EXPECT_EQ(DayOfTime(20261210041848), 20261210);
    EXPECT_EQ(SecondOfDay(20261210041848), 4 * 3600 + 18 * 60 + 48);
}

TEST(RecordTimeTest, WallClockInstantsReadAsLocalTimes) {
    // A fixed zone keeps the results independent of the machine's own.
    px::test::ScopedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(LocalTimeKey(1704067200000), 20240101010000) << "midnight UTC is one in the morning in winter";
    EXPECT_EQ(LocalTimeKey(1719792000000), 20240701020000) << "and two in summer";
    // One millisecond before the hour still reads as second 59: fractions are cut, not rounded.
    EXPECT_EQ(LocalTimeKey(1704067199999), 20240101005959);
}

}  // namespace
