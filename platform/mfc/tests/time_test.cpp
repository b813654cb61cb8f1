/*
 * Pins down what CTime, COleDateTime and their spans give for ordinary, extreme and invalid times.
 * CTime is checked as seconds since 1970 with -1 for no valid time, COleDateTime as a count of
 * days with a separate status. Tests that depend on local time use a fixture with a fixed time
 * zone, so the expected values do not follow the machine's own zone. The conversion tables build a
 * time from fields, read it back through the getters and send it through SYSTEMTIME and back.
 */
#include "afx_time.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <ctime>
#include <cwchar>
#include <ostream>
#include <string>

#include "codepage.h"
#include "px_base_testing/temp_tree.h"

namespace {

// Central European time: summer time from the last Sunday of March, 02:00 -> 03:00, to the
// last Sunday of October, 03:00 -> 02:00.
class LocalTime : public ::testing::Test {
private:
    // In this POSIX notation the sign is reversed, so CET-1 is one hour ahead of UTC. M3.5.0 is
    // month 3, last week, Sunday, with 02:00 as the default hour; /3 sets 03:00 for October. As a
    // member it lasts as long as the test that uses the fixture.
    px::test::ScopedTimeZone zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

// Calendar values as written, with months counted from 1 and full years, unlike the C library's
// tm.
struct Fields {
    int year, month, day, hour, minute, second;
    bool operator==(const Fields&) const = default;
};

// GoogleTest uses this operator to print the fields in a failure message instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Fields& f) {
    return out << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":" << f.minute << ":"
               << f.second;
}

// What the getters of a CTime or COleDateTime give.
template <typename Time>
Fields FieldsOf(const Time& time) {
    return {time.GetYear(), time.GetMonth(),  time.GetDay(),
            time.GetHour(), time.GetMinute(), time.GetSecond()};
}

// --- CTime ------------------------------------------------------------------------------

TEST_F(LocalTime, CTimeReadsLocalFieldsAsInstants) {
    // The two rows at the clock changes are both read as winter time, UTC+1. 02:30 on 31 March
    // becomes 01:30 UTC, which the summer clock shows as 03:30; 02:30 on 27 October becomes 01:30
    // UTC, the later of its two passes. This is why the fields read back have a column of their
    // own.
    const struct {
        Fields local;
        time_t expected;
        Fields readBack;  // what the getters give
    } cases[] = {
        {{2024, 1, 15, 12, 0, 0}, 1705316400, {2024, 1, 15, 12, 0, 0}},    // winter, UTC+1
        {{2024, 7, 15, 12, 0, 0}, 1721037600, {2024, 7, 15, 12, 0, 0}},    // summer, UTC+2
        {{2024, 3, 31, 2, 30, 0}, 1711848600, {2024, 3, 31, 3, 30, 0}},    // skipped hour: moved on
        {{2024, 10, 27, 2, 30, 0}, 1729992600, {2024, 10, 27, 2, 30, 0}},  // repeated hour: the second
        {{2024, 2, 29, 0, 0, 0}, 1709161200, {2024, 2, 29, 0, 0, 0}},      // leap day
        {{1970, 1, 1, 1, 0, 0}, 0, {1970, 1, 1, 1, 0, 0}},                 // the first valid second
        {{2038, 1, 19, 4, 14, 8}, 2147483648, {2038, 1, 19, 4, 14, 8}},    // past 32 bits
        {{2100, 3, 1, 12, 0, 0}, 4107582000, {2100, 3, 1, 12, 0, 0}},      // 2100 is no leap year
    };
    for (const auto& c : cases) {
        const CTime time(c.local.year, c.local.month, c.local.day, c.local.hour, c.local.minute,
                         c.local.second);
        EXPECT_EQ(time.GetTime(), c.expected) << c.local;
        EXPECT_EQ(FieldsOf(time), c.readBack);
        SYSTEMTIME st;
        ASSERT_TRUE(time.GetAsSystemTime(st));
        // Holds for the repeated hour too: SYSTEMTIME carries no zone, but reading 02:30 picks the
        // second pass again.
        EXPECT_EQ(CTime(st), time);
    }
    // The repeated hour's first pass is an hour earlier, and reads the same.
    EXPECT_EQ(CTime(time_t{1729989000}).Format(L"%H:%M %Z"), CString(L"02:30 CEST"));
    EXPECT_EQ(CTime(time_t{1729992600}).Format(L"%H:%M %Z"), CString(L"02:30 CET"));
}

TEST_F(LocalTime, CTimeOfNoRealTimeFailsItsLocalConversion) {
    // The 1970 row is 23:59:59 UTC of the day before, one second short of 0, the smallest time
    // accepted. An invalid CTime does not announce itself: its getters give 0 and its text is
    // empty, so callers have to look for -1.
    const Fields invalid[] = {
        {2023, 2, 29, 0, 0, 0}, {2024, 4, 31, 0, 0, 0}, {2024, 13, 1, 0, 0, 0},
        {2024, 0, 1, 0, 0, 0},  {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0},
        {2024, 1, 1, 0, 0, 60}, {2024, -1, 1, 0, 0, 0}, {1970, 1, 1, 0, 59, 59},  // 1969 in UTC
        {1900, 1, 1, 0, 0, 0},  {3001, 1, 1, 12, 0, 0},
    };
    for (const Fields& f : invalid) {
        const CTime time(f.year, f.month, f.day, f.hour, f.minute, f.second);
        EXPECT_EQ(time.GetTime(), -1) << f;
        tm local{};
        EXPECT_EQ(time.GetLocalTm(&local), nullptr);
        SYSTEMTIME st;
        EXPECT_FALSE(time.GetAsSystemTime(st));
        EXPECT_EQ(time.GetYear(), 0);
        EXPECT_EQ(time.GetDayOfWeek(), 0);
        EXPECT_EQ(time.Format(L"%Y-%m-%d"), CString(L""));
    }
    // 32535215999 is 3000-12-31 23:59:59 UTC, which one hour further east is already 00:59:59 on 1
    // January 3001. One second more is out of range, and the getter falls back to 0.
    EXPECT_EQ(CTime(time_t{32535215999}).GetYear(), 3001);  // the last valid second, read locally
    EXPECT_EQ(CTime(time_t{32535216000}).GetYear(), 0);
}

TEST_F(LocalTime, CTimeFormatsTheDocumentedFields) {
    const CTime time(2024, 3, 5, 7, 8, 9);  // a Tuesday
    // The numbers in this date are small enough for the # flag to show: it drops leading zeros,
    // and it turns %c and %x into their long forms. %j counts 31 + 29 + 5 = 65 days. An unknown
    // field empties the whole text and not just its own part, so "%Y %Q" does not give "2024 ".
    const struct {
        const wchar_t* format;
        const wchar_t* expected;
    } cases[] = {
        {L"%Y-%m-%d", L"2024-03-05"},
        {L"%H:%M:%S", L"07:08:09"},
        {L"%Y_%m_%d", L"2024_03_05"},
        {L"%H_%M_%S", L"07_08_09"},
        {L"%m/%d/%Y", L"03/05/2024"},
        {L"%c", L"03/05/24 07:08:09"},
        {L"%#c", L"Tuesday, March 5, 2024 07:08:09"},
        {L"%x|%#x|%X", L"03/05/24|Tuesday, March 5, 2024|07:08:09"},
        {L"%#d.%#m.%#y %#H:%#M:%#S %#j", L"5.3.24 7:8:9 65"},
        {L"%z %Z", L"+0100 CET"},
        {L"%u %w", L"2 2"},
        {L"100%% sure", L"100% sure"},
        {L"%Y %Q", L""},  // not a field: no text
        {L"%", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(time.Format(c.format), CString(c.expected)) << px::ToUtf8(c.format);
    // The same instant read in UTC: 07:08 at UTC+1 is 06:08.
    EXPECT_EQ(time.FormatGmt(L"%H:%M %z"), CString(L"06:08 +0000"));
}

// The fields C and Windows agree on, against the C library's own strftime in the C locale.
TEST_F(LocalTime, CTimeFormatAgreesWithTheCLibrary) {
    const char* saved = std::setlocale(LC_TIME, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    const std::string previous = saved ? saved : "C";
    std::setlocale(LC_TIME, "C");
    const wchar_t* format = L"%a %A %b %B %C %d %D %e %F %h %H %I %j %m %M %p %R %S %T %U %w %W %y %Y %%";
    // The dates sit where week and hour fields turn. 1 January 2023 is a Sunday, so %U gives 01
    // and %W gives 00; 1 January 2024 is a Monday and gives 00 and 01.
    const Fields dates[] = {{2024, 1, 1, 0, 0, 0},   {2023, 1, 1, 23, 59, 59}, {2024, 12, 31, 12, 0, 0},
                            {2024, 2, 29, 13, 5, 6}, {2038, 1, 19, 4, 14, 8},  {1999, 12, 31, 11, 59, 59},
                            {2100, 12, 31, 0, 0, 1}};
    for (const Fields& f : dates) {
        const CTime time(f.year, f.month, f.day, f.hour, f.minute, f.second);
        tm local{};
        ASSERT_NE(time.GetLocalTm(&local), nullptr);
        wchar_t expected[256];
        // A return of 0 means that the text did not fit, which leaves the buffer's contents
        // unspecified, so the comparison must not be reached.
        ASSERT_GT(std::wcsftime(expected, 256, format, &local), 0u);
        EXPECT_EQ(time.Format(format), CString(expected)) << f;
    }
    std::setlocale(LC_TIME, previous.c_str());
}

TEST_F(LocalTime, CurrentTimeComesFromTheClock) {
    px::VirtualClock clock(0, 1720960496789);  // 2024-07-14 12:34:56.789 UTC
    px::ScopedClock installed(clock);
    // The clock counts milliseconds and CTime whole seconds, so the last 789 are dropped.
    EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 1720960496);
    EXPECT_EQ(CTime::GetCurrentTime().Format(L"%Y-%m-%d %H:%M:%S"), CString(L"2024-07-14 14:34:56"));
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // COleDateTime reads to the nearest second, so 56 rather than 57 shows that the milliseconds
    // were left out here as well.
    EXPECT_EQ(now.Format(L"%Y-%m-%d %H:%M:%S"), CString(L"2024-07-14 14:34:56"));
    clock.Advance(24 * 3600 * 1000);
    EXPECT_EQ(COleDateTime::GetCurrentTime() - now, COleDateTimeSpan(1, 0, 0, 0));
}

TEST(CTime, SpansAndFileTimes) {
    // 86400 + 7200 + 180 + 4 = 93784 seconds. The total getters give the whole span in their unit,
    // rounded down here: 26 hours or 1563 minutes. The others give what remains below the next
    // larger unit.
    const CTimeSpan span(1, 2, 3, 4);
    EXPECT_EQ(span.GetTotalSeconds(), 93784);
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetTotalHours(), 26);
    EXPECT_EQ(span.GetHours(), 2);
    EXPECT_EQ(span.GetTotalMinutes(), 1563);
    EXPECT_EQ(span.GetMinutes(), 3);
    EXPECT_EQ(span.GetSeconds(), 4);
    // Division truncates towards zero, so -93784 seconds splits into -1, -2, -3 and -4, which add
    // up to the span again. Rounding down would give -2 days.
    const CTimeSpan back = CTimeSpan(0) - span;  // components keep the sign
    EXPECT_EQ(back.GetDays(), -1);
    EXPECT_EQ(back.GetHours(), -2);
    EXPECT_EQ(back.GetMinutes(), -3);
    EXPECT_EQ(back.GetSeconds(), -4);

    const CTime start(time_t{1700000000});
    EXPECT_EQ((start + span) - start, span);
    EXPECT_EQ(start - CTimeSpan(7, 0, 0, 0), CTime(time_t{1700000000 - 7 * 86400}));
    EXPECT_LT(start, start + CTimeSpan(1));

    // 2024-01-05 23:59:59 UTC as a file time; before 1970 there is no CTime.
    const uint64_t ticks = (1704499199ull + 11644473600ull) * 10000000ull;
    EXPECT_EQ(CTime(FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}).GetTime(),
              1704499199);
    EXPECT_EQ(CTime(FILETIME{0, 0}).GetTime(), -1);
}

// --- COleDateTime --------------------------------------------------------------------------

TEST(COleDateTime, FieldsAndDaysConvertBothWays) {
    // The whole part counts days from 1899-12-30 and the size of the fraction is the time of day.
    // So -1.25 goes one day back to 29 December and then a quarter day forward to 06:00. In the
    // 2038 row, 3 * 3600 + 14 * 60 + 8 = 11648 seconds. Weekdays run from 1 for Sunday to 7 for
    // Saturday.
    const struct {
        Fields fields;
        DATE date;
        int dayOfWeek;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0, 7},  // the zero date, a Saturday
        {{1899, 12, 30, 12, 0, 0}, 0.5, 7},
        {{1899, 12, 31, 0, 0, 0}, 1.0, 1},
        {{1899, 12, 29, 6, 0, 0}, -1.25, 6},  // before the zero date the fraction still counts forward
        {{1800, 1, 1, 0, 0, 0}, -36522.0, 4},
        {{1900, 1, 1, 0, 0, 0}, 2.0, 2},
        {{2000, 2, 29, 18, 0, 0}, 36585.75, 3},
        {{2038, 1, 19, 3, 14, 8}, 50424 + 11648.0 / 86400, 3},
        {{2100, 1, 1, 0, 0, 0}, 73051.0, 6},
        {{100, 1, 1, 0, 0, 0}, -657434.0, 6},
        {{9999, 12, 31, 23, 59, 59}, 2958465 + 86399.0 / 86400, 6},
    };
    for (const auto& c : cases) {
        const Fields& f = c.fields;
        COleDateTime set;
        EXPECT_EQ(set.SetDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second), 0);
        EXPECT_DOUBLE_EQ(set.m_dt, c.date) << f;
        const COleDateTime read(c.date);
        ASSERT_EQ(read.GetStatus(), COleDateTime::valid);
        EXPECT_EQ(FieldsOf(read), f) << c.date;
        EXPECT_EQ(read.GetDayOfWeek(), c.dayOfWeek) << c.date;
        SYSTEMTIME st;
        ASSERT_TRUE(read.GetAsSystemTime(st));
        EXPECT_EQ(COleDateTime(st), read);
    }
    EXPECT_EQ(COleDateTime().Format(L"%Y-%m-%d %H:%M:%S"), CString(L"1899-12-30 00:00:00"));
    EXPECT_EQ(COleDateTime(2024, 12, 31, 0, 0, 0).GetDayOfYear(), 366);
    // Times are read to the nearest second, carrying into the next day.
    EXPECT_EQ(COleDateTime(0.99999999).Format(L"%Y-%m-%d %H:%M:%S"), CString(L"1899-12-31 00:00:00"));
    // This is 29 December just before midnight, so rounding up moves on to 30 December and not
    // back to the 28th.
    EXPECT_EQ(COleDateTime(-1.99999999).Format(L"%Y-%m-%d %H:%M:%S"), CString(L"1899-12-30 00:00:00"));
}

TEST(COleDateTime, FieldsOutOfRangeMakeAnInvalidDate) {
    const Fields invalid[] = {
        {2023, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2024, 4, 31, 0, 0, 0}, {2024, 1, 0, 0, 0, 0},
        {2024, 0, 1, 0, 0, 0},  {2024, 13, 1, 0, 0, 0}, {99, 12, 31, 0, 0, 0},  {10000, 1, 1, 0, 0, 0},
        {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0}, {2024, 1, 1, 0, 0, 60}, {2024, 1, 1, -1, 0, 0},
    };
    for (const Fields& f : invalid) {
        // Starting from a valid date shows that a failed SetDateTime does not keep the old value:
        // the number becomes 0.0 and the status invalid.
        COleDateTime date(2024, 5, 6, 7, 8, 9);
        EXPECT_EQ(date.SetDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second), 1);
        EXPECT_EQ(date.GetStatus(), COleDateTime::invalid) << f;
        EXPECT_EQ(date.m_dt, 0.0);
        EXPECT_EQ(date.GetYear(), AFX_OLE_DATETIME_ERROR);
        EXPECT_EQ(date.GetSecond(), AFX_OLE_DATETIME_ERROR);
        EXPECT_EQ(date.Format(L"%Y"), CString(L"Invalid DateTime"));
    }
    COleDateTime date;
    EXPECT_EQ(date.SetDate(2024, 2, 29), 0);
    EXPECT_EQ(date.Format(L"%Y-%m-%d %H:%M:%S"), CString(L"2024-02-29 00:00:00"));
    EXPECT_EQ(date.SetTime(23, 59, 59), 0);  // the time of day on the zero date
    EXPECT_EQ(date.Format(L"%Y-%m-%d %H:%M:%S"), CString(L"1899-12-30 23:59:59"));
    EXPECT_EQ(date.SetTime(24, 0, 0), 1);

    // The accepted days run from -657434 to 2958465, as in the table above; these two lie just
    // outside. NaN compares false with both limits, so a plain "below or above" test would let it
    // through.
    EXPECT_EQ(COleDateTime(2958466.0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(-657435.5).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(std::nan("")).GetStatus(), COleDateTime::invalid);

    COleDateTime null;
    // Null means that there is no value rather than a bad one: it formats as empty text where an
    // invalid date gives "Invalid DateTime". The getters return the same error value for both.
    null.SetStatus(COleDateTime::null);
    EXPECT_EQ(null.Format(L"%Y"), CString(L""));
    EXPECT_EQ(null.GetDay(), AFX_OLE_DATETIME_ERROR);
    SYSTEMTIME st;
    EXPECT_FALSE(null.GetAsSystemTime(st));
}

TEST(COleDateTime, ArithmeticAndOrderFollowTheCalendarAcrossTheZeroDate) {
    // On a continuous scale this moment is -1 + 0.25 = -0.75, and arithmetic has to go through
    // that scale. Adding 18 hours, or 0.75, gives 0.0, and adding a day gives 0.25. Adding to the
    // stored -1.25 directly would give -0.5 and -0.25.
    const COleDateTime earlyMorning(-1.25);  // 1899-12-29 06:00
    EXPECT_DOUBLE_EQ((earlyMorning + COleDateTimeSpan(0, 18, 0, 0)).m_dt, 0.0);
    EXPECT_DOUBLE_EQ((earlyMorning + COleDateTimeSpan(1, 0, 0, 0)).m_dt, 0.25);
    EXPECT_DOUBLE_EQ((COleDateTime(0.25) - COleDateTimeSpan(1, 6, 0, 0)).m_dt, -1.0);
    EXPECT_DOUBLE_EQ((COleDateTime(0.25) - earlyMorning).GetTotalDays(), 1.0);
    // Midnight comes before six o'clock of the same day, though -1.0 > -1.25.
    EXPECT_TRUE(COleDateTime(-1.0) < earlyMorning);
    EXPECT_TRUE(earlyMorning > COleDateTime(-1.0));
    // With a whole part of zero the sign has nothing left to say, so two different numbers stand
    // for one moment, and comparing m_dt directly would call them unequal.
    EXPECT_TRUE(COleDateTime(-0.5) == COleDateTime(0.5));  // both 1899-12-30 12:00

    COleDateTime date(2024, 2, 28, 12, 0, 0);
    date += COleDateTimeSpan(1, 0, 0, 0);
    EXPECT_EQ(date.Format(L"%Y-%m-%d"), CString(L"2024-02-29"));
    // No leap day lies between the two dates besides the starting day itself, so 365 days back
    // reaches 1 March and not 28 February.
    date -= COleDateTimeSpan(365, 0, 0, 0);
    EXPECT_EQ(date.Format(L"%Y-%m-%d"), CString(L"2023-03-01"));

    EXPECT_EQ((COleDateTime(9999, 12, 31, 0, 0, 0) + COleDateTimeSpan(1, 0, 0, 0)).GetStatus(),
              COleDateTime::invalid);
    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    // The status survives arithmetic: null stays null and invalid stays invalid. When one of each
    // meets in a subtraction, invalid wins.
    EXPECT_EQ((null + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::null);
    COleDateTime invalid(2023, 2, 29, 0, 0, 0);
    EXPECT_EQ((invalid + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ((null - invalid).GetStatus(), COleDateTimeSpan::invalid);
}

TEST(COleDateTimeSpan, ComponentsKeepTheSignAndRoundToSeconds) {
    const COleDateTimeSpan span(1, 2, 3, 4);
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 2);
    EXPECT_EQ(span.GetMinutes(), 3);
    EXPECT_EQ(span.GetSeconds(), 4);
    EXPECT_DOUBLE_EQ(span.GetTotalHours(), 26 + 3 / 60.0 + 4 / 3600.0);
    EXPECT_DOUBLE_EQ(span.GetTotalSeconds(), 93784);
    const COleDateTimeSpan back = -span;
    EXPECT_EQ(back.GetDays(), -1);
    EXPECT_EQ(back.GetHours(), -2);
    EXPECT_EQ(back.GetMinutes(), -3);
    EXPECT_EQ(back.GetSeconds(), -4);
    EXPECT_EQ(COleDateTimeSpan(0.6 / 86400).GetSeconds(), 1);
    // 59.6 seconds rounds to 60 and carries into the minutes, so the whole span is rounded before
    // it is split into components.
    EXPECT_EQ(COleDateTimeSpan(59.6 / 86400).GetMinutes(), 1);
    EXPECT_TRUE(COleDateTimeSpan(1.0) > COleDateTimeSpan(0, 23, 59, 59));
}

}  // namespace
