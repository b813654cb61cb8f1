/*
 * Exercises the operation log from storing through purging to querying, plus the range check and
 * the formatting of packed values. A record arrives as seconds since 1970 and is split by the
 * process's time zone into two decimal numbers, a date such as 20240305 and a time such as 90503,
 * which the Format functions turn into text. As the zone decides both numbers, the fixture fixes
 * it to UTC and restores it afterwards.
 */
#include "core/oper_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "log.h"
#include "store_fixture.h"

namespace {

using client::test::StoreTest;

// Takes the numbers as they are, so a day that does not exist, such as 30 February, can be built.
SYSTEMTIME Day(int year, int month, int day) {
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    return date;
}

SYSTEMTIME Clock(int hour, int minute, int second) {
    SYSTEMTIME time{};
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// 2024-03-05 09:05:03 UTC.
constexpr int64_t kMorning = 1709629503;

// The zone is process-wide state in the TZ variable. Whether it was set at all is kept apart from
// its text, because an unset and an empty TZ are different things to restore.
class OperLogTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        const char* zone = std::getenv("TZ");
        // Copied before UseZone runs, since setenv may invalidate the pointer getenv returned.
        savedZone_ = zone ? zone : "";
        hadZone_ = zone != nullptr;
        UseZone("UTC0");
    }
    void TearDown() override {
        if (hadZone_)
            ::setenv("TZ", savedZone_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        StoreTest::TearDown();
    }
    // tzset makes the C library take up the new value. In these strings the sign counts westward,
    // so CST-8 lies east.
    static void UseZone(const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Both dates come first here and the times are optional, unlike in QueryOperLogs, which takes
    // each date followed by its time. By default the days count in full.
    static std::vector<OperLogEntry> Query(const SYSTEMTIME& first, const SYSTEMTIME& last,
                                           const SYSTEMTIME& from = Clock(0, 0, 0),
                                           const SYSTEMTIME& to = Clock(23, 59, 59)) {
        std::vector<OperLogEntry> entries;
        EXPECT_TRUE(QueryOperLogs(first, from, last, to, entries));
        return entries;
    }

private:
    std::string savedZone_;
    bool hadZone_ = false;
};

TEST_F(OperLogTest, ARecordIsStoredWithItsLocalDateAndTime) {
    ASSERT_TRUE(StoreOperLog({kMorning, L"admin", L"登录", L"System Login"}));
    UseZone("CST-8");  // eight hours east of UTC
    ASSERT_TRUE(StoreOperLog({kMorning, L"admin", L"退出", L""}));

    const std::vector<OperLogEntry> entries = Query(Day(2024, 3, 5), Day(2024, 3, 5));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].date, 20240305);
    EXPECT_EQ(entries[0].time, 90503);
    EXPECT_EQ(FormatLogDate(entries[0].date), CString(L"2024/3/5"));
    EXPECT_EQ(FormatLogTime(entries[0].time), CString(L"09:05:03"));
    EXPECT_EQ(entries[0].user, CString(L"admin"));
    EXPECT_EQ(entries[0].type, CString(L"登录"));
    EXPECT_EQ(entries[0].detail, CString(L"System Login"));
    EXPECT_EQ(FormatLogTime(entries[1].time), CString(L"17:05:03"));
}

TEST_F(OperLogTest, ATimeThatDoesNotConvertIsStoredAsDateZero) {
    ASSERT_TRUE(StoreOperLog({-1, L"admin", L"登录", L""}));
    // Each time field is -1, packed as -1 * 10000 - 1 * 100 - 1 = -10101.
    EXPECT_EQ(Rows("select fdDate || ' ' || fdTime as r from tbOperLog"),
              (std::vector<std::string>{"0 -10101"}));
}

TEST_F(OperLogTest, ThePurgeDeletesOnlyRecordsOlderThanTheRetention) {
    constexpr int64_t kDay = 86400;
    ASSERT_TRUE(StoreOperLog({kMorning - 31 * kDay, L"admin", L"old", L""}));
    ASSERT_TRUE(StoreOperLog({kMorning - 30 * kDay - 1, L"admin", L"just over", L""}));
    ASSERT_TRUE(StoreOperLog({kMorning - 30 * kDay, L"admin", L"at the limit", L""}));
    ASSERT_TRUE(StoreOperLog({kMorning - 2 * kDay, L"admin", L"recent", L""}));
    ASSERT_TRUE(StoreOperLog({-1, L"admin", L"no date", L""}));
    const struct {
        int days;
        std::vector<std::string> left;
    } cases[] = {
        {0, {"old", "just over", "at the limit", "recent", "no date"}},  // 0 keeps everything
        {-3, {"old", "just over", "at the limit", "recent", "no date"}},
        {30, {"at the limit", "recent", "no date"}},
        {1, {"no date"}},
    };
    // The cases share one table and must run from the mildest to the strictest. With 30 days the
    // limit is the same time of day 30 days back: that very second stays, one second earlier goes.
    // The record with date 0 stays throughout.
    for (const auto& c : cases) {
        EXPECT_TRUE(PurgeOldOperLogs(c.days, kMorning)) << c.days;
        EXPECT_EQ(Rows("select fdType as r from tbOperLog order by ID"), c.left) << c.days;
    }
}

TEST_F(OperLogTest, TheQueryTakesWholeDaysInclusively) {
    // The subtraction takes kMorning back to midnight, then each day from 4 to 6 March gets
    // records at 00:59, 12:59 and 23:59. The first of these times is packed as 5900.
    for (int day = 0; day < 3; ++day)
        for (int hour : {0, 12, 23})
            ASSERT_TRUE(
                StoreOperLog({kMorning - 9 * 3600 - 5 * 60 - 3 + (day - 1) * 86400 + hour * 3600 + 59 * 60,
                              L"admin", L"修改 ", L""}));
    EXPECT_EQ(Query(Day(2024, 3, 5), Day(2024, 3, 5)).size(), 3u);
    const std::vector<OperLogEntry> all = Query(Day(2024, 3, 4), Day(2024, 3, 6));
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all.front().date, 20240304);
    EXPECT_EQ(all.front().time, 5900);
    EXPECT_EQ(all.back().date, 20240306);
    EXPECT_EQ(all.back().time, 235900);
    EXPECT_TRUE(Query(Day(2024, 3, 7), Day(2024, 3, 31)).empty());
}

TEST_F(OperLogTest, TheQueryRunsFromTheStartDateAndTimeToTheEndDateAndTime) {
    // 2024-03-05 at 08:59:59, 09:00:00, 09:30:00, 10:00:00, 10:00:01, and the next day at 09:30.
    const int64_t day = kMorning - 9 * 3600 - 5 * 60 - 3;
    for (const int64_t second :
         {8 * 3600 + 3599, 9 * 3600, 9 * 3600 + 1800, 10 * 3600, 10 * 3600 + 1, 86400 + 9 * 3600 + 1800})
        ASSERT_TRUE(StoreOperLog({day + second, L"admin", L"修改 ", L""}));
    const auto times = [](const std::vector<OperLogEntry>& entries) {
        std::vector<int> packed;
        // Day of the month before the time: 5 March 09:30:00 becomes 5 * 1000000 + 93000 =
        // 5093000.
        for (const OperLogEntry& entry : entries) packed.push_back(entry.date % 100 * 1000000 + entry.time);
        return packed;
    };
    EXPECT_EQ(times(Query(Day(2024, 3, 5), Day(2024, 3, 5), Clock(9, 0, 0), Clock(10, 0, 0))),
              (std::vector<int>{5090000, 5093000, 5100000}));
    EXPECT_EQ(times(Query(Day(2024, 3, 5), Day(2024, 3, 6), Clock(10, 0, 0), Clock(9, 30, 0))),
              (std::vector<int>{5100000, 5100001, 6093000}))
        << "from the first day's time to the last day's time, not each day's hours";
}

TEST_F(OperLogTest, ARecordTheStoreRefusesIsLogged) {
    ASSERT_TRUE(StartUpLog("C:\\Log"));
    // A closed database makes the store fail; the log is up already and is shut down before its
    // files are read.
    Db().Close();
    EXPECT_FALSE(StoreOperLog({kMorning, L"admin", L"修改 ", L"本地配置"}));
    CleanUpLog();
    std::string lines;
    for (const auto& file : std::filesystem::directory_iterator(program_ / "Log"))
        lines += ReadText(file.path());
    // Two spaces follow the type: one belongs to the type itself, one separates the fields.
    EXPECT_NE(lines.find("Operation log not stored: admin 修改  本地配置"), std::string::npos) << lines;
}

// Times matter only when both dates are equal, so 10:00 to 09:00 is fine across two days. A result
// of 0 means the range can be used.
TEST(LogQueryRangeTest, DatesAndOnOneDayTimesMustBeInOrder) {
    struct Case {
        SYSTEMTIME startDate, startTime, endDate, endTime;
        UINT message;
    };
    const Case cases[] = {
        {Day(2024, 3, 6), Clock(0, 0, 0), Day(2024, 3, 5), Clock(23, 59, 59), kTextBadDateRange},
        {Day(2024, 3, 5), Clock(10, 0, 0), Day(2024, 3, 5), Clock(9, 0, 0), kTextBadTimeRange},
        {Day(2024, 3, 5), Clock(9, 0, 0), Day(2024, 3, 5), Clock(10, 0, 0), 0},
        {Day(2024, 3, 4), Clock(10, 0, 0), Day(2024, 3, 5), Clock(9, 0, 0), 0},
        {Day(2023, 12, 31), Clock(0, 0, 0), Day(2024, 1, 1), Clock(0, 0, 0), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckLogQueryRange(c.startDate, c.startTime, c.endDate, c.endTime), c.message);
    // An impossible date packs to the value that three fields of -1 would give.
    EXPECT_EQ(PackLogDate(Day(2024, 2, 30)), -10101);
    EXPECT_EQ(PackLogDate(Day(2024, 2, 29)), 20240229);
}

}  // namespace
