/*
 * Checks the Windows-style time calls against a clock that the test moves by hand, so no test has
 * to wait for real time. A test builds a px::VirtualClock, installs it with a px::ScopedClock, and
 * then makes the calls, which read the installed clock. Where threads sleep, the test first waits
 * until they are registered as waiting and only then advances, because a deadline counts from the
 * moment Sleep is called. The calendar and FILETIME conversions use fixed dates, and those that
 * involve local time run under a zone set through TZ.
 */
#include "winclock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

TEST(TickCount, DifferencesAreWrapSafe) {
    // The difference is taken modulo 2^32, so a start before the wrap and an end after it still
    // give the true gap: 0x10 ticks up to zero and 0x10 past it make 0x20.
    EXPECT_EQ(px::TicksBetween(0xFFFFFFF0u, 0x10u), 0x20u);
    EXPECT_EQ(px::TicksBetween(100u, 250u), 150u);
}

TEST(TickCount, ReadsTheInstalledClockTruncatedTo32Bits) {
    // Starts 5 ms below the largest 32-bit value. Ten more give 0x100000004: the 64-bit count
    // keeps all of it, the 32-bit calls keep the low half, 4.
    px::VirtualClock clock(0xFFFFFFFFull - 5);
    px::ScopedClock installed(clock);
    const DWORD start = GetTickCount();
    EXPECT_EQ(GetTickCount64(), 0xFFFFFFFFull - 5);
    clock.Advance(10);
    EXPECT_EQ(GetTickCount(), 4u);  // wrapped
    EXPECT_EQ(timeGetTime(), 4u);
    EXPECT_EQ(px::TicksBetween(start, GetTickCount()), 10u);
    EXPECT_EQ(GetTickCount64(), 0xFFFFFFFFull + 5);
}

TEST(VirtualClock, SleepReturnsOnlyWhenTimeIsAdvancedPastIt) {
    px::VirtualClock clock;
    px::ScopedClock installed(clock);
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        Sleep(100);
        woke = true;
    });
    // Without this wait the advance could come before the thread calls Sleep. Its deadline would
    // then be 199 instead of 100, and the join below would hang.
    clock.WaitForTimedWaiters(1);
    // One millisecond short, so the thread must still be waiting. The single step after it lands
    // exactly on the deadline, which already counts as due.
    clock.Advance(99);
    EXPECT_FALSE(woke);
    EXPECT_EQ(clock.TimedWaiters(), 1u);
    clock.Advance(1);
    sleeper.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(clock.TimedWaiters(), 0u);
}

TEST(VirtualClock, OneAdvanceWakesEveryDueSleeperButNotTheLaterOne) {
    // The deadlines are 1010, 1020 and 1500. Advancing by 20 makes the first two due at once, and
    // 480 more reaches the third.
    px::VirtualClock clock(1000);
    px::ScopedClock installed(clock);
    std::atomic<int> woke{0};
    std::thread a([&] {
        Sleep(10);
        ++woke;
    });
    std::thread b([&] {
        Sleep(20);
        ++woke;
    });
    std::thread c([&] {
        Sleep(500);
        ++woke;
    });
    clock.WaitForTimedWaiters(3);
    EXPECT_EQ(clock.WaitsAhead(), 3u);
    clock.Advance(20);
    // The due sleepers no longer count as waiting ahead, whether or not they have woken yet.
    EXPECT_EQ(clock.WaitsAhead(), 1u);
    a.join();
    b.join();
    EXPECT_EQ(woke, 2);
    clock.WaitForTimedWaiters(1);
    clock.Advance(480);
    c.join();
    EXPECT_EQ(woke, 3);
}

// A worker that sleeps after each piece of work: advancing before it sleeps again would move its
// next deadline along with the time, so a test waits for the sleep ahead first.
TEST(VirtualClock, WaitingForTheWaitAheadSeesEachPieceOfWorkDone) {
    px::VirtualClock clock(1000);
    px::ScopedClock installed(clock);
    std::atomic<int> pieces{0};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            Sleep(100);
            ++pieces;
        }
    });
    for (int i = 1; i <= 3; ++i) {
        // A sleep that is already due does not count as ahead, so from the second round on this
        // waits for the worker's next Sleep, not the one the last advance ended.
        clock.WaitForWaitsAhead(1);
        // The worker raises the count before it sleeps again, so a new wait ahead proves that the
        // earlier rounds are finished.
        EXPECT_EQ(pieces, i - 1);
        clock.Advance(100);
    }
    worker.join();
    EXPECT_EQ(pieces, 3);
    EXPECT_EQ(clock.Now(), 1300u);
}

// Runs its tests under one fixed zone, whatever the machine uses. TZ belongs to the whole process,
// so the former value is put back afterwards.
class LocalTimeZone : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied because the setenv below may invalidate this pointer. The flag keeps
        // an unset TZ apart from an empty one.
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (tz) m_savedTz = tz;
        // A POSIX rule with the sign reversed: UTC+1 in winter, summer time from the last Sunday
        // in March at 02:00 (the default) to the last Sunday in October at 03:00, local time.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override {
        if (m_hadTz)
            setenv("TZ", m_savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_hadTz = false;
    std::string m_savedTz;
};

TEST_F(LocalTimeZone, SystemAndLocalTimeFollowTheWallClock) {
    // 2024-07-14 12:34:56.789 UTC, a Sunday, in summer time (UTC+2).
    px::VirtualClock clock(0, 1720960496789);
    px::ScopedClock installed(clock);
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    EXPECT_EQ(utc.wYear, 2024);
    EXPECT_EQ(utc.wMonth, 7);
    EXPECT_EQ(utc.wDay, 14);
    EXPECT_EQ(utc.wDayOfWeek, 0);
    EXPECT_EQ(utc.wHour, 12);
    EXPECT_EQ(utc.wMinute, 34);
    EXPECT_EQ(utc.wSecond, 56);
    EXPECT_EQ(utc.wMilliseconds, 789);
    SYSTEMTIME local;
    GetLocalTime(&local);
    EXPECT_EQ(local.wHour, 14);
    // Advancing the ticks moves the wall clock by the same amount: 14:34 local plus twelve hours
    // is 02:34 on Monday the 15th.
    clock.Advance(12 * 3600 * 1000);
    GetLocalTime(&local);
    EXPECT_EQ(local.wDay, 15);
    EXPECT_EQ(local.wHour, 2);
    EXPECT_EQ(local.wDayOfWeek, 1);
}

TEST_F(LocalTimeZone, LocalFileTimeUsesTheRulesOfItsOwnDate) {
    // The values follow the SYSTEMTIME order, with the weekday third. It stays 0 even for dates
    // that are no Sunday, as the conversion must not depend on it.
    struct Case {
        SYSTEMTIME utc;
        WORD localHour;
    };
    const Case cases[] = {
        {{2024, 1, 0, 15, 10, 0, 0, 0}, 11},  // winter: +1
        {{2024, 7, 0, 15, 10, 0, 0, 0}, 12},  // summer: +2
        {{2024, 3, 0, 31, 0, 59, 0, 0}, 1},   // just before the change at 01:00 UTC
        {{2024, 3, 0, 31, 1, 0, 0, 0}, 3},    // just after it
    };
    for (const auto& c : cases) {
        FILETIME utcFile;
        FILETIME localFile;
        FILETIME back;
        ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &utcFile));
        ASSERT_TRUE(FileTimeToLocalFileTime(&utcFile, &localFile));
        SYSTEMTIME local;
        ASSERT_TRUE(FileTimeToSystemTime(&localFile, &local));
        EXPECT_EQ(local.wHour, c.localHour) << c.utc.wMonth << "/" << c.utc.wDay << " " << c.utc.wHour;
        // The way back must remove the same offset. No row falls into the October hour that occurs
        // twice, where a local time alone does not name one moment.
        ASSERT_TRUE(LocalFileTimeToFileTime(&localFile, &back));
        EXPECT_EQ(CompareFileTime(&back, &utcFile), 0);
    }
}

TEST(FileTime, ConvertsToAndFromSystemTime) {
    // A FILETIME counts units of 100 ns from this very moment, so both halves are zero.
    const SYSTEMTIME epoch{1601, 1, 1, 1, 0, 0, 0, 0};
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&epoch, &ft));
    EXPECT_EQ(ft.dwLowDateTime, 0u);
    EXPECT_EQ(ft.dwHighDateTime, 0u);

    const SYSTEMTIME unix{1970, 1, 4, 1, 0, 0, 0, 0};
    ASSERT_TRUE(SystemTimeToFileTime(&unix, &ft));
    // 134,774 days lie between 1601 and 1970, each with 864,000,000,000 units of 100 ns.
    EXPECT_EQ((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, 116444736000000000ull);

    const SYSTEMTIME leap{2024, 2, 0, 29, 23, 59, 59, 999};
    ASSERT_TRUE(SystemTimeToFileTime(&leap, &ft));
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 29);
    // The weekday went in as 0 and comes back as Thursday: it is worked out from the date.
    EXPECT_EQ(back.wDayOfWeek, 4);
    EXPECT_EQ(back.wHour, 23);
    EXPECT_EQ(back.wMilliseconds, 999);
}

TEST(FileTime, RefusesFieldsOutOfRange) {
    // Each row breaks one rule: 29 February outside a leap year, month 13, day 0, hour 24, minute
    // 60, millisecond 1000, and a date before 1601, where the count would be negative.
    const SYSTEMTIME bad[] = {
        {2023, 2, 0, 29, 0, 0, 0, 0},  {2024, 13, 0, 1, 0, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0, 0},
        {2024, 1, 0, 1, 24, 0, 0, 0},  {2024, 1, 0, 1, 0, 60, 0, 0}, {2024, 1, 0, 1, 0, 0, 0, 1000},
        {1600, 12, 0, 31, 0, 0, 0, 0},
    };
    for (const auto& st : bad) {
        FILETIME ft{7, 7};
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The top bit of the high half makes the count negative when it is read as a signed 64-bit
    // number.
    const FILETIME negative{0, 0x80000000u};
    SYSTEMTIME st;
    EXPECT_FALSE(FileTimeToSystemTime(&negative, &st));
}

TEST(FileTime, CompareOrdersByBothHalves) {
    // The low halves are ordered the other way round from the high ones, so the result is right
    // only if the high half decides first.
    const FILETIME a{0xFFFFFFFFu, 1};
    const FILETIME b{0, 2};
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&a, &a), 0);
}

}  // namespace
