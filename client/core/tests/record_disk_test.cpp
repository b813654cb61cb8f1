#include "core/record_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "codepage.h"
#include "suite_common_testing/program_folder.h"
#include "write_lock.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMB = uint64_t{1} << 20;
constexpr uint64_t kGB = uint64_t{1} << 30;
constexpr uint64_t kFileSizeOneAndHalfGb = 3 * kGB / 2;

// The wall-clock instant of a local date and time.
int64_t WallMsOfLocal(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(year);
    local.wMonth = static_cast<WORD>(month);
    local.wDay = static_cast<WORD>(day);
    local.wHour = static_cast<WORD>(hour);
    local.wMinute = static_cast<WORD>(minute);
    local.wSecond = static_cast<WORD>(second);
    FILETIME localTime, utc;
    EXPECT_TRUE(SystemTimeToFileTime(&local, &localTime));
    EXPECT_TRUE(LocalFileTimeToFileTime(&localTime, &utc));
    const int64_t value = (int64_t{utc.dwHighDateTime} << 32) | utc.dwLowDateTime;
    return (value - 116444736000000000) / 10000;
}

// Today is 2026-12-10; it is noon.
const int64_t kNow = WallMsOfLocal(2026, 12, 10, 12, 0, 0);

std::string TwoDigits(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }

void SetModified(const fs::path& path, int64_t wallMs) {
    const timespec time{static_cast<time_t>(wallMs / 1000), static_cast<long>(wallMs % 1000) * 1000000};
    const timespec times[2] = {time, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The main window as the clean-up sees it, and the free space of its drives. A gate can hold the
// delete thread inside its pass: it asks for the recording files before each entry, and it is
// known as the thread that is not the one asking for free space (the sort thread does that before
// anything else).
class FakeMainWindow : public RecordDiskHost, public FreeSpaceProvider {
public:
    SoftConfig settings;
    wchar_t drive = L'D';
    BOOL noRecordDisk = FALSE;
    int restarts = 0;
    int stops = 0;
    std::vector<std::wstring> errorBoxes;

    SoftConfig RecordSettings() const override { return settings; }
    wchar_t RecordDrive() const override { return drive; }
    void SetRecordDrive(wchar_t letter) override { drive = letter; }
    void SetNoRecordDisk(BOOL flag) override { noRecordDisk = flag; }
    void RestartAllRecordings() override { ++restarts; }
    void StopAllRecording() override { ++stops; }
    void ShowErrorBox(LPCWSTR text) override { errorBoxes.emplace_back(text); }

    std::vector<CString> RecordingFiles() const override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (std::this_thread::get_id() != sortThread_) {
            ++deleteThreadAsks_;
            if (gateClosed_) {
                heldAtGate_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return !gateClosed_; });
            }
        }
        return recording_;
    }
    void DiskCheckDone() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++checksDone_;
        changed_.notify_all();
    }

    BOOL GetFreeBytes(wchar_t letter, uint64_t& bytes, DWORD& error) override {
        std::unique_lock<std::mutex> lock(mutex_);
        sortThread_ = std::this_thread::get_id();
        if (freeSpaceGateClosed_) {
            heldAtGate_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !freeSpaceGateClosed_; });
        }
        const auto found = free_.find(letter);
        if (found == free_.end() || !found->second) {
            error = ERROR_PATH_NOT_FOUND;
            return FALSE;
        }
        bytes = *found->second;
        return TRUE;
    }

    // No entry (or nullopt): the drive cannot be read.
    void SetFree(wchar_t letter, std::optional<uint64_t> bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_[letter] = bytes;
    }
    void SetRecording(std::vector<CString> paths) {
        std::lock_guard<std::mutex> lock(mutex_);
        recording_ = std::move(paths);
    }
    void CloseDeleteGate() { SetGate(gateClosed_, true); }
    void CloseFreeSpaceGate() { SetGate(freeSpaceGateClosed_, true); }
    void OpenGates() {
        SetGate(gateClosed_, false);
        SetGate(freeSpaceGateClosed_, false);
    }
    void WaitUntilHeldAtGate() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return heldAtGate_; });
    }
    void WaitForChecks(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return checksDone_ >= count; });
    }
    int DeleteThreadAsks() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return deleteThreadAsks_;
    }

private:
    void SetGate(bool& gate, bool closed) {
        std::lock_guard<std::mutex> lock(mutex_);
        gate = closed;
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<wchar_t, std::optional<uint64_t>> free_;
    std::vector<CString> recording_;
    std::thread::id sortThread_;
    bool gateClosed_ = false;
    bool freeSpaceGateClosed_ = false;
    mutable bool heldAtGate_ = false;
    mutable int deleteThreadAsks_ = 0;
    int checksDone_ = 0;
};

// Record disks D and E (folders of the program folder) and F, a record disk whose folder is gone.
class RecordDiskTest : public client::test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        Write("Data/volumes.ini", "[Volumes]\nD=disks/d\nE=disks/e\nF=disks/f\n");
        fs::create_directories(program_ / "disks" / "d" / "Record");
        fs::create_directories(program_ / "disks" / "e" / "Record");
        px::SetProgramFolder(program_.string());
        builtIns_[343] = L"Disk %c lost";
        window_.settings.recordDisks = L"DE";
        cleanup_ = std::make_unique<RecordDiskCleanup>(window_, window_, clock_);
        ASSERT_TRUE(cleanup_->Start());
    }
    void TearDown() override {
        window_.OpenGates();
        cleanup_.reset();
        ProgramFolderTest::TearDown();
    }

    // Both record disks below the reserve.
    void FillDisks() {
        window_.SetFree(L'D', 10 * kMB);
        window_.SetFree(L'E', 10 * kMB);
    }

    // One timer tick: the check, the deleting it starts, and its decision carried out.
    void Check() {
        cleanup_->CheckRecordDisk();
        cleanup_->WaitForIdle();
        cleanup_->ApplyCheckResult();
    }

    fs::path Disk(wchar_t letter) const {
        return program_ / "disks" / std::string(1, static_cast<char>(std::tolower(letter)));
    }
    fs::path DayFolder(wchar_t letter, const std::string& type, const std::string& day) const {
        return Disk(letter) / "Record" / type / day;
    }
    // A record file as a recording leaves it: named and last modified at its start time; a size
    // beyond its few bytes is sparse.
    fs::path RecordFile(wchar_t letter, const std::string& type, const std::string& day,
                        const std::string& time, const std::string& extension = ".h265", uint64_t size = 0) {
        std::string stamp = day + "_" + time;
        std::replace(stamp.begin(), stamp.end(), '-', '_');
        const fs::path path = DayFolder(letter, type, day) / ("Cam(UID1)_" + stamp + extension);
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << "video";
        if (size) fs::resize_file(path, size);
        const int year = std::stoi(day.substr(0, 4)), month = std::stoi(day.substr(5, 2));
        const int dayOfMonth = std::stoi(day.substr(8, 2));
        SetModified(path, WallMsOfLocal(year, month, dayOfMonth, std::stoi(time.substr(0, 2)),
                                        std::stoi(time.substr(3, 2)), std::stoi(time.substr(6, 2))));
        return path;
    }
    // The Windows path of a file on a record disk.
    static CString WindowsPath(const fs::path& native) { return px::WindowsPath(native.string()).c_str(); }

    // The first `count` files (in recording order) are gone, the others are there.
    static void ExpectEarliestGone(const std::vector<fs::path>& files, size_t count) {
        for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(fs::exists(files[i]), i >= count) << i;
    }

    // The names of the files left below a folder, recursively.
    static std::set<std::string> FilesBelow(const fs::path& folder) {
        std::set<std::string> names;
        if (!fs::exists(folder)) return names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (!entry.is_directory()) names.insert(entry.path().filename().string());
        return names;
    }

    FakeMainWindow window_;
    px::VirtualClock clock_{1000, kNow};
    std::unique_ptr<RecordDiskCleanup> cleanup_;
};

// ---- Which drive records ----

struct DriveCase {
    const char* what;
    const wchar_t* disks;
    std::optional<uint64_t> freeD, freeE, freeF;
    wchar_t drive;  // the record drive afterwards
    int restarts;
    int stops;
    bool errorBox;
};

void PrintTo(const DriveCase& c, std::ostream* out) { *out << c.what; }

class DriveChoiceTest : public RecordDiskTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveChoiceTest, TheRecordDriveMovesOnlyToADiskWithAWholeGigabyteBeyondTheReserve) {
    const DriveCase& c = GetParam();
    window_.settings.recordDisks = c.disks;
    window_.settings.diskFullAction = kDiskFullStopRecording;  // so that a disk not chosen shows
    window_.noRecordDisk = TRUE;                               // left by an earlier stop
    window_.SetFree(L'D', c.freeD);
    window_.SetFree(L'E', c.freeE);
    window_.SetFree(L'F', c.freeF);
    Check();
    EXPECT_EQ(window_.drive, c.drive);
    EXPECT_EQ(window_.restarts, c.restarts);
    EXPECT_EQ(window_.stops, c.stops);
    EXPECT_EQ(window_.noRecordDisk, c.stops ? TRUE : FALSE);
    EXPECT_EQ(window_.errorBoxes,
              c.errorBox ? std::vector<std::wstring>{L"Disk D lost"} : std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveChoiceTest,
    ::testing::Values(
        DriveCase{"D keeps the reserve exactly", L"DE", 1024 * kMB, 9 * kGB, {}, L'D', 0, 0, false},
        DriveCase{"D below the reserve, E at reserve + 1 GB",
                  L"DE",
                  1024 * kMB - 1,
                  2 * kGB,
                  {},
                  L'E',
                  1,
                  0,
                  false},
        DriveCase{"E with only part of a gigabyte beyond the reserve",
                  L"DE",
                  100 * kMB,
                  2 * kGB - 1,
                  {},
                  L'D',
                  0,
                  1,
                  false},
        DriveCase{"an unreadable disk ahead of one with room is passed over", L"DFE", 100 * kMB, 5 * kGB,
                  std::nullopt, L'E', 1, 0, false},
        DriveCase{"the record drive is lost", L"DE", std::nullopt, 5 * kGB, {}, L'E', 1, 0, true},
        DriveCase{"every disk lost", L"DFE", std::nullopt, std::nullopt, std::nullopt, L'D', 0, 1, true}),
    [](const ::testing::TestParamInfo<DriveCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(RecordDiskTest, StoppingRecordingDeletesNothingAndEndsWhenSpaceComesBack) {
    window_.settings.diskFullAction = kDiskFullStopRecording;
    const fs::path old = RecordFile(L'D', "Auto", "2026-12-08", "04_00_00");
    FillDisks();
    Check();
    EXPECT_EQ(window_.stops, 1);
    EXPECT_EQ(window_.noRecordDisk, TRUE);
    EXPECT_TRUE(fs::exists(old));

    window_.SetFree(L'D', 3 * kGB);
    Check();
    EXPECT_EQ(window_.noRecordDisk, FALSE);
    EXPECT_EQ(window_.stops, 1);
    EXPECT_EQ(window_.drive, L'D');
}

TEST_F(RecordDiskTest, ADecisionAboutADriveNoLongerRecordedOnIsDropped) {
    window_.SetFree(L'D', 10 * kMB);
    window_.SetFree(L'E', 5 * kGB);
    cleanup_->CheckRecordDisk();
    cleanup_->WaitForIdle();
    window_.drive = L'F';  // the operator chose another disk meanwhile
    cleanup_->ApplyCheckResult();
    EXPECT_EQ(window_.drive, L'F');
    EXPECT_EQ(window_.restarts, 0);
}

// ---- Deleting the oldest recordings ----

TEST_F(RecordDiskTest, ByDayTheOldestDayGoesWholeOnEveryDiskAndType) {
    window_.settings.deleteMode = kDeleteByDay;
    window_.settings.recordDisks = L"FDE";  // F cannot be read and holds up nothing
    FillDisks();
    RecordFile(L'D', "Auto", "2026-12-08", "04_00_00");
    RecordFile(L'D', "Manual", "2026-12-08", "05_00_00");
    RecordFile(L'E', "Alarm", "2026-12-08", "06_00_00", ".avi");
    fs::create_directories(DayFolder(L'E', "Motion", "2026-12-08") / "sub");
    const fs::path dec9 = RecordFile(L'D', "Auto", "2026-12-09", "04_00_00");
    const fs::path dec10 = RecordFile(L'E', "Manual", "2026-12-10", "04_00_00");
    // Not day folders: they sort before every day but never take part.
    const fs::path archive = Disk(L'D') / "Record" / "Auto" / "archive" / "keep.h265";
    const fs::path badDay = Disk(L'D') / "Record" / "Auto" / "2026-1-5" / "keep.h265";
    for (const fs::path& path : {archive, badDay}) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "keep";
    }

    Check();
    EXPECT_FALSE(fs::exists(DayFolder(L'D', "Auto", "2026-12-08")));
    EXPECT_FALSE(fs::exists(DayFolder(L'D', "Manual", "2026-12-08")));
    EXPECT_FALSE(fs::exists(DayFolder(L'E', "Alarm", "2026-12-08")));
    EXPECT_FALSE(fs::exists(DayFolder(L'E', "Motion", "2026-12-08")));
    EXPECT_TRUE(fs::exists(dec9));
    EXPECT_TRUE(fs::exists(dec10));
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_TRUE(fs::exists(badDay));

    // The next check that finds the disks full takes the next day.
    Check();
    EXPECT_FALSE(fs::exists(DayFolder(L'D', "Auto", "2026-12-09")));
    EXPECT_TRUE(fs::exists(dec10));
}

TEST_F(RecordDiskTest, ByDayWithOnlyTodayLeftTodaysFilesGoByTimeUnderAOnePassLimit) {
    window_.settings.deleteMode = kDeleteByDay;
    window_.settings.deleteVolumeLimitGB = 5;
    FillDisks();
    // Twenty files of 1.5 GB from 01:00 on, every other one an AVI clip, spread over both disks.
    std::vector<fs::path> files;
    for (int i = 0; i < 20; ++i) {
        const std::string time = TwoDigits(i / 2 + 1) + (i % 2 ? "_30_00" : "_00_00");
        files.push_back(RecordFile(i % 3 ? L'D' : L'E', i % 2 ? "Manual" : "Auto", "2026-12-10", time,
                                   i % 2 ? ".avi" : ".h265", kFileSizeOneAndHalfGb));
        // A clip is written after its recording: only its name tells when it was recorded.
        if (i % 2) SetModified(files.back(), kNow - 60 * 60000);
    }

    // 20 GB for this pass: 13 files (19.5 GB); the 14th would reach 21 GB.
    Check();
    ExpectEarliestGone(files, 13);
    EXPECT_TRUE(fs::exists(DayFolder(L'D', "Auto", "2026-12-10")));

    // The operator's 5 GB limit is what the next pass by file has: 3 files (4.5 GB).
    window_.settings.deleteMode = kDeleteByFile;
    Check();
    ExpectEarliestGone(files, 16);
}

TEST_F(RecordDiskTest, ByFileTheOldestDaysFilesGoEarliestFirstUpToTheVolumeLimit) {
    window_.settings.deleteMode = kDeleteByFile;
    window_.settings.deleteVolumeLimitGB = 20;
    FillDisks();
    // Sixteen files of 1.5 GB on 2026-12-08, times interleaved across disks and types.
    std::vector<fs::path> files;
    for (int i = 0; i < 16; ++i) {
        const std::string time = TwoDigits(i) + "_15_00";
        files.push_back(RecordFile(i % 2 ? L'E' : L'D', i % 4 < 2 ? "Auto" : "Motion", "2026-12-08", time,
                                   i % 3 ? ".h265" : ".avi", kFileSizeOneAndHalfGb));
    }
    const fs::path next = RecordFile(L'D', "Auto", "2026-12-09", "00_00_00");

    Check();
    ExpectEarliestGone(files, 13);
    EXPECT_TRUE(fs::exists(next));

    // The rest go at the next check, and with them the day's emptied folders.
    Check();
    for (const char* type : {"Auto", "Motion"})
        for (wchar_t letter : {L'D', L'E'}) EXPECT_FALSE(fs::exists(DayFolder(letter, type, "2026-12-08")));
    EXPECT_TRUE(fs::exists(next));
}

TEST_F(RecordDiskTest, RetentionDeletesDaysOlderThanItAtMostOnceAMinute) {
    window_.settings.recordRetentionDays = 7;
    window_.SetFree(L'D', 50 * kGB);  // no disk is full
    for (const char* day : {"2026-12-02", "2026-12-03", "2026-12-10"})
        RecordFile(L'D', "Auto", day, "04_00_00");
    RecordFile(L'E', "Alarm", "2026-11-01", "04_00_00");
    const fs::path badDay = Disk(L'D') / "Record" / "Auto" / "2026-1-5" / "keep.h265";
    fs::create_directories(badDay.parent_path());
    std::ofstream(badDay) << "keep";

    Check();
    EXPECT_FALSE(fs::exists(DayFolder(L'D', "Auto", "2026-12-02")));  // eight days old
    EXPECT_FALSE(fs::exists(DayFolder(L'E', "Alarm", "2026-11-01")));
    EXPECT_TRUE(fs::exists(DayFolder(L'D', "Auto", "2026-12-03")));  // seven days old
    EXPECT_TRUE(fs::exists(DayFolder(L'D', "Auto", "2026-12-10")));
    EXPECT_TRUE(fs::exists(badDay));

    RecordFile(L'D', "Manual", "2026-12-01", "04_00_00");
    clock_.Advance(60000);
    Check();
    EXPECT_TRUE(fs::exists(DayFolder(L'D', "Manual", "2026-12-01")));
    clock_.Advance(1);
    Check();
    EXPECT_FALSE(fs::exists(DayFolder(L'D', "Manual", "2026-12-01")));
}

// ---- What is never deleted ----

TEST_F(RecordDiskTest, RecordingsInProgressRecentFilesAndWhatLinksPointToSurvive) {
    window_.settings.deleteMode = kDeleteByDay;
    FillDisks();
    // Yesterday's last recording still runs into today; its file's time says nothing of that.
    const fs::path open = RecordFile(L'D', "Auto", "2026-12-09", "23_50_00");
    window_.SetRecording({WindowsPath(open)});
    // Closed ten minutes ago, by a recording nobody told the clean-up of.
    const fs::path recent = RecordFile(L'D', "Alarm", "2026-12-09", "23_55_00");
    SetModified(recent, kNow - 10 * 60000);
    const fs::path old = RecordFile(L'D', "Auto", "2026-12-09", "10_00_00");
    // Links in a day folder and a link posing as a day folder, all pointing outside.
    Write("outside/keep.h265", "not ours");
    fs::create_directories(program_ / "outside" / "day");
    Write("outside/day/keep.h265", "not ours");
    fs::create_symlink(program_ / "outside" / "keep.h265",
                       DayFolder(L'D', "Auto", "2026-12-09") / "link.h265");
    fs::create_directory_symlink(program_ / "outside", DayFolder(L'D', "Auto", "2026-12-09") / "linked");
    fs::create_directory_symlink(program_ / "outside" / "day", DayFolder(L'D', "Auto", "2026-12-01"));

    Check();
    EXPECT_FALSE(fs::exists(old));
    EXPECT_EQ(FilesBelow(DayFolder(L'D', "Auto", "2026-12-09")),
              std::set<std::string>{open.filename().string()});
    EXPECT_TRUE(fs::exists(recent));
    EXPECT_EQ(Read("outside/keep.h265"), "not ours");
    EXPECT_EQ(Read("outside/day/keep.h265"), "not ours");
    EXPECT_TRUE(fs::is_symlink(DayFolder(L'D', "Auto", "2026-12-01")));

    // By file, today's recording stays while the files before it go.
    window_.settings.deleteMode = kDeleteByFile;
    window_.SetFree(L'D', 10 * kMB);
    const fs::path earlier = RecordFile(L'E', "Manual", "2026-12-10", "08_00_00");
    const fs::path today = RecordFile(L'E', "Manual", "2026-12-10", "09_00_00");
    fs::create_symlink(program_ / "outside" / "keep.h265",
                       DayFolder(L'E', "Manual", "2026-12-10") / "link.h265");
    window_.SetRecording({WindowsPath(open), WindowsPath(today)});
    Check();
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_TRUE(fs::exists(today));
    EXPECT_TRUE(fs::is_symlink(DayFolder(L'E', "Manual", "2026-12-10") / "link.h265"));
    EXPECT_TRUE(fs::exists(open));
    EXPECT_TRUE(fs::exists(recent));
    EXPECT_EQ(Read("outside/keep.h265"), "not ours");
}

// Another program's recording: not among the window's recordings and written long ago (its
// stream stalled), but its writer holds the file's write lock as the recorder does, until it is
// killed. Only async-signal-safe calls run in the child: the clean-up's threads are running.
class OtherRecorder {
public:
    explicit OtherRecorder(const fs::path& file) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
            const char locked = fd >= 0 && px::LockForWriting(fd) == px::WriteLock::kTaken ? 'y' : 'n';
            (void)!::write(ready[1], &locked, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char locked = 0;
        if (pid_ < 0 || ::read(ready[0], &locked, 1) != 1 || locked != 'y') Kill();
        ::close(ready[0]);
    }
    ~OtherRecorder() { Kill(); }
    OtherRecorder(const OtherRecorder&) = delete;
    OtherRecorder& operator=(const OtherRecorder&) = delete;

    bool Holds() const { return pid_ > 0; }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

TEST_F(RecordDiskTest, AFileAnotherProcessRecordsStaysUntilItsWriterIsGone) {
    FillDisks();
    for (const int mode : {kDeleteByDay, kDeleteByFile}) {
        SCOPED_TRACE(mode == kDeleteByDay ? "by day" : "by file");
        window_.settings.deleteMode = mode;
        const fs::path before = RecordFile(L'D', "Auto", "2026-12-03", "09_00_00");
        const fs::path written = RecordFile(L'D', "Auto", "2026-12-03", "10_00_00");
        OtherRecorder writer(written);
        ASSERT_TRUE(writer.Holds());
        Check();
        EXPECT_FALSE(fs::exists(before));
        EXPECT_TRUE(fs::exists(written));

        writer.Kill();
        Check();
        EXPECT_FALSE(fs::exists(written));
    }
}

// ---- The threads ----

TEST_F(RecordDiskTest, AFileFoundAgainWhileItWaitsOrIsBeingDeletedIsQueuedOnce) {
    FillDisks();
    for (const char* time : {"01_00_00", "02_00_00", "03_00_00"})
        RecordFile(L'D', "Auto", "2026-12-08", time);
    window_.CloseDeleteGate();
    cleanup_->CheckRecordDisk();
    window_.WaitUntilHeldAtGate();  // the first file is in hand, two wait
    cleanup_->CheckRecordDisk();    // finds all three again
    window_.WaitForChecks(2);
    window_.OpenGates();
    cleanup_->WaitForIdle();
    EXPECT_EQ(window_.DeleteThreadAsks(), 3 + 1);  // one ask per file deleted, one for the emptied folder
    EXPECT_FALSE(fs::exists(DayFolder(L'D', "Auto", "2026-12-08")));
}

TEST_F(RecordDiskTest, AStopEndsTheDeleteThreadBetweenEntriesAndInsideAFolderDelete) {
    window_.settings.deleteMode = kDeleteByDay;
    FillDisks();
    for (const char* type : {"Auto", "Motion", "Manual"})
        for (const char* time : {"01_00_00", "02_00_00"}) RecordFile(L'D', type, "2026-12-08", time);
    window_.CloseDeleteGate();
    cleanup_->CheckRecordDisk();
    window_.WaitUntilHeldAtGate();  // about to delete the first of three day folders
    cleanup_->RequestStop();
    window_.OpenGates();
    cleanup_->Stop();
    EXPECT_EQ(window_.DeleteThreadAsks(), 1);
    for (const char* type : {"Auto", "Motion", "Manual"})
        EXPECT_EQ(FilesBelow(DayFolder(L'D', type, "2026-12-08")).size(), 2u) << type;
}

TEST_F(RecordDiskTest, AStopDuringACheckQueuesNothing) {
    FillDisks();
    const fs::path old = RecordFile(L'D', "Auto", "2026-12-08", "01_00_00");
    window_.CloseFreeSpaceGate();
    cleanup_->CheckRecordDisk();
    window_.WaitUntilHeldAtGate();
    cleanup_->RequestStop();
    window_.OpenGates();
    cleanup_->Stop();
    EXPECT_TRUE(fs::exists(old));
    EXPECT_EQ(window_.DeleteThreadAsks(), 0);
}

}  // namespace
