/*
 * Keeps room on the recording disks with two threads. CheckRecordDisk leaves a request for the
 * sort thread, which measures free space, looks for another drive and, if needed, queues old
 * recordings; the delete thread then removes them. A check's result is stored and only applied at
 * the next CheckRecordDisk call, so host actions such as switching drives happen on the caller's
 * thread. A counter of open work covers checks, queued entries and running passes, and WaitForIdle
 * waits for it to reach zero.
 */
#include "core/record_disk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <map>
#include <utility>

#include "common/helpers.h"
#include "common/language.h"
#include "fileapi.h"
#include "jthread.h"
#include "log.h"
#include "record_folders.h"

using record_disk::DeleteEntry;
using record_disk::RecordingGuard;

namespace {

constexpr uint64_t kMB = uint64_t{1} << 20;
constexpr uint64_t kGB = uint64_t{1} << 30;
constexpr uint64_t kRetentionScanIntervalMs = 60000;
// By day with only today's recordings left, today's files go by time of day, this much a pass.
constexpr uint64_t kTodayVolumeLimitGB = 20;
constexpr UINT kIdsDriveLost = 343;

// A negative setting counts as 0 instead of turning into a huge unsigned number.
uint64_t GigabytesToBytes(int gigabytes) { return static_cast<uint64_t>(std::max(gigabytes, 0)) * kGB; }

// Used for log lines that print an int, so larger values stop at INT32_MAX.
int Megabytes(uint64_t bytes) { return static_cast<int>(std::min<uint64_t>(bytes / kMB, INT32_MAX)); }

char Letter(wchar_t drive) { return static_cast<char>(drive); }

}  // namespace

// Gives the space open to the calling user, which a quota can make smaller than the free space of
// the disk. On failure bytes keeps its old value and error is set.
BOOL SystemFreeSpace::GetFreeBytes(wchar_t drive, uint64_t& bytes, DWORD& error) {
    const wchar_t root[] = {drive, L':', L'\\', 0};
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(root, &available, nullptr, nullptr)) {
        error = GetLastError();
        return FALSE;
    }
    bytes = available.QuadPart;
    return TRUE;
}

namespace {

// Null stands for the real disks, see CurrentFreeSpace.
std::atomic<FreeSpaceProvider*> g_freeSpace{nullptr};

}  // namespace

FreeSpaceProvider& CurrentFreeSpace() {
    static SystemFreeSpace system;
    FreeSpaceProvider* installed = g_freeSpace.load();
    return installed ? *installed : system;
}

// Puts another provider in place for the life of this object and remembers the one before it.
// Nested objects must end in reverse order, and the provider must outlive its use.
ScopedFreeSpace::ScopedFreeSpace(FreeSpaceProvider& provider) : previous_(g_freeSpace.exchange(&provider)) {}

ScopedFreeSpace::~ScopedFreeSpace() { g_freeSpace.store(previous_); }

// The sort thread and the delete thread: a loop of the owner's that returns once it is stopping.
class RecordDiskCleanup::WorkerThread final : public JThread {
public:
    WorkerThread(RecordDiskCleanup& owner, void (RecordDiskCleanup::*loop)()) : owner_(owner), loop_(loop) {}
    // Waits for the loop to return, because the thread uses owner_ and loop_ until then.
    ~WorkerThread() override { Wait(); }

private:
    void* Thread() override {
        // JThread's Start waits for this call, so it must come before the loop.
        ThreadStarted();
        (owner_.*loop_)();
        return nullptr;
    }
    RecordDiskCleanup& owner_;
    void (RecordDiskCleanup::*loop_)();
};

// Until the first check brings the real settings, the file length comes from the default recording
// duration. The threads are not started here.
RecordDiskCleanup::RecordDiskCleanup(RecordDiskHost& host, FreeSpaceProvider& freeSpace, px::Clock& clock)
    : host_(host),
      freeSpace_(freeSpace),
      clock_(clock),
      fileLengthMs_(int64_t{SoftConfig{}.recordDuration} * 60000),
      queue_(std::make_unique<record_disk::DeleteQueue>()) {
    InitializeCriticalSection(&listLock_);
    // Both events reset themselves after waking one wait, and several signals before that wait
    // merge into one. What is to be done is therefore kept in request_ and queue_, not in the
    // events.
    sortEvent_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    deleteEvent_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

RecordDiskCleanup::~RecordDiskCleanup() {
    // The threads must have ended before the events and the lock they use are destroyed.
    Stop();
    CloseHandle(sortEvent_);
    CloseHandle(deleteEvent_);
    DeleteCriticalSection(&listLock_);
}

// Refuses a second start and a start without both events. If only one thread comes up, Stop ends
// it again, so there are either two threads or none.
BOOL RecordDiskCleanup::Start() {
    if (sortThread_ || !sortEvent_ || !deleteEvent_) return FALSE;
    sortThread_ = std::make_unique<WorkerThread>(*this, &RecordDiskCleanup::SortLoop);
    deleteThread_ = std::make_unique<WorkerThread>(*this, &RecordDiskCleanup::DeleteLoop);
    if (sortThread_->Start() == 0 && deleteThread_->Start() == 0) return TRUE;
    Stop();
    return FALSE;
}

void RecordDiskCleanup::RequestStop() {
    // The flag is set before the events. The other way round a loop could wake, find it still
    // false and go back to waiting for good.
    stopping_ = true;
    if (deleteEvent_) SetEvent(deleteEvent_);
    if (sortEvent_) SetEvent(sortEvent_);
}

// Can be called again: threads already gone are passed over. It blocks until both loops have
// returned.
void RecordDiskCleanup::Stop() {
    RequestStop();
    if (deleteThread_) {
        deleteThread_->Wait();
        Log("DelFileThread exit");
    }
    if (sortThread_) sortThread_->Wait();
    deleteThread_.reset();
    sortThread_.reset();
}

void RecordDiskCleanup::CheckRecordDisk() {
    // The last result is applied first, so a drive switched by it is already the one this new
    // request asks about.
    ApplyCheckResult();
    CheckRequest request{host_.RecordSettings(), host_.RecordDrive()};
    // At least one minute is assumed; a duration of 5 gives 300000 ms. The guards use this length
    // when they decide which files must stay.
    fileLengthMs_ = int64_t{std::max(request.settings.recordDuration, 1)} * 60000;
    bool busy = false;
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        busy = checkRunning_ || request_.has_value();
        // A newer request replaces one still waiting, and the two count as one piece of work,
        // because the sort thread will finish only one.
        if (!request_) AddWork(+1);
        request_ = std::move(request);
    }
    if (busy) Log("SortFileInForemosting");
    SetEvent(sortEvent_);
}

void RecordDiskCleanup::ApplyCheckResult() {
    std::optional<CheckResult> result;
    {
        // The lock covers only the exchange. The host is called after it is released, so the sort
        // thread is not held up by an open error box.
        std::lock_guard<std::mutex> lock(resultMutex_);
        result.swap(result_);
    }
    if (!result) return;
    if (result->unreadableDrive) {
        CString text;
        text.Format(LoadLangString(kIdsDriveLost), result->unreadableDrive);
        host_.ShowErrorBox(text);
    }
    const wchar_t current = host_.RecordDrive();
    // The recording drive may have changed since the check. A result for another drive is dropped,
    // though its error box has been shown.
    if (current != result->checkedDrive) return;
    switch (result->action) {
        case CheckResult::kDriveHasRoom: host_.SetNoRecordDisk(FALSE); break;
        case CheckResult::kSwitchDrive:
            // The drive is set before the recordings restart, so that they start with the new one
            // in place.
            host_.SetRecordDrive(result->newDrive);
            host_.RestartAllRecordings();
            host_.SetNoRecordDisk(FALSE);
            Log("Change record disk from %c to %c", Letter(current), Letter(result->newDrive));
            break;
        case CheckResult::kStopRecording:
            host_.StopAllRecording();
            host_.SetNoRecordDisk(TRUE);
            break;
        case CheckResult::kNothing: break;
    }
}

// Returns when no check is open, no entry is queued and no delete pass is running.
void RecordDiskCleanup::WaitForIdle() {
    std::unique_lock<std::mutex> lock(workMutex_);
    workChanged_.wait(lock, [this] { return work_ == 0; });
}

void RecordDiskCleanup::AddWork(int delta) {
    std::lock_guard<std::mutex> lock(workMutex_);
    work_ += delta;
    if (work_ == 0) workChanged_.notify_all();
}

// The day comes from the clock passed in and from local time, the same source the other day
// comparisons use.
int RecordDiskCleanup::Today() const {
    return record_names::DayOfTime(record_names::LocalTimeKey(clock_.WallTime()));
}

// The entry is counted before it is pushed. The delete thread could otherwise finish it first and
// take its count off too early, and WaitForIdle would see zero with work still open. A refused
// entry is taken off again.
bool RecordDiskCleanup::Queue(DeleteEntry entry) {
    AddWork(+1);
    if (queue_->Push(std::move(entry))) return true;
    AddWork(-1);
    return false;
}

// ---- The sort thread: checks, the retention scan, the oldest day and its files ----

void RecordDiskCleanup::SortLoop() {
    while (true) {
        WaitForSingleObject(sortEvent_, INFINITE);
        // Tested right after waking, since RequestStop uses the same event.
        if (stopping_) return;
        std::optional<CheckRequest> request;
        {
            std::lock_guard<std::mutex> lock(requestMutex_);
            // The exchange empties request_, so a new request can be left while this one runs;
            // checkRunning_ tells the caller about it.
            request.swap(request_);
            checkRunning_ = request.has_value();
        }
        // Two signals can belong to one request, so a wake-up may find nothing to do.
        if (!request) continue;
        const CheckResult result = RunCheck(*request);
        {
            std::lock_guard<std::mutex> lock(resultMutex_);
            result_ = result;
        }
        {
            std::lock_guard<std::mutex> lock(requestMutex_);
            checkRunning_ = false;
        }
        host_.DiskCheckDone();
        // Comes last, so that WaitForIdle returns only after the result is stored and the host has
        // been told.
        AddWork(-1);
    }
}

// Recordings past their retention are queued first, whatever the free space. Then the steps go
// from mild to severe: stay on the drive, switch to another, and only then stop recording or
// delete.
RecordDiskCleanup::CheckResult RecordDiskCleanup::RunCheck(const CheckRequest& request) {
    const SoftConfig& settings = request.settings;
    const int today = Today();
    ScanRetention(request, today);

    CheckResult result;
    result.checkedDrive = request.drive;
    uint64_t bytes = 0;
    DWORD error = 0;
    if (!freeSpace_.GetFreeBytes(request.drive, bytes, error)) {
        Log("Get disk space failed! error:%d ", static_cast<int>(error));
        result.unreadableDrive = request.drive;
    } else if (bytes / kMB >= static_cast<uint64_t>(std::max(settings.reservedSpaceGB, 0)) * 1024) {
        // Exactly the reserve is enough for the current drive: with 10 GB reserved, 10240 MB will
        // do.
        result.action = CheckResult::kDriveHasRoom;
        return result;
    } else {
        Log("Disk %c Free space is = %d", Letter(request.drive), Megabytes(bytes));
    }

    // Another record disk with more than the reserve in whole gigabytes. One that cannot be read
    // is passed over: a lost disk early in the list must not keep recording off the others.
    for (wchar_t drive : record_disk::RecordDrives(settings.recordDisks)) {
        if (!freeSpace_.GetFreeBytes(drive, bytes, error)) {
            Log("Get disk space failed! drive:%c error:%d ", Letter(drive), static_cast<int>(error));
            continue;
        }
        // A new drive needs more than the current one: with 10 GB reserved it must have at least
        // 11 whole gigabytes. That keeps recording from moving to a drive that is about to fall
        // below the reserve.
        if (bytes / kGB > static_cast<uint64_t>(std::max(settings.reservedSpaceGB, 0))) {
            result.action = CheckResult::kSwitchDrive;
            result.newDrive = drive;
            return result;
        }
    }

    if (settings.diskFullAction == kDiskFullStopRecording)
        result.action = CheckResult::kStopRecording;
    else if (settings.diskFullAction == kDiskFullDeleteOldest)
        FindOldestRecordFolders(request, today);
    return result;
}

// Queues the day folders that are older than the retention on all record disks. A retention below
// 1 turns this off.
void RecordDiskCleanup::ScanRetention(const CheckRequest& request, int today) {
    const int retention = request.settings.recordRetentionDays;
    if (retention < 1) return;
    const uint64_t now = clock_.Now();
    // Walking the disks is slow, so at least a minute passes between scans, however often a check
    // is asked for. The first check always scans.
    if (lastRetentionScan_ && now - *lastRetentionScan_ <= kRetentionScanIntervalMs) return;
    bool queued = false;
    for (wchar_t drive : record_disk::RecordDrives(request.settings.recordDisks)) {
        for (const record_disk::DayFolder& folder : record_disk::FindDayFolders(drive)) {
            if (stopping_) return;
            // With a retention of 7, a folder from 7 days ago stays and one from 8 days ago goes.
            // Queue stands before the || below, because in second place it would be skipped once
            // one folder was queued.
            if (record_disk::DaysBetween(folder.day, today) > retention)
                queued = Queue(DeleteEntry{folder.path, true, 0, 0}) || queued;
        }
    }
    if (queued) SetEvent(deleteEvent_);
    // Set only after a full scan; one cut short by stopping does not count.
    lastRetentionScan_ = now;
}

// Queues the recordings of one day and leaves the days after it for later checks. Modes other than
// by day and by file queue nothing.
void RecordDiskCleanup::FindOldestRecordFolders(const CheckRequest& request, int today) {
    const SoftConfig& settings = request.settings;
    if (settings.deleteMode != kDeleteByDay && settings.deleteMode != kDeleteByFile) return;
    // The map sorts by day, so the loop below starts with the oldest, and folders of the same day
    // on different drives come together.
    std::map<int, std::vector<std::wstring>> days;
    for (wchar_t drive : record_disk::RecordDrives(settings.recordDisks))
        for (record_disk::DayFolder& folder : record_disk::FindDayFolders(drive))
            days[folder.day].push_back(std::move(folder.path));

    // The oldest day with something to delete; a day that holds only what must stay (a file
    // still being recorded, other people's files) does not hold up the days after it.
    for (const auto& [day, folders] : days) {
        // Folders dated after today, for instance after the clock was set back, are left alone.
        if (day > today || stopping_) return;
        // Built anew for each day, because recordings can start or end while the folders are being
        // searched.
        const RecordingGuard guard(host_.RecordingFiles(), clock_.WallTime(), FileLengthMs());
        if (settings.deleteMode == kDeleteByDay && day < today) {
            bool found = false;
            for (const std::wstring& folder : folders) {
                if (!record_disk::HoldsDeletable(folder, guard)) continue;
                found = true;
                Queue(DeleteEntry{folder, true, 0, 0});
            }
            // Nothing in this day may be deleted, so the next day gets its turn.
            if (!found) continue;
            SetEvent(deleteEvent_);
            return;
        }

        // By file: every file of the day, earliest recording first.
        std::vector<record_disk::RecordFile> files;
        std::vector<std::wstring> withFiles;
        bool queuedFolder = false;
        for (const std::wstring& folder : folders) {
            if (stopping_) return;
            std::vector<record_disk::RecordFile> found = record_disk::CollectRecordFiles(folder, guard);
            if (found.empty()) {
                // An empty folder of a past day goes as a whole. One that still holds files, all
                // of which must stay, is kept.
                if (day < today && record_disk::IsDirectoryEmpty(folder))
                    queuedFolder = Queue(DeleteEntry{folder, true, 0, 0}) || queuedFolder;
                continue;
            }
            withFiles.push_back(folder);
            std::move(found.begin(), found.end(), std::back_inserter(files));
        }
        if (files.empty()) {
            if (queuedFolder) SetEvent(deleteEvent_);
            continue;
        }
        // Sorted across all folders of the day, so the order follows the recordings and not the
        // drives.
        record_disk::SortOldestFirst(files);
        // By day, today's files go by time of day under a fixed limit for this pass only; the
        // operator's own limit stays as it is.
        const uint64_t limit = settings.deleteMode == kDeleteByDay
                                   ? kTodayVolumeLimitGB * kGB
                                   : GigabytesToBytes(settings.deleteVolumeLimitGB);
        // The delete thread goes through oldestDays_ under the same lock. The list is replaced
        // before the files are queued, so that the folders are known when their last files go.
        EnterCriticalSection(&listLock_);
        oldestDays_ = std::move(withFiles);
        LeaveCriticalSection(&listLock_);
        // Each file carries its size and the limit with it, so the delete thread does not need the
        // settings.
        for (record_disk::RecordFile& file : files)
            Queue(DeleteEntry{std::move(file.path), false, file.size, limit});
        SetEvent(deleteEvent_);
        return;
    }
}

// ---- The delete thread ----

void RecordDiskCleanup::DeleteLoop() {
    while (true) {
        WaitForSingleObject(deleteEvent_, INFINITE);
        // Entries still in the queue are left behind when the threads stop.
        if (stopping_) return;
        RunDeletePass();
    }
}

// Takes entries until the queue stays empty, the file limit is reached or a stop is asked for. The
// pass counts as work itself, so the counter cannot touch zero between the last file and the
// folders queued after it.
void RecordDiskCleanup::RunDeletePass() {
    AddWork(+1);
    uint64_t passBytes = 0;     // the files this pass has taken on, for the volume limit
    uint64_t deletedBytes = 0;  // the files it deleted
    while (!stopping_) {
        const std::optional<DeleteEntry> front = queue_->Front();
        if (!front) {
            // Deleted files may have left empty folders. These are queued now and handled by the
            // same loop, which ends once nothing new was added.
            QueueEmptyOldestFolders("emptyDirectory %S check push when not beyound the limit");
            if (queue_->Empty()) break;
            continue;
        }
        // A file that would reach the limit is not deleted. With 20 GB and files of 6 GB, three go
        // (18 GB) and the fourth would make 24. A limit of 0 lets no file go. Folders are not held
        // back by it.
        if (!front->folder && passBytes + front->size >= front->limitBytes) {
            Log("delete file volume limit : %d M\t the next early file %S volume:%d M\t delete will beyond "
                "the "
                "limit,delete fail",
                Megabytes(front->limitBytes), front->path.c_str(), Megabytes(front->size));
            // The waiting files are dropped and their count is taken off in one step, or
            // WaitForIdle would wait for them forever. The loop goes on for the folders.
            AddWork(-static_cast<int>(queue_->DropFiles()));
            QueueEmptyOldestFolders("emptyDirectory %S check push when beyound the limit");
            continue;
        }
        const std::optional<DeleteEntry> entry = queue_->Take();
        // Counted before the attempt, so a file that is skipped or cannot be deleted still uses up
        // part of the limit.
        if (!entry->folder) passBytes += entry->size;
        Delete(*entry, deletedBytes);
        queue_->Finish(entry->path);
        AddWork(-1);
    }
    if (deletedBytes) Log("Total volume of the delete file  %d M", Megabytes(deletedBytes));
    AddWork(-1);
}

void RecordDiskCleanup::Delete(const DeleteEntry& entry, uint64_t& deletedBytes) {
    // The guard is built again here, because a recording may have started since the entry was
    // queued.
    const RecordingGuard guard(host_.RecordingFiles(), clock_.WallTime(), FileLengthMs());
    if (entry.folder) {
        TreeDeleteGuard treeGuard;
        // A large tree can take long, so the deletion asks for a stop along the way and not only
        // between entries.
        treeGuard.stopRequested = [this] { return stopping_.load(); };
        // The guard is asked about each file in the tree, so a recording in progress can stay
        // while the rest of its folder goes.
        treeGuard.keepFile = [&guard](int folder, const char* name, const struct stat& file) {
            return guard.Keeps(file, folder, name);
        };
        if (DeleteDirectoryTree(entry.path.c_str(), treeGuard))
            Log("delete directory %S successful", entry.path.c_str());
        else
            Log("delete directory %S failed %d", entry.path.c_str(), errno);
        return;
    }
    if (guard.KeepsFileAt(entry.path)) {
        Log("delete file %S skipped: being recorded or just written", entry.path.c_str());
        return;
    }
    if (DeleteFileW(entry.path.c_str())) {
        // Only files really deleted are added, so the total in the log can be lower than the
        // volume counted for the limit.
        deletedBytes += entry.size;
        Log("delete file %S   ", entry.path.c_str());
    } else {
        Log("delete file %S failed %d", entry.path.c_str(), static_cast<int>(GetLastError()));
    }
}

// Queues the folders of oldestDays_ that have become empty. Those that still hold files stay in
// the list for a later call.
void RecordDiskCleanup::QueueEmptyOldestFolders(const char* logFormat) {
    const int today = Today();
    EnterCriticalSection(&listLock_);
    for (auto it = oldestDays_.begin(); it != oldestDays_.end();) {
        // A folder of today may be needed again at once by the next recording file.
        const auto day = record_disk::DayOfFolderPath(*it);
        if (!day || *day >= today || !record_disk::IsDirectoryEmpty(*it)) {
            ++it;
            continue;
        }
        if (Queue(DeleteEntry{*it, true, 0, 0})) Log(logFormat, it->c_str());
        // Removed from the list even if the queue refused it. Otherwise RunDeletePass could be
        // handed the same folder again and again and its loop would not end.
        it = oldestDays_.erase(it);
    }
    LeaveCriticalSection(&listLock_);
}
