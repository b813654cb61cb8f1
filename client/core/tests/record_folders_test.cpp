#include "record_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace record_disk;

TEST(DayFolderNameTest, OnlyRealCalendarDaysInTheRecordLayoutAreDays) {
    struct Case {
        const wchar_t* name;
        std::optional<DayNumber> day;
    };
    const Case cases[] = {
        {L"2026-12-10", 20261210},     {L"2024-02-29", 20240229},
        {L"2000-02-29", 20000229},     {L"2023-02-29", std::nullopt},  // no leap year
        {L"1900-02-29", std::nullopt}, {L"2026-02-30", std::nullopt},
        {L"2026-13-01", std::nullopt}, {L"2026-00-10", std::nullopt},
        {L"2026-12-00", std::nullopt}, {L"2026-1-5", std::nullopt},  // the day would be read as "-5"
        {L"2026-12-1x", std::nullopt}, {L"20261210", std::nullopt},
        {L"backup", std::nullopt},     {L"0000-00-00", std::nullopt},  // would sort before every real day
        {L"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDayFolderName(c.name), c.day) << std::wstring(c.name).size();
    EXPECT_EQ(DayOfFolderPath(L"D:\\Record\\Auto\\2026-12-08"), 20261208);
    EXPECT_EQ(DayOfFolderPath(L"D:\\Record\\Auto\\archive"), std::nullopt);
}

TEST(RecordTimeTest, FilesLeaveEarliestFirstAndTheFirstOfEqualTimesLast) {
    std::vector<RecordFile> files = {
        {L"b1", 0, 20261208100000}, {L"a", 0, 20261208090000},  {L"b2", 0, 20261208100000},
        {L"c", 0, 20261208110000},  {L"b3", 0, 20261208100000},
    };
    SortOldestFirst(files);
    std::vector<std::wstring> order;
    for (const RecordFile& file : files) order.push_back(file.path);
    // Among equal times those collected after the first come first, then the first one.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"a", L"b2", L"b3", L"b1", L"c"}));
}

TEST(RecordDrivesTest, LettersInListOrderWithoutBlanksOrRepeats) {
    EXPECT_EQ(RecordDrives(L"DEF"), (std::vector<wchar_t>{L'D', L'E', L'F'}));
    EXPECT_EQ(RecordDrives(L"D E\tF"), (std::vector<wchar_t>{L'D', L'E', L'F'}));
    EXPECT_EQ(RecordDrives(L"EdD"), (std::vector<wchar_t>{L'E', L'd'}));
    EXPECT_EQ(RecordDrives(L"1:\\"), std::vector<wchar_t>{});
}

TEST(DeleteQueueTest, APathIsQueuedOnceUntilItsDeletionIsFinished) {
    DeleteQueue queue;
    EXPECT_TRUE(queue.Push({L"D:\\Record\\Auto\\2026-12-08\\a.h265", false, 10, 100}));
    EXPECT_FALSE(queue.Push({L"D:\\Record\\Auto\\2026-12-08\\a.h265", false, 10, 100}));
    EXPECT_TRUE(queue.Push({L"D:\\Record\\Auto\\2026-12-08", true, 0, 0}));
    EXPECT_TRUE(queue.Push({L"D:\\Record\\Auto\\2026-12-08\\b.h265", false, 10, 100}));

    const auto first = queue.Take();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path, L"D:\\Record\\Auto\\2026-12-08\\a.h265");
    // In hand: a check that finds the file again while it is being deleted does not queue it.
    EXPECT_FALSE(queue.Push({first->path, false, 10, 100}));
    queue.Finish(first->path);
    EXPECT_TRUE(queue.Push({first->path, false, 10, 100}));

    // Reaching the volume limit drops the waiting files; folders still go.
    EXPECT_EQ(queue.DropFiles(), 2u);
    EXPECT_EQ(queue.Front()->path, L"D:\\Record\\Auto\\2026-12-08");
    EXPECT_TRUE(queue.Push({L"D:\\Record\\Auto\\2026-12-08\\b.h265", false, 10, 100}));
    queue.Take();
    queue.Take();
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.Take());
}

}  // namespace
