/*
 * Checks the log's files on a virtual clock that starts half a second before midnight UTC, so the
 * expected times and file names are exact. The fixture puts the program folder in a temporary
 * tree, and the tests read the day's file back from there.
 */
#include "log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "px_base_testing/temp_tree.h"
#include "winclock.h"

namespace {

// Text after the last line break is left out, so an unfinished line shows up as a missing one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        tree_.UseAsProgramFolder();
    }
    // Runs before the members are destroyed, so the log closes its file while the tree and the
    // clock still exist.
    void TearDown() override { CleanUpLog(); }

    px::test::TempTree tree_;
    // 2024-01-05 23:59:59.500 UTC
    px::VirtualClock clock_{0, 1704499199500};
    px::ScopedClock scoped_{clock_};
};

TEST_F(LogFile, OneFileADayWithTheTimeBeforeEachLine) {
    Log("dropped: not started yet");
    ASSERT_TRUE(StartUpLog("C:\\Log"));
    Log("System Login");
    Log("delete file %s failed %d", "D:\\Record\\a.h265", 5);
    Log("%S and %ls, %c%C", L"宽", L"wide", 'n', L'w');
    // 4000000000 does not fit a signed 32-bit number, so it would print as negative if %lu were
    // taken as signed.
    Log("sort file escape : %ld, %lu", static_cast<LONG>(-4000), static_cast<DWORD>(4000000000u));
    // 2.25 is exact in binary and lies halfway, so it rounds to the even 2.2, padded to five
    // places.
    Log("100%% %s %5.1f|%-4d|", "done", 2.25, 7);
    Log("未能创建工具栏\n");
    // Moves 23:59:59.500 to midnight exactly, so the next line belongs to a new file.
    clock_.Advance(500);
    Log("next day");
    CleanUpLog();
    Log("dropped: cleaned up");

    EXPECT_EQ(Lines(tree_.Read("program/Log/2024-01-05.log")),
              (std::vector<std::string>{
                  "23:59:59.500 System Login",
                  "23:59:59.500 delete file D:\\Record\\a.h265 failed 5",
                  "23:59:59.500 宽 and wide, nw",
                  "23:59:59.500 sort file escape : -4000, 4000000000",
                  "23:59:59.500 100% done   2.2|7   |",
                  "23:59:59.500 未能创建工具栏",
              }));
    EXPECT_EQ(tree_.Read("program/Log/2024-01-06.log"), "00:00:00.000 next day\n");
}

TEST_F(LogFile, ThreadsNeverInterleaveWithinALine) {
    ASSERT_TRUE(StartUpLog("C:\\Log"));
    constexpr int kThreads = 4, kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                Log("thread %d line %d %s", t, i, std::string(100, static_cast<char>('a' + t)).c_str());
        });
    for (auto& thread : threads) thread.join();
    const auto all = Lines(tree_.Read("program/Log/2024-01-05.log"));
    ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kLines));
    // Each thread fills its lines with its own letter, so a line mixed from two threads matches
    // none of the four runs.
    const std::regex shape(R"(23:59:59\.500 thread (\d) line \d+ (a{100}|b{100}|c{100}|d{100}))");
    for (const std::string& line : all) EXPECT_TRUE(std::regex_match(line, shape)) << line;
}

TEST_F(LogFile, DebuggerOutputBecomesALine) {
    OutputDebugStringW(L"dropped: not started yet");
    ASSERT_TRUE(StartUpLog("C:\\Log"));
    // Taken as a format, the "% o" here would be a conversion; the text must arrive unchanged.
    OutputDebugString(L"export: 100% of 3 devices\n");
    OutputDebugStringA("narrow %s");
    EXPECT_EQ(Lines(tree_.Read("program/Log/2024-01-05.log")),
              (std::vector<std::string>{"23:59:59.500 export: 100% of 3 devices", "23:59:59.500 narrow %s"}));
}

TEST_F(LogFile, AFolderThatCannotBeMadeIsReported) {
    EXPECT_FALSE(StartUpLog("Q:\\Log"));
    // A plain file where a parent folder is needed makes mkdir fail.
    tree_.Write("program/file", "");
    EXPECT_FALSE(StartUpLog("C:\\file\\Log"));
}

}  // namespace
