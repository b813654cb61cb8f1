/*
 * Works out which day folders and record files a disk clean-up may delete, and keeps the queue in
 * which deletions wait. Entries are found with Windows-style listings, then looked up again by
 * native path with lstat, because the guard needs the device, inode and modification time. A
 * RecordingGuard is built first and passed to CollectRecordFiles and HoldsDeletable, so both judge
 * files by the same moment and the same recordings. The queue knows nothing of the guard. A taken
 * path stays reserved until Finish, and no code here removes anything from the disk.
 */
#include "record_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cwctype>

#include "fileapi.h"
#include "volumes.h"
#include "write_lock.h"

namespace record_disk {

namespace {

struct FolderEntry {
    std::wstring name;
    DWORD attributes = 0;

    bool IsLink() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
    // A link to a directory is not a folder here, so callers never descend through it into another
    // place.
    bool IsFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !IsLink(); }
};

// The entries a FindFirstFile pattern finds, without "." and ".."; nothing when the folder
// cannot be read.
std::vector<FolderEntry> ListFolder(const std::wstring& pattern) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return entries;
    // FindFirstFile has already filled in the first entry, so the body runs before the first
    // FindNextFile.
    do {
        const std::wstring name(data.cFileName);
        if (name != L"." && name != L"..") entries.push_back(FolderEntry{name, data.dwFileAttributes});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return entries;
}

// lstat of the file at a Windows path, and its native path.
bool StatOf(const std::wstring& path, struct stat& info, std::string& native) {
    native = px::NativePath(path);
    return !native.empty() && ::lstat(native.c_str(), &info) == 0;
}

// Whole milliseconds, the rest cut off: 12 s and 345,678,900 ns give 12,345.
int64_t ModifiedMs(const struct stat& info) {
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

bool AllDigits(std::wstring_view text) {
    // Empty text passes too, so callers check the length beforehand.
    return std::all_of(text.begin(), text.end(), [](wchar_t ch) { return ch >= L'0' && ch <= L'9'; });
}

// Expects digits only, few enough for an int. "2026" grows as 2, 20, 202, 2026.
int NumberOf(std::wstring_view digits) {
    int value = 0;
    for (wchar_t ch : digits) value = value * 10 + (ch - L'0');
    return value;
}

// Holds the critical section for the life of a scope, so early returns release it as well.
class Locked {
public:
    explicit Locked(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
    ~Locked() { LeaveCriticalSection(&lock_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CRITICAL_SECTION& lock_;
};

}  // namespace

std::optional<DayNumber> ParseDayFolderName(std::wstring_view name) {
    // The length test comes first because the indexing and the cuts below rely on ten characters.
    if (name.size() != 10 || name[4] != L'-' || name[7] != L'-') return std::nullopt;
    const std::wstring_view year = name.substr(0, 4), month = name.substr(5, 2), day = name.substr(8, 2);
    if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day)) return std::nullopt;
    if (!record_names::IsCalendarDate(NumberOf(year), NumberOf(month), NumberOf(day))) return std::nullopt;
    // "2026-01-05" becomes 20260105, so comparing two numbers compares the dates.
    return NumberOf(year) * 10000 + NumberOf(month) * 100 + NumberOf(day);
}

std::optional<DayNumber> DayOfFolderPath(std::wstring_view path) {
    const size_t separator = path.find_last_of(L"\\/");
    // A path ending in a separator has an empty last component and therefore names no day.
    return ParseDayFolderName(separator == std::wstring_view::npos ? path : path.substr(separator + 1));
}

std::vector<wchar_t> RecordDrives(const CString& recordDisks) {
    std::vector<wchar_t> drives;
    for (int i = 0; i < recordDisks.GetLength(); ++i) {
        const wchar_t letter = recordDisks[i];
        // iswalpha may accept letters beyond ASCII in some locales, and those cannot be drive
        // letters.
        if (!std::iswalpha(letter) || letter > 0x7F) continue;
        // Case is ignored and the first spelling wins: "d,D,E" gives d and E.
        const bool seen = std::any_of(drives.begin(), drives.end(), [&](wchar_t other) {
            return std::towupper(other) == std::towupper(letter);
        });
        if (!seen) drives.push_back(letter);
    }
    return drives;
}

std::vector<DayFolder> FindDayFolders(wchar_t drive) {
    std::vector<DayFolder> folders;
    for (const wchar_t* type : kRecordTypeFolders) {
        const std::wstring typeFolder = std::wstring{drive} + L":\\Record\\" + type;
        for (const FolderEntry& entry : ListFolder(typeFolder + L"\\*.*")) {
            if (!entry.IsFolder()) continue;
            if (const auto day = ParseDayFolderName(entry.name))
                folders.push_back(DayFolder{*day, typeFolder + L"\\" + entry.name});
        }
    }
    return folders;
}

BOOL IsDirectoryEmpty(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &data);
    // A folder that is not a drive's root lists "." and ".." at least: no listing, no folder.
    if (find == INVALID_HANDLE_VALUE) return FALSE;
    // The loop ends at the first real entry, so a full folder is not read to its end.
    BOOL empty = TRUE;
    do {
        const std::wstring_view name(data.cFileName);
        if (name != L"." && name != L"..") empty = FALSE;
    } while (empty && FindNextFileW(find, &data));
    FindClose(find);
    return empty;
}

// With now at 1,000,000 ms and a file length of 600,000 ms the limit is 400,000: a file changed at
// 400,001 stays, while one changed at exactly 400,000 is not held by its age.
RecordingGuard::RecordingGuard(const std::vector<CString>& recordingFiles, int64_t nowWallMs,
                               int64_t fileLengthMs)
    : keepAfterMs_(nowWallMs - fileLengthMs) {
    for (const CString& path : recordingFiles) {
        const std::string native = px::NativePath(static_cast<LPCWSTR>(path));
        struct stat info {};
        // Unlike the lstat used elsewhere, stat follows links, so a recording opened through a
        // link is known by its real file. A path that cannot be read adds nothing to the set.
        if (!native.empty() && ::stat(native.c_str(), &info) == 0)
            recording_.emplace(info.st_dev, info.st_ino);
    }
}

bool RecordingGuard::Keeps(const struct stat& file, int folder, const char* name) const {
    // The write lock is asked about last, when neither the recording set nor the age has already
    // kept the file.
    return recording_.count({file.st_dev, file.st_ino}) != 0 || ModifiedMs(file) > keepAfterMs_ ||
           px::IsBeingWritten(folder, name);
}

bool RecordingGuard::KeepsFileAt(const std::wstring& path) const {
    struct stat info {};
    std::string native;
    // False also covers a path that is missing, is a link or is not a regular file.
    return StatOf(path, info, native) && S_ISREG(info.st_mode) && Keeps(info, AT_FDCWD, native.c_str());
}

std::vector<RecordFile> CollectRecordFiles(const std::wstring& folder, const RecordingGuard& guard) {
    std::vector<RecordFile> files;
    for (const wchar_t* pattern : {L"\\*.h265", L"\\*.avi"}) {
        for (const FolderEntry& entry : ListFolder(folder + pattern)) {
            if (entry.IsFolder() || entry.IsLink()) continue;
            RecordFile file;
            file.path = folder + L"\\" + entry.name;
            struct stat info {};
            std::string native;
            // A file that vanished since the listing fails the lstat and is passed over.
            if (!StatOf(file.path, info, native) || !S_ISREG(info.st_mode) ||
                guard.Keeps(info, AT_FDCWD, native.c_str()))
                continue;
            file.size = static_cast<uint64_t>(info.st_size);
            const auto time = ParseRecordTime(entry.name);
            // The fallback converts the modification time to the same kind of key, so both sorts
            // of files can be ordered together.
            file.time = time ? *time : record_names::LocalTimeKey(ModifiedMs(info));
            files.push_back(std::move(file));
        }
    }
    return files;
}

void SortOldestFirst(std::vector<RecordFile>& files) {
    std::stable_sort(files.begin(), files.end(),
                     [](const RecordFile& a, const RecordFile& b) { return a.time < b.time; });
    // The stable sort leaves equal times in collected order, and each run then moves its first
    // file to its end. Files a, b, c, d with times 5, 3, 5, 3 sort to b, d, a, c and end as d, b,
    // c, a. A run of one stays as it is.
    for (auto run = files.begin(); run != files.end();) {
        const auto end =
            std::find_if(run, files.end(), [&](const RecordFile& f) { return f.time != run->time; });
        std::rotate(run, run + 1, end);
        run = end;
    }
}

bool HoldsDeletable(const std::wstring& folder, const RecordingGuard& guard) {
    const std::vector<FolderEntry> entries = ListFolder(folder + L"\\*.*");
    if (entries.empty()) return true;
    return std::any_of(entries.begin(), entries.end(), [&](const FolderEntry& entry) {
        // A subfolder or link counts at once, without a look at what is inside it.
        if (entry.IsFolder() || entry.IsLink()) return true;
        struct stat info {};
        std::string native;
        // An entry whose status cannot be read does not count as deletable.
        return StatOf(folder + L"\\" + entry.name, info, native) &&
               (!S_ISREG(info.st_mode) || !guard.Keeps(info, AT_FDCWD, native.c_str()));
    });
}

bool DeleteQueue::Push(DeleteEntry entry) {
    Locked locked(lock_);
    // The set copies the path before the entry is moved away below. Paths are compared exactly, so
    // another spelling or letter case counts as a different path.
    if (!known_.insert(entry.path).second) return false;
    entries_.push_back(std::move(entry));
    return true;
}

std::optional<DeleteEntry> DeleteQueue::Front() const {
    Locked locked(lock_);
    if (entries_.empty()) return std::nullopt;
    // Returns a copy, since a reference would outlive the lock.
    return entries_.front();
}

std::optional<DeleteEntry> DeleteQueue::Take() {
    Locked locked(lock_);
    if (entries_.empty()) return std::nullopt;
    // known_ is deliberately left alone: Push refuses this path until the caller reports it with
    // Finish, whether or not the removal worked.
    DeleteEntry entry = std::move(entries_.front());
    entries_.pop_front();
    return entry;
}

void DeleteQueue::Finish(const std::wstring& path) {
    Locked locked(lock_);
    known_.erase(path);
}

size_t DeleteQueue::DropFiles() {
    Locked locked(lock_);
    const size_t before = entries_.size();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->folder) {
            ++it;
            continue;
        }
        // The path is forgotten before its entry is destroyed, and can be pushed again at once. An
        // entry already taken is no longer in entries_, so it stays reserved.
        known_.erase(it->path);
        it = entries_.erase(it);
    }
    return before - entries_.size();
}

bool DeleteQueue::Empty() const {
    Locked locked(lock_);
    // The answer can be outdated as soon as the lock is released, so Take still has to be checked.
    return entries_.empty();
}

}  // namespace record_disk
