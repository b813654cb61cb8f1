/*
 * Turns record files on the drives, or a memory card's list, into pieces counted in seconds from
 * the start of the searched day. SearchAllDrives goes through drives and type indexes and calls
 * SearchLocalRecords, which picks the day folders, filters the file names and leaves the times of
 * each file to PieceOf. Local pieces from the day before may start below 0, whereas CardPieces
 * starts them at 0. The searches keep no state between calls, and a folder or file that can't be
 * read is passed over without an error.
 */
#include "record_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>

#include "codepage.h"
#include "fileapi.h"
#include "volumes.h"
#include "write_lock.h"

namespace {

using record_names::DayNumber;
using record_names::TimeKey;

// With the terminating null this makes 260, the classic Windows path limit.
constexpr size_t kMaxPath = 259;

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

bool ContainsNoCase(std::wstring_view text, std::wstring_view part) {
    // This is what lets a camera without a name match every name.
    if (part.empty()) return true;
    // Written as a sum because text.size() - part.size() would wrap around when the part is the
    // longer one.
    for (size_t i = 0; i + part.size() <= text.size(); ++i)
        if (EqualNoCase(text.substr(i, part.size()), part)) return true;
    return false;
}

bool EndsWithNoCase(std::wstring_view text, std::wstring_view end) {
    return text.size() >= end.size() && EqualNoCase(text.substr(text.size() - end.size()), end);
}

// A number of 1 to 9 digits.
std::optional<int> NumberOf(std::wstring_view digits) {
    // Nine digits give at most 999999999, which fits an int; a tenth could overflow it.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    int value = 0;
    for (wchar_t ch : digits) {
        if (ch < L'0' || ch > L'9') return std::nullopt;
        value = value * 10 + (ch - L'0');
    }
    return value;
}

// A name of the disk as wide text; none for bytes that are not UTF-8 (no Windows path names it).
std::optional<std::wstring> WideName(const char* name) {
    std::wstring wide = px::FromUtf8(name);
    // Bytes that are not UTF-8 don't survive the way there and back, so a difference shows them.
    if (px::ToUtf8(wide) != name) return std::nullopt;
    return wide;
}

int64_t MillisecondsOf(const statx_timestamp& stamp) { return stamp.tv_sec * 1000 + stamp.tv_nsec / 1000000; }

// Seconds from the start of `day` to a local time.
int64_t SecondsFrom(DayNumber day, TimeKey time) {
    // Negative for times before the day: for 20240302, 23:50 on 1 March is -86400 + 85800 = -600.
    // The day count is widened first so that distant dates don't overflow.
    return int64_t{record_names::DaysBetween(day, record_names::DayOfTime(time))} * kSecondsPerDay +
           record_names::SecondOfDay(time);
}

// Owns the descriptor. Once fdopendir succeeds, closedir closes it as well, so close is called
// only when there is no stream. A failed open leaves dir null, which callers test.
struct Folder {
    explicit Folder(int fd) : fd(fd), dir(fd >= 0 ? ::fdopendir(fd) : nullptr) {}
    ~Folder() {
        if (dir)
            ::closedir(dir);
        else if (fd >= 0)
            ::close(fd);
    }
    // A copy would close the same descriptor a second time.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int fd;
    DIR* dir;
};

// The folder at a native path, or in an open folder, never through a link.
std::unique_ptr<Folder> OpenFolder(int parent, const char* path) {
    return std::make_unique<Folder>(::openat(parent, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// One file of a day folder as a piece, when it is one.
std::optional<RecordSegment> PieceOf(const Folder& folder, const char* name, const std::wstring& wideName,
                                     const std::wstring& windowsFolder, int code, int channel, DayNumber day,
                                     int64_t nowWallMs) {
    struct statx info {};
    // A link is described itself rather than its target, so the regular-file test turns it away.
    if (::statx(folder.fd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0 ||
        !S_ISREG(info.stx_mode))
        return std::nullopt;
    std::optional<TimeKey> start = record_names::ParseRecordTime(wideName);
    // Not every file system keeps a birth time; the mask tells whether this one delivered it.
    // Without either time the file is left out.
    if (!start && (info.stx_mask & STATX_BTIME))
        start = record_names::LocalTimeKey(MillisecondsOf(info.stx_btime));
    if (!start) return std::nullopt;
    // A file still being written has no final end yet, so it reaches up to now.
    const int64_t endMs = px::IsBeingWritten(folder.fd, name) ? nowWallMs : MillisecondsOf(info.stx_mtime);
    const TimeKey end = record_names::LocalTimeKey(endMs);
    // Drops files from the previous day's folder that also ended on that day.
    if (end == 0 || record_names::DayOfTime(end) < day) return std::nullopt;
    const int64_t startSecond = SecondsFrom(day, *start);
    const int64_t endSecond = SecondsFrom(day, end);
    // Signed seconds cover three cases at once: a file that ends before it starts, one shorter
    // than two seconds, and one that starts only after the day.
    if (endSecond - startSecond <= 1 || startSecond >= kSecondsPerDay) return std::nullopt;
    RecordSegment piece;
    piece.channel = channel;
    piece.type = code;
    // A file from 23:50 the evening before until 00:20 gets -600 to 1200. The start is kept within
    // one day back, and an end past midnight is cut to 86399.
    piece.start = static_cast<int>(std::max<int64_t>(startSecond, -kSecondsPerDay));
    piece.end = static_cast<int>(std::min<int64_t>(endSecond, kSecondsPerDay - 1));
    piece.path = windowsFolder + L"\\" + wideName;
    return piece;
}

}  // namespace

SearchDay SearchDay::Of(int year, int month, int day) {
    // A date such as 30 February gives the default value, whose valid flag makes the searches
    // return nothing.
    if (!record_names::IsCalendarDate(year, month, day)) return SearchDay{};
    return SearchDay{true, year, month, day};
}

RecordTypeFolder TypeFolderOf(int typeIndex) {
    // Two folders may share a code: "Normal" pieces count as 9 like "Manual" ones, and "Alarm"
    // pieces as 2 like "Motion" ones.
    switch (typeIndex) {
        case 1: return {L"Auto", 1};
        case 2: return {L"Motion", 2};
        case 7: return {L"Io", 7};
        case 9: return {L"Manual", 9};
        case 10: return {L"Normal", 9};
        case 11: return {L"Alarm", 2};
        default: return {};
    }
}

std::optional<DayNumber> ParseDayFolder(std::wstring_view name) {
    const size_t first = name.find(L'-');
    if (first == std::wstring_view::npos) return std::nullopt;
    const size_t second = name.find(L'-', first + 1);
    // Searching from the end means that extra parts are ignored: "2024-03-05" and "2024-03-x-05"
    // both give 20240305.
    const size_t last = name.rfind(L'-');
    if (second == std::wstring_view::npos) return std::nullopt;
    const auto year = NumberOf(name.substr(0, first));
    const auto month = NumberOf(name.substr(first + 1, second - first - 1));
    const auto dayPart = NumberOf(name.substr(last + 1));
    if (!year || !month || !dayPart || !record_names::IsCalendarDate(*year, *month, *dayPart))
        return std::nullopt;
    return *year * 10000 + *month * 100 + *dayPart;
}

// For "Gate(ab12)_2024_03_05_10_00_00.h265" the name is sought in "Gate" and the UID is "ab12".
// Containing the name is enough, so camera "Gate" also passes "Gate 2(...)", and the UID then
// decides.
bool MatchDeviceName(std::wstring_view fileName, std::wstring_view cameraName, std::wstring_view cameraUid) {
    const size_t open = fileName.rfind(L'(');
    if (open == std::wstring_view::npos) return cameraName.empty();
    if (!ContainsNoCase(fileName.substr(0, open), cameraName)) return false;
    const size_t close = fileName.find(L')', open + 1);
    const std::wstring_view uid =
        close == std::wstring_view::npos ? std::wstring_view() : fileName.substr(open + 1, close - open - 1);
    // An empty or unclosed bracket names no UID, so the name alone decides.
    return uid.empty() || EqualNoCase(uid, cameraUid);
}

std::vector<RecordSegment> SearchLocalRecords(const DeviceInfo& camera, int channel, wchar_t drive,
                                              int typeIndex, const SearchDay& day, int64_t nowWallMs) {
    std::vector<RecordSegment> pieces;
    const RecordTypeFolder type = TypeFolderOf(typeIndex);
    if (!type.name || !day.valid) return pieces;
    const std::wstring typeFolder = std::wstring{drive} + L":\\Record\\" + type.name;
    const std::string native = px::NativePath(typeFolder);
    if (native.empty()) return pieces;
    const auto listing = OpenFolder(AT_FDCWD, native.c_str());
    if (!listing->dir) return pieces;
    const DayNumber searched = day.Number();
    // A recording that runs past midnight lies in the folder of the day it began. AddDays respects
    // the calendar: the day before 20240301 is 20240229, where subtracting 1 would give 20240300.
    const DayNumber before = record_names::AddDays(searched, -1);
    // The day folders first, in the order listed; only the two days are opened.
    std::vector<std::pair<std::string, std::wstring>> taken;
    while (const dirent* entry = ::readdir(listing->dir)) {
        const auto name = WideName(entry->d_name);
        if (!name) continue;
        const auto date = ParseDayFolder(*name);
        if (date && (*date == searched || *date == before)) taken.emplace_back(entry->d_name, *name);
    }
    for (const auto& [folderName, wideFolder] : taken) {
        // Opened relative to the type folder's descriptor, so listing must stay open during this
        // loop.
        const auto folder = OpenFolder(listing->fd, folderName.c_str());  // never through a link
        if (!folder->dir) continue;
        const std::wstring windowsFolder = typeFolder + L"\\" + wideFolder;
        while (const dirent* entry = ::readdir(folder->dir)) {
            const auto name = WideName(entry->d_name);
            // The 1 counts the backslash that PieceOf puts between folder and file name.
            if (!name || !EndsWithNoCase(*name, L".h265") ||
                windowsFolder.size() + 1 + name->size() > kMaxPath)
                continue;
            // The camera's host text is what the UID in the file name is compared with.
            if (!MatchDeviceName(*name, camera.name.Str(), camera.host.Str())) continue;
            if (auto piece = PieceOf(*folder, entry->d_name, *name, windowsFolder, type.code, channel,
                                     searched, nowWallMs))
                pieces.push_back(std::move(*piece));
        }
    }
    return pieces;
}

std::vector<RecordSegment> SearchAllDrives(const DeviceInfo& camera, int channel, const SearchDay& day,
                                           int64_t nowWallMs) {
    std::vector<RecordSegment> pieces;
    wchar_t drives[128] = {};
    const DWORD length = ::GetLogicalDriveStringsW(127, drives);
    // The buffer holds strings such as "C:\" one after another, each closed by a null, so the
    // index moves on by 3 + 1. Even 26 drives need only 105 characters.
    for (DWORD i = 0; i < length && drives[i]; i += static_cast<DWORD>(std::wcslen(drives + i)) + 1) {
        const wchar_t letter = drives[i];
        wchar_t root[4] = {letter, L':', L'\\', 0};
        const UINT kind = ::GetDriveTypeW(root);
        // Removable and optical drives are not searched.
        if (kind != DRIVE_FIXED && kind != DRIVE_REMOTE) continue;
        // Indexes without a folder return an empty list before touching the disk.
        for (int typeIndex = 0; typeIndex < kTypeIndexes; ++typeIndex) {
            auto found = SearchLocalRecords(camera, channel, letter, typeIndex, day, nowWallMs);
            pieces.insert(pieces.end(), std::make_move_iterator(found.begin()),
                          std::make_move_iterator(found.end()));
        }
    }
    return pieces;
}

std::vector<RecordSegment> CardPieces(const std::vector<record_queries::CardRecording>& recordings,
                                      const SearchDay& day) {
    std::vector<RecordSegment> pieces;
    if (!day.valid) return pieces;
    const DayNumber searched = day.Number();
    const DayNumber before = record_names::AddDays(searched, -1);
    for (const auto& recording : recordings) {
        RecordSegment piece;
        if (recording.date == searched) {
            piece.start = recording.startSecond;
            piece.end = recording.startSecond + recording.seconds;
        } else if (recording.date == before) {
            piece.start = 0;
            // A recording that began at 85800 (23:50) the day before and lasted 1200 seconds ends
            // at 85800 - 86400 + 1200 = 600.
            piece.end = recording.startSecond - kSecondsPerDay + recording.seconds;
        } else {
            continue;
        }
        // Also drops recordings of the day before that ended by midnight, as their end comes out
        // at 0 or less.
        if (piece.end <= piece.start) continue;
        piece.type = recording.kind == 1 ? 2 : recording.kind == 3 ? 8 : 1;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}
