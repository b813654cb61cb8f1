// The record folders as the disk clean-up reads them: "X:\Record\<type>\<YYYY-MM-DD>\" holding
// "<name>(<uid>)_<YYYY_MM_DD_HH_MM_SS>.h265" files (and AVI clips named after them), the rules
// that keep a file (being recorded, or changed too recently), and the queue of what the delete
// thread is to remove.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/record_names.h"
#include "cstring.h"
#include "winclock.h"
#include "winsync.h"
#include "wintypes.h"

namespace record_disk {

// The record-type folders below "X:\Record", in the order they are scanned.
inline constexpr const wchar_t* kRecordTypeFolders[] = {L"Auto",   L"Motion", L"Io",
                                                        L"Manual", L"Normal", L"Alarm"};

using record_names::DayNumber;
using record_names::DaysBetween;
using record_names::ParseRecordTime;
using record_names::TimeKey;

// A folder name "YYYY-MM-DD" (four, two and two digits) that names a real calendar day; nothing
// for any other name ("2026-1-5", "2026-02-30", "backup").
std::optional<DayNumber> ParseDayFolderName(std::wstring_view name);
// The day named by the last component of a folder path, when it names one.
std::optional<DayNumber> DayOfFolderPath(std::wstring_view path);

// The record disks of the settings: the drive letters in list order, blanks and repeats left out.
std::vector<wchar_t> RecordDrives(const CString& recordDisks);

struct DayFolder {
    DayNumber day = 0;
    std::wstring path;  // "X:\Record\<type>\<YYYY-MM-DD>"
};
// The date-named folders of every record type on the drive, types in scan order. Links and
// folders whose names are no dates are left out; a drive or type folder that cannot be read
// gives nothing.
std::vector<DayFolder> FindDayFolders(wchar_t drive);

// TRUE when the folder is there and holds nothing.
BOOL IsDirectoryEmpty(const std::wstring& folder);

// Files that must stay: the ones recordings are writing now, those any process holds the write
// lock of (write_lock.h: a recording of another program), and any modified within one file
// length of now (a recording whose owner did not say so, a file just closed). The recordings'
// files are known by device and inode, so the spelling of a path does not matter.
class RecordingGuard {
public:
    RecordingGuard(const std::vector<CString>& recordingFiles, int64_t nowWallMs, int64_t fileLengthMs);
    // The file with that status, found as `name` in the open folder `folder` (a native path with
    // AT_FDCWD).
    bool Keeps(const struct stat& file, int folder, const char* name) const;
    // The regular file at a Windows path is one the guard keeps.
    bool KeepsFileAt(const std::wstring& path) const;

private:
    std::set<std::pair<dev_t, ino_t>> recording_;
    int64_t keepAfterMs_;  // files modified after this instant stay
};

// A regular record file of a day folder.
struct RecordFile {
    std::wstring path;
    uint64_t size = 0;
    TimeKey time = 0;  // from its name, else from its modification time
};
// The regular ".h265" and then ".avi" files of the folder that the guard lets go.
std::vector<RecordFile> CollectRecordFiles(const std::wstring& folder, const RecordingGuard& guard);
// Earliest recording first. Among files of one start time, those collected after the first
// come first in the order collected, then the first one.
void SortOldestFirst(std::vector<RecordFile>& files);
// Something in the folder may go: it is empty, or holds an entry other than a file the guard
// keeps.
bool HoldsDeletable(const std::wstring& folder, const RecordingGuard& guard);

struct DeleteEntry {
    std::wstring path;
    bool folder = false;      // a folder goes with everything in it; else one file
    uint64_t size = 0;        // a file's size in bytes
    uint64_t limitBytes = 0;  // a file: the volume its deleting pass may not reach
};

// The first-in first-out queue of what the delete thread removes, under its own lock. A path is
// queued once: pushing it again while it waits or is being removed changes nothing.
class DeleteQueue {
public:
    DeleteQueue() { InitializeCriticalSection(&lock_); }
    ~DeleteQueue() { DeleteCriticalSection(&lock_); }
    DeleteQueue(const DeleteQueue&) = delete;
    DeleteQueue& operator=(const DeleteQueue&) = delete;

    // False when the path is already queued or in hand.
    bool Push(DeleteEntry entry);
    std::optional<DeleteEntry> Front() const;
    // Takes the front entry into hand; its path stays known until Finish.
    std::optional<DeleteEntry> Take();
    void Finish(const std::wstring& path);
    // Removes every waiting file entry (folders stay); returns how many went.
    size_t DropFiles();
    bool Empty() const;

private:
    mutable CRITICAL_SECTION lock_;
    std::deque<DeleteEntry> entries_;
    std::set<std::wstring> known_;  // waiting or in hand
};

}  // namespace record_disk
