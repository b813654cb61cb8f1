/*
 * Checks which drive letters reach the list of recording disks, and with which sizes. The first
 * test lets the list probe real folders named in a volume table; the second hands it a scripted
 * probe and a virtual clock, so a drive can hang without real waiting. There the probes, the
 * listing and a thread that moves the clock run side by side, tied together by a count of answers
 * and a release signal.
 */
#include "core/disk_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "fileapi.h"
#include "suite_common_testing/program_folder.h"
#include "volumes.h"
#include "winclock.h"

namespace {

// Joins the letters in list order, so one comparison checks both the selection and the sorting.
std::wstring Letters(const std::vector<RecordDiskRow>& rows) {
    std::wstring letters;
    for (const RecordDiskRow& row : rows) letters += row.letter;
    return letters;
}

class DiskListTest : public ::testing::Test {
protected:
    // The volume table of the program folder: C: the program, D: recordings, and `more`.
    void UseVolumes(const std::string& more) {
        folder_.Write("Data/volumes.ini", "[Volumes]\n" + more);
        px::SetProgramFolder(folder_.Path().string());
    }

    client::test::ProgramFolder folder_;
};

TEST_F(DiskListTest, TheVolumeTablesDrivesAreListedWithTheirSizes) {
    std::filesystem::create_directories(folder_.Tree() / "recordings");
    std::filesystem::create_directories(folder_.Tree() / "disk2");
    // E: names a folder that exists, G: one that was never created, and H: has an empty path, so
    // only E: joins C: and D:.
    UseVolumes("E=" + (folder_.Tree() / "disk2").string() + "\nG=" + (folder_.Tree() / "gone").string() +
               "\nH=\n");
    const std::vector<RecordDiskRow> rows = ListRecordDisks();
    EXPECT_EQ(Letters(rows), L"CDE") << "a letter whose folder is not there is no drive";
    for (const RecordDiskRow& row : rows) {
        ULARGE_INTEGER available{}, total{};
        const std::wstring root{row.letter, L':', L'\\'};
        ASSERT_TRUE(GetDiskFreeSpaceEx(root.c_str(), &available, &total, nullptr));
        EXPECT_TRUE(row.sizesKnown);
        EXPECT_EQ(row.totalBytes, total.QuadPart);
        // The total must match exactly, but free space can change between the two queries, so it
        // is only checked to be above zero.
        EXPECT_GT(row.freeBytes, 0u);
    }
}

TEST_F(DiskListTest, OnlyRecordableTypesAreListedAndADriveThatHangsComesWithoutSizes) {
    UseVolumes("E=/e\nF=/f\nG=/g\nH=\n");
    px::VirtualClock clock;
    px::ScopedClock scoped(clock);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> answered{0};
    // `released` is captured by copy because the hanging probe may run on after the list has
    // returned. For the same reason E: returns before it touches `answered`, which is a local of
    // the test.
    const DriveProbe probe = [&, released](wchar_t letter) {
        DriveProbeResult result;
        switch (letter) {
            case L'E': released.wait(); return result;  // a network mount that does not answer
            case L'F': result.type = DRIVE_CDROM; break;
            case L'G': result.type = DRIVE_REMOTE; break;
            default: result.type = letter == L'D' ? DRIVE_REMOVABLE : DRIVE_FIXED;
        }
        result.sizesKnown = true;
        result.totalBytes = 2ull << 30;
        result.freeBytes = 1ull << 30;
        ++answered;
        return result;
    };
    // Time moves on once every other drive has answered and the list waits.
    std::thread timeOut([&] {
        while (answered < 4) std::this_thread::yield();
        // The list must already be waiting on the clock, or the advance could pass before its
        // deadline was set and the wait would never end.
        clock.WaitForTimedWaiters(1);
        clock.Advance(kDriveProbeTimeoutMs);
    });
    const std::vector<RecordDiskRow> rows = ListRecordDisks(probe);
    timeOut.join();
    // Only now may the probe of E: finish, so the list must have given up on it by the timeout
    // alone.
    release.set_value();

    // F: is dropped as a CD-ROM. E: stays although its type is unknown, just without sizes.
    EXPECT_EQ(Letters(rows), L"CDEG");
    for (const RecordDiskRow& row : rows) {
        SCOPED_TRACE(static_cast<char>(row.letter));
        EXPECT_EQ(row.sizesKnown, row.letter != L'E');
    }
}

}  // namespace
