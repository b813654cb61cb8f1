// The record searches' work: day folders, the camera filter, the memory card's list and the walk
// of local record folders on a temporary volume (the day before on the 1st, short files, files
// being written, other cameras, copies, midnight, and what is no record file at all).
#include "record_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "px_base_testing/temp_tree.h"
#include "volumes.h"
#include "write_lock.h"

namespace {

namespace fs = std::filesystem;

// The date comes back as one number, year * 10000 + month * 100 + day, so 2024-01-05 and 2024-1-5
// both give 20240105. The name needs exactly three numeric parts that make a real date: 29
// February passes for 2024 and fails for 2023.
TEST(DayFolderTest, DatesAreReadFromTheDashedParts) {
    struct Case {
        const wchar_t* name;
        std::optional<int> day;
    };
    const Case cases[] = {
        {L"2024-01-05", 20240105},           {L"2024-1-5", 20240105},
        {L"2024-02-29", 20240229},           {L"2023-02-29", std::nullopt},
        {L"2024-13-01", std::nullopt},       {L"2024-01", std::nullopt},
        {L"20240105", std::nullopt},         {L"backup", std::nullopt},
        {L"2024-01-05-x", std::nullopt},     {L"2024-x-05", std::nullopt},
        {L"1234567890-01-05", std::nullopt},  // a part over 9 characters
        {L"-01-05", std::nullopt},           {L"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDayFolder(c.name), c.day) << std::wstring(c.name).size();
}

// The camera's name need only match part of the file's, as "Do" does in Door, so the UID has to
// tell cameras apart: Cam1 is also found in Cam10, and UID1 against UID10 rejects that file. An
// empty camera name skips the name check but not the UID's, which is why Other(UID7) still fails
// for UID1.
TEST(CameraFilterTest, NameAndUidOfTheFileMustBeTheCamerasWithoutCase) {
    struct Case {
        const wchar_t* file;
        const wchar_t* camera;
        const wchar_t* uid;
        bool matches;
    };
    const wchar_t* door = L"Door(ABCD-123456-XYZ)_24_01_05_14_00_00.h265";
    const Case cases[] = {
        {door, L"door", L"ABCD-123456-XYZ", true},
        {door, L"Do", L"abcd-123456-xyz", true},
        {door, L"Garage", L"ABCD-123456-XYZ", false},
        {door, L"door", L"ABCD-999999-XYZ", false},  // another camera of the same name
        {L"Cam10(UID10)_2024_01_05_08_00_00.h265", L"Cam1", L"UID1", false},
        {L"Cam1(UID1)_2024_01_05_08_00_00.h265", L"Cam1", L"UID1", true},
        {L"Cam1()_2024_01_05_08_00_00.h265", L"Cam1", L"UID1", true},  // no UID to tell
        {L"Cam1_2024_01_05_08_00_00.h265", L"Cam1", L"UID1", false},   // no "(" at all
        {L"Cam1_2024_01_05_08_00_00.h265", L"", L"UID1", true},
        {L"Other(UID7)_2024_01_05_08_00_00.h265", L"", L"UID1", false},
        {L"A(B)C(UID1)_2024_01_05_08_00_00.h265", L"a(b)c", L"UID1", true},  // the last "(" counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchDeviceName(c.file, c.camera, c.uid), c.matches) << c.file << " " << c.camera;
}

using record_queries::CardRecording;

// Start and end are seconds from the searched day's midnight, and a recording is looked for on
// that day and the one before it.
TEST(CardPiecesTest, TheDayAndTheEveningBeforeWithTypesFromTheKinds) {
    const SearchDay sixth = SearchDay::Of(2024, 1, 6);
    const SearchDay fifth = SearchDay::Of(2024, 1, 5);
    // Starts at second 85800 (23:50:00) and lasts 1200 s, so it ends at 87000, which is 600 s into
    // the 6th (87000 - 86400).
    const CardRecording evening{20240105, 85800, 1200, 1};
    struct Expected {
        int start, end, type;
    };
    const auto pieces = [](const std::vector<CardRecording>& list, const SearchDay& day) {
        std::vector<Expected> found;
        for (const RecordSegment& piece : CardPieces(list, day))
            found.push_back({piece.start, piece.end, piece.type});
        return found;
    };
    auto equal = [](const std::vector<Expected>& a, const std::vector<Expected>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].start != b[i].start || a[i].end != b[i].end || a[i].type != b[i].type) return false;
        return true;
    };
    // Counted from the 6th the start would be -600; card pieces cut it to 0, whereas the local
    // search keeps such a start negative.
    EXPECT_TRUE(equal(pieces({evening}, sixth), {{0, 600, 2}})) << "the part after midnight";
    EXPECT_TRUE(equal(pieces({evening}, fifth), {{85800, 87000, 2}})) << "the end is not cut at midnight";
    EXPECT_TRUE(pieces({{20231230, 85800, 1200, 1}}, sixth).empty()) << "a week-old recording";
    EXPECT_TRUE(pieces({{20240105, 80000, 600, 1}}, sixth).empty()) << "ended before midnight";
    // 85800 + 600 is exactly 86400, second 0 of the 6th, so nothing of it lies in that day.
    EXPECT_TRUE(pieces({{20240105, 85800, 600, 1}}, sixth).empty()) << "ended at midnight";
    EXPECT_TRUE(pieces({{20240107, 0, 600, 1}}, sixth).empty()) << "a later day";
    // The card's kind is not the piece's type: 3 becomes 8, while 0 and 5 both become 1. Kind 1,
    // in the recording above, becomes 2.
    EXPECT_TRUE(
        equal(pieces({{20240106, 3600, 60, 3}, {20240106, 7200, 60, 0}, {20240106, 9000, 60, 5}}, sixth),
              {{3600, 3660, 8}, {7200, 7260, 1}, {9000, 9060, 1}}))
        << "alarm input, normal and other kinds";
    EXPECT_TRUE(pieces({evening}, SearchDay{}).empty()) << "no valid day";
}

// Record folders on a temporary D: drive, in Tokyo's time zone (local times differ from UTC).
class LocalSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree_.UseAsProgramFolder();
        camera_.name = L"Cam1";
        camera_.host = L"UID1";
    }

    // A record file with its last write at a local time (yyyymmddhhmmss).
    fs::path File(const std::string& relative, int64_t lastWrite) {
        const fs::path path = tree_ / ("recordings/Record/" + relative);
        fs::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of this statement. The last write is
        // set after that, since writing would stamp the file with the present time.
        std::ofstream(path) << "x";
        SetLastWrite(path, lastWrite);
        return path;
    }
    // Kept apart from File because ASSERT macros need a function that returns void. A failure here
    // ends this helper but not the calling test.
    static void SetLastWrite(const fs::path& path, int64_t local) {
        const time_t seconds = static_cast<time_t>(WallMs(local) / 1000);
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    }
    // The wall-clock instant of a local time (yyyymmddhhmmss).
    static int64_t WallMs(int64_t local) {
        struct tm fields {};
        // Each pair of digits is cut out by dividing and taking the rest: 20240301083000 /
        // 10000000000 is 2024, / 100000000 % 100 is 3 and / 10000 % 100 is 8. tm counts years from
        // 1900 and months from 0.
        fields.tm_year = static_cast<int>(local / 10000000000) - 1900;
        fields.tm_mon = static_cast<int>(local / 100000000 % 100) - 1;
        fields.tm_mday = static_cast<int>(local / 1000000 % 100);
        fields.tm_hour = static_cast<int>(local / 10000 % 100);
        fields.tm_min = static_cast<int>(local / 100 % 100);
        fields.tm_sec = static_cast<int>(local % 100);
        fields.tm_isdst = -1;
        // mktime reads the process's time zone, so the result is Tokyo's only while zone_ is in
        // force.
        return static_cast<int64_t>(::mktime(&fields)) * 1000;
    }
    struct Found {
        int start, end, type;
        std::wstring path;
        bool operator==(const Found&) const = default;
    };
    // now is passed as the present time and sets the end of a file still being written; for
    // finished files the last write does.
    std::vector<Found> Search(const SearchDay& day, int64_t now = 20240301120000) {
        std::vector<Found> found;
        for (const RecordSegment& piece : SearchAllDrives(camera_, 1, day, WallMs(now)))
            found.push_back({piece.start, piece.end, piece.type, piece.path});
        return found;
    }
    std::set<std::string> Listing() {
        std::set<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(tree_.Root()))
            entries.insert(entry.path().string());
        return entries;
    }

    px::test::ScopedTimeZone zone_{"Asia/Tokyo"};
    px::test::TempTree tree_;
    DeviceInfo camera_;
};

TEST_F(LocalSearchTest, TheDayAndTheEveningBeforeOnTheFirstOfTheMonth) {
    File("Auto/2024-02-29/Cam1(UID1)_2024_02_29_23_50_00.h265", 20240301001000);  // across midnight
    File("Auto/2024-02-29/Cam1(UID1)_2024_02_29_22_00_00.h265", 20240229225000);  // ended the day before
    File("Auto/2024-03-01/Cam1(UID1)_2024_03_01_08_00_00.h265", 20240301083000);
    File("Normal/2024-3-1/Cam1(UID1)_2024_03_01_09_00_00.H265", 20240301090010);
    File("Alarm/2024-03-01/Cam1(UID1)_2024_03_01_10_00_00.h265", 20240301100001);   // one second long
    File("Motion/2024-03-01/Cam1(UID1)_2024_03_01_23_00_00.h265", 20240302010000);  // past the day's end
    File("Auto/2024-02-28/Cam1(UID1)_2024_02_28_23_00_00.h265", 20240301001000);    // two days back: not read
    const std::set<std::string> before = Listing();
    // A start before midnight stays negative and an end past the day is cut to 86399: 23:50 the
    // evening before is -600, and the Motion file's 01:00 would be 90000. The type follows the
    // folder under Record: Auto 1, Motion 2, Normal 9.
    const std::vector<Found> expected = {
        {-600, 600, 1, L"D:\\Record\\Auto\\2024-02-29\\Cam1(UID1)_2024_02_29_23_50_00.h265"},
        {28800, 30600, 1, L"D:\\Record\\Auto\\2024-03-01\\Cam1(UID1)_2024_03_01_08_00_00.h265"},
        {82800, 86399, 2, L"D:\\Record\\Motion\\2024-03-01\\Cam1(UID1)_2024_03_01_23_00_00.h265"},
        {32400, 32410, 9, L"D:\\Record\\Normal\\2024-3-1\\Cam1(UID1)_2024_03_01_09_00_00.H265"},
    };
    std::vector<Found> found = Search(SearchDay::Of(2024, 3, 1));
    // A directory walk has no fixed order, so both lists are sorted by path before they are
    // compared.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.path < b.path; });
    std::vector<Found> sorted = expected;
    std::sort(sorted.begin(), sorted.end(), [](const Found& a, const Found& b) { return a.path < b.path; });
    EXPECT_EQ(found, sorted);
    EXPECT_EQ(Listing(), before) << "the search writes nothing";
}

TEST_F(LocalSearchTest, TimesComeFromTheNameAndAFileBeingWrittenEndsNow) {
    // A copy made at noon keeps the recording's start from its name, not the copy's birth.
    File("Auto/2024-03-01/Cam1(UID1)_2024_03_01_08_00_00.h265", 20240301120000);
    // By its dates this file has no length, as its last write equals its start; the write lock
    // taken below is what gives it an end.
    const fs::path writing = File("Auto/2024-03-01/Cam1(UID1)_2024_03_01_11_00_00.h265", 20240301110000);
    const int fd = ::open(writing.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(px::LockForWriting(fd), px::WriteLock::kTaken);
    // The descriptor must stay open until the search returns, because the lock ends with it. now
    // is 11:30, so the locked file ends at 39600 + 1800 = 41400.
    const std::vector<Found> found = Search(SearchDay::Of(2024, 3, 1), 20240301113000);
    ::close(fd);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].start, 8 * 3600);
    // A finished file ends at its last write even when that is later than now: 12:00 against
    // 11:30.
    EXPECT_EQ(found[0].end, 12 * 3600);
    EXPECT_EQ(found[1].start, 11 * 3600);
    EXPECT_EQ(found[1].end, 11 * 3600 + 1800) << "a recording in progress ends now";
}

TEST_F(LocalSearchTest, WhatIsNoRecordFileOfTheCameraIsPassedOver) {
    const std::string day = "Auto/2024-03-01/";
    File(day + "Cam1(UID1)_2024_03_01_08_00_00.h265", 20240301083000);  // the one to find
    File(day + "Cam10(UID10)_2024_03_01_08_00_00.h265", 20240301083000);
    File(day + "Cam1(UID1)_2024_03_01_08_00_00.avi", 20240301083000);
    File(day + "Cam1(UID1)_2024_03_01_09_00_00.h265", 20240301085900);  // last write before its start
    File("Auto/backup/Cam1(UID1)_2024_03_01_08_00_00.h265", 20240301083000);
    File("Other/2024-03-01/Cam1(UID1)_2024_03_01_08_00_00.h265", 20240301083000);
    const fs::path folder = tree_ / ("recordings/Record/" + day);
    // A folder, a pipe and a link with names that would pass: the entry's type has to be checked,
    // and before it is opened, since opening a pipe for reading blocks until a writer comes.
    // Following the link would list the 08:00 recording again as one from 05:00.
    fs::create_directories(folder / "Cam1(UID1)_2024_03_01_07_00_00.h265");
    ASSERT_EQ(::mkfifo((folder / "Cam1(UID1)_2024_03_01_06_00_00.h265").c_str(), 0600), 0);
    fs::create_symlink(folder / "Cam1(UID1)_2024_03_01_08_00_00.h265",
                       folder / "Cam1(UID1)_2024_03_01_05_00_00.h265");
    const fs::path elsewhere = tree_ / "elsewhere/2024-03-01";
    File("../elsewhere/2024-03-01/Cam1(UID1)_2024_03_01_04_00_00.h265", 20240301043000);
    fs::create_directories(tree_ / "recordings/Record/Io");
    fs::create_directory_symlink(elsewhere, tree_ / "recordings/Record/Io/2024-03-01");
    const std::string longName = "Cam1(UID1)" + std::string(200, 'x') + "_2024_03_01_03_00_00.h265";
    File(day + longName, 20240301033000);
    const auto found = Search(SearchDay::Of(2024, 3, 1));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, L"D:\\Record\\Auto\\2024-03-01\\Cam1(UID1)_2024_03_01_08_00_00.h265");
    EXPECT_TRUE(Search(SearchDay{}).empty()) << "no day, nothing searched";
}

}  // namespace
