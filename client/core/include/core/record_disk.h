// Keeps recording going when the record disks fill up. Every four seconds the main window asks
// for a disk check: when the current record drive has less free space than the reserve, the
// first record disk with more than the reserve in whole gigabytes (at least reserve + 1 GB)
// takes the recordings; when none has, recording stops (disk-full action 1) or the oldest
// recordings are deleted (action 2): by day (mode 3, whole day folders before today) or by file
// (mode 4, the files of the oldest day, earliest recording first). Day folders older than the
// record retention are deleted as well, at most once a minute.
//
// Threads. The main window owns one RecordDiskCleanup and calls it on the UI thread; the work
// that touches disks runs on two workers, so a slow or lost drive never holds up the window:
//  - the sort thread makes each check: free space, the retention scan, the search for the
//    oldest day and the sorting of its files, which it queues for deletion. Its decision
//    (switch the drive, stop recording, the drive is back) comes back to the UI thread through
//    ApplyCheckResult.
//  - the delete thread empties the queue, one pass per wake-up; a pass deletes files up to the
//    volume limit (a file whose size would bring the pass's total to the limit stays, and so
//    does every file queued behind it), and removes a day folder once its files are gone.
// The queue and the oldest-day list are guarded by critical sections (list first where both are
// held); events wake the threads. Stop (and the destructor) ends both threads and waits for them;
// a tree delete in progress stops between two entries.
//
// What is never deleted: a file that a recording writes now (the host names them), a file
// modified within one file length (the record duration), anything that is not in a day folder
// of a record type ("YYYY-MM-DD" naming a real day below "X:\Record\<type>\"), and anything a
// symbolic link points to (links are removed as links, never followed). Today's folders are
// never deleted whole, and a folder of today that has become empty stays for the recordings
// still to come.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "cstring.h"
#include "winclock.h"
#include "winsync.h"
#include "wintypes.h"

namespace record_disk {
class DeleteQueue;
struct DeleteEntry;
}  // namespace record_disk

// The free space of a drive, for the disk check. Called on the sort thread.
class FreeSpaceProvider {
public:
    virtual ~FreeSpaceProvider() = default;
    // The bytes available to the program on the drive; FALSE with the system error when the
    // drive cannot be read (a removed or lost disk).
    virtual BOOL GetFreeBytes(wchar_t drive, uint64_t& bytes, DWORD& error) = 0;
};

// GetDiskFreeSpaceEx of "X:\".
class SystemFreeSpace final : public FreeSpaceProvider {
public:
    BOOL GetFreeBytes(wchar_t drive, uint64_t& bytes, DWORD& error) override;
};

// The free-space source of the program's disk checks: the system's, unless a test installs
// another with ScopedFreeSpace for as long as that object lives.
FreeSpaceProvider& CurrentFreeSpace();
class ScopedFreeSpace {
public:
    explicit ScopedFreeSpace(FreeSpaceProvider& provider);
    ~ScopedFreeSpace();
    ScopedFreeSpace(const ScopedFreeSpace&) = delete;
    ScopedFreeSpace& operator=(const ScopedFreeSpace&) = delete;

private:
    FreeSpaceProvider* previous_;
};

// What the clean-up needs of the main window and of the recordings it runs.
class RecordDiskHost {
public:
    virtual ~RecordDiskHost() = default;

    // UI thread.
    virtual SoftConfig RecordSettings() const = 0;  // m_recordSettings
    virtual wchar_t RecordDrive() const = 0;        // m_chRecordDrive
    virtual void SetRecordDrive(wchar_t drive) = 0;
    virtual void SetNoRecordDisk(BOOL noRecordDisk) = 0;  // m_bNoRecordDisk
    // Stops and starts every running recording, so that new files go to the record drive.
    virtual void RestartAllRecordings() = 0;
    virtual void StopAllRecording() = 0;
    virtual void ShowErrorBox(LPCWSTR text) = 0;

    // Any thread (the clean-up threads ask before they collect or delete): the Windows paths of
    // the record files being written now. Answered under the owner's own lock.
    virtual std::vector<CString> RecordingFiles() const = 0;
    // Called on the sort thread when a check has finished: the main window posts itself a
    // message whose handler calls ApplyCheckResult on the UI thread.
    virtual void DiskCheckDone() = 0;
};

class RecordDiskCleanup {
public:
    RecordDiskCleanup(RecordDiskHost& host, FreeSpaceProvider& freeSpace,
                      px::Clock& clock = px::CurrentClock());
    ~RecordDiskCleanup();
    RecordDiskCleanup(const RecordDiskCleanup&) = delete;
    RecordDiskCleanup& operator=(const RecordDiskCleanup&) = delete;

    // Starts the sort and delete threads (once, before the first check). FALSE when a thread
    // could not start; nothing runs then.
    BOOL Start();
    // Tells both threads to end without waiting for them (the exit sequence asks early and waits
    // once the devices are disconnected): a thread finishes the entry in hand, and a tree delete
    // stops between two entries.
    void RequestStop();
    // RequestStop, then waits for both threads. What is still queued stays undone.
    void Stop();

    // UI thread: carries out the decision of the last finished check, then asks for a new check
    // with the host's settings and record drive. A check asked for while one runs replaces any
    // that waits, so checks never pile up.
    void CheckRecordDisk();
    // UI thread: carries out the decision of the last finished check, if any: the error box for
    // a drive that cannot be read; a switch of the record drive with the recordings restarted on
    // it; recording stopped with the no-record-disk flag set; the flag cleared when a drive has
    // room. A decision about a drive that is no longer the record drive is dropped.
    void ApplyCheckResult();

    // Blocks until no check waits or runs and the delete queue is done (tests, and whoever must
    // see the disks settled).
    void WaitForIdle();

private:
    class WorkerThread;

    struct CheckRequest {
        SoftConfig settings;
        wchar_t drive = 0;
    };
    struct CheckResult {
        enum Action { kNothing, kDriveHasRoom, kSwitchDrive, kStopRecording };
        Action action = kNothing;
        wchar_t checkedDrive = 0;
        wchar_t newDrive = 0;
        wchar_t unreadableDrive = 0;  // the record drive's free space could not be read
    };

    // Sort thread.
    void SortLoop();
    CheckResult RunCheck(const CheckRequest& request);
    void ScanRetention(const CheckRequest& request, int today);
    void FindOldestRecordFolders(const CheckRequest& request, int today);
    // Delete thread.
    void DeleteLoop();
    void RunDeletePass();
    void QueueEmptyOldestFolders(const char* logFormat);
    void Delete(const record_disk::DeleteEntry& entry, uint64_t& deletedBytes);

    bool Queue(record_disk::DeleteEntry entry);
    int Today() const;
    int64_t FileLengthMs() const { return fileLengthMs_.load(); }
    void AddWork(int delta);

    RecordDiskHost& host_;
    FreeSpaceProvider& freeSpace_;
    px::Clock& clock_;

    HANDLE sortEvent_ = 0;    // auto-reset: a check is asked for
    HANDLE deleteEvent_ = 0;  // auto-reset: something was queued
    std::atomic<bool> stopping_{false};
    std::unique_ptr<WorkerThread> sortThread_;
    std::unique_ptr<WorkerThread> deleteThread_;

    std::mutex requestMutex_;
    std::optional<CheckRequest> request_;
    bool checkRunning_ = false;
    std::mutex resultMutex_;
    std::optional<CheckResult> result_;

    std::optional<uint64_t> lastRetentionScan_;  // sort thread only
    std::atomic<int64_t> fileLengthMs_;

    CRITICAL_SECTION listLock_;
    std::vector<std::wstring> oldestDays_;  // folders whose files were queued by the last sort
    std::unique_ptr<record_disk::DeleteQueue> queue_;

    std::mutex workMutex_;
    std::condition_variable workChanged_;
    int work_ = 0;  // checks waiting or running, entries queued, passes running
};
