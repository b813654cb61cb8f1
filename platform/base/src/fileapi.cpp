#include "fileapi.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "codepage.h"
#include "handle_table.h"
#include "name_match.h"
#include "native_file.h"
#include "volume_internal.h"
#include "volumes.h"

namespace {

struct FoundEntry {
    std::wstring name;
    DWORD attributes = 0;
    FILETIME created, accessed, written;
    uint64_t size = 0;
};

struct FindListing {
    std::vector<FoundEntry> entries;
    size_t next = 0;
};

HandleTable<FindListing>& FindHandles() {
    static HandleTable<FindListing> table(0x20000000u);
    return table;
}

FILETIME ToFileTime(int64_t seconds, uint32_t nanoseconds) {
    constexpr int64_t kUnixEpochIn1601 = 11644473600LL;
    const int64_t ticks =
        seconds < -kUnixEpochIn1601 ? 0 : (seconds + kUnixEpochIn1601) * 10000000LL + nanoseconds / 100;
    return {static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32)};
}

bool IsDotName(std::wstring_view name) { return name == L"." || name == L".."; }

// Entry `name` of the open folder `dirFd`, without following a link.
std::optional<FoundEntry> Describe(int dirFd, const std::string& name, std::wstring wideName) {
    struct statx st {};
    if (::statx(dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return std::nullopt;
    FoundEntry entry;
    const bool link = S_ISLNK(st.stx_mode);
    if (link)
        entry.attributes = FILE_ATTRIBUTE_REPARSE_POINT;
    else if (S_ISDIR(st.stx_mode))
        entry.attributes = FILE_ATTRIBUTE_DIRECTORY;
    else
        entry.attributes = FILE_ATTRIBUTE_ARCHIVE;
    if (!link && (st.stx_mode & 0222) == 0) entry.attributes |= FILE_ATTRIBUTE_READONLY;
    if (!wideName.empty() && wideName[0] == L'.' && !IsDotName(wideName))
        entry.attributes |= FILE_ATTRIBUTE_HIDDEN;
    const statx_timestamp& born = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
    entry.created = ToFileTime(born.tv_sec, born.tv_nsec);
    entry.accessed = ToFileTime(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
    entry.written = ToFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
    entry.size = (link || S_ISDIR(st.stx_mode)) ? 0 : st.stx_size;
    entry.name = std::move(wideName);
    return entry;
}

// Splits "folder\pattern" at its last separator; "C:x" keeps "C:" as the folder.
void SplitPattern(std::wstring_view path, std::wstring& folder, std::wstring& pattern) {
    const size_t sep = path.find_last_of(L"\\/");
    if (sep != std::wstring_view::npos) {
        folder = path.substr(0, sep + 1);
        pattern = path.substr(sep + 1);
    } else if (path.size() >= 2 && path[1] == L':') {
        folder = path.substr(0, 2);
        pattern = path.substr(2);
    } else {
        folder = L".";
        pattern = path;
    }
}

template <typename Data>
void FillCommon(const FoundEntry& entry, Data* data) {
    data->dwFileAttributes = entry.attributes;
    data->ftCreationTime = entry.created;
    data->ftLastAccessTime = entry.accessed;
    data->ftLastWriteTime = entry.written;
    data->nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(entry.size & 0xFFFFFFFF);
    data->dwReserved0 = data->dwReserved1 = 0;
    data->cAlternateFileName[0] = 0;
}

bool FillFindData(const FoundEntry& entry, WIN32_FIND_DATAW* data) {
    FillCommon(entry, data);
    std::copy(entry.name.begin(), entry.name.end(), data->cFileName);
    data->cFileName[entry.name.size()] = 0;
    return true;
}

bool FillFindData(const FoundEntry& entry, WIN32_FIND_DATAA* data) {
    const std::string name = px::ToUtf8(entry.name);
    if (name.size() >= MAX_PATH) return false;
    FillCommon(entry, data);
    std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
    return true;
}

template <typename Data>
BOOL NextEntry(FindListing& listing, Data* data) {
    while (listing.next < listing.entries.size())
        if (FillFindData(listing.entries[listing.next++], data)) return TRUE;
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

template <typename Data>
HANDLE FindFirst(std::wstring_view path, Data* data) {
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring folder, pattern;
    SplitPattern(path, folder, pattern);
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::string dir = px::NativePath(std::wstring_view(folder));
    if (dir.empty()) return INVALID_HANDLE_VALUE;
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* stream = ::fdopendir(::dup(dirFd));
    auto listing = std::make_shared<FindListing>();
    std::vector<FoundEntry> dots;
    // A drive's root has no "." and "..", as on Windows.
    const std::optional<std::wstring> windowsDir = px::WindowsPathOf(dir);
    const bool root = windowsDir && windowsDir->size() == 2;
    while (stream) {
        const dirent* item = ::readdir(stream);
        if (!item) break;
        const std::string name = item->d_name;
        std::wstring wide = px::FromUtf8(name);
        if (wide.size() >= MAX_PATH || !px::MatchesPattern(pattern, wide) || (root && IsDotName(wide)))
            continue;
        if (auto entry = Describe(dirFd, name, std::move(wide)))
            (IsDotName(entry->name) ? dots : listing->entries).push_back(std::move(*entry));
    }
    if (stream) ::closedir(stream);
    ::close(dirFd);
    std::sort(listing->entries.begin(), listing->entries.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return px::LessNoCase(a.name, b.name); });
    std::sort(dots.begin(), dots.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
    listing->entries.insert(listing->entries.begin(), dots.begin(), dots.end());
    if (!NextEntry(*listing, data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return FindHandles().Add(std::move(listing));
}

template <typename Data>
BOOL FindNext(HANDLE find, Data* data) {
    const auto listing = FindHandles().Get(find);
    if (!listing || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return NextEntry(*listing, data);
}

BOOL Fail(int err, const std::string& native) {
    SetLastError(px::Win32Error(err, native));
    return FALSE;
}

std::wstring Wide(LPCSTR text) { return px::FromUtf8(text ? text : ""); }

struct MountInfo {
    std::string type;
    unsigned major = 0, minor = 0;
};

std::string UnescapeMountPath(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The mount that holds `path`: the longest mount point that is a prefix of it.
std::optional<MountInfo> MountOf(const std::string& path) {
    const auto table = px::ReadFile("/proc/self/mountinfo");
    if (!table) return std::nullopt;
    std::optional<MountInfo> best;
    size_t bestLength = 0;
    std::istringstream lines(*table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        fields >> id >> parent >> device >> root >> mountPoint;
        const std::string point = UnescapeMountPath(mountPoint);
        const bool holds = path == point || point == "/" || path.rfind(point + "/", 0) == 0;
        if (!holds || point.size() < bestLength) continue;
        std::string field;
        while (fields >> field && field != "-") {}
        MountInfo info;
        fields >> info.type;
        std::sscanf(device.c_str(), "%u:%u", &info.major, &info.minor);
        best = info;
        bestLength = point.size();
    }
    return best;
}

bool IsRemovableBlockDevice(unsigned major, unsigned minor) {
    const std::string base = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    for (const char* candidate : {"/removable", "/../removable"})
        if (const auto flag = px::ReadFile(base + candidate)) return !flag->empty() && (*flag)[0] == '1';
    return false;
}

UINT ClassifyDrive(const std::string& dir) {
    struct stat st {};
    if (dir.empty() || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DRIVE_NO_ROOT_DIR;
    const std::optional<MountInfo> mount = MountOf(dir);
    if (!mount) return DRIVE_FIXED;
    static const char* const kRemote[] = {"nfs", "nfs4", "cifs", "smb3",      "smbfs",
                                          "9p",  "afs",  "ceph", "glusterfs", "fuse.sshfs"};
    for (const char* type : kRemote)
        if (mount->type == type) return DRIVE_REMOTE;
    if (mount->type == "iso9660" || mount->type == "udf") return DRIVE_CDROM;
    if (mount->major != 0 && IsRemovableBlockDevice(mount->major, mount->minor)) return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}

DWORD PresentDrives() {
    DWORD mask = 0;
    for (int i = 0; i < 26; ++i) {
        const std::string dir = px::VolumeDirectory(static_cast<wchar_t>(L'A' + i));
        struct stat st {};
        if (!dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) mask |= 1u << i;
    }
    return mask;
}

std::wstring ModuleFileName() {
    std::wstring path = px::WindowsPathOf(px::ProgramFolder()).value_or(L"C:");
    std::wstring name = px::FromUtf8(px::ExecutableName());
    if (name.size() < 4 || !px::EqualNoCase(std::wstring_view(name).substr(name.size() - 4), L".exe"))
        name += L".exe";
    return path + L"\\" + name;
}

template <typename Char>
DWORD CopyTruncated(const std::basic_string<Char>& text, Char* buffer, DWORD size) {
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (text.size() < size) {
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
        return static_cast<DWORD>(text.size());
    }
    size_t keep = size - 1;
    if constexpr (sizeof(Char) == 1)
        while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80)
            --keep;  // never cut a UTF-8 sequence
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(keep), buffer);
    buffer[keep] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

bool IsAbsoluteWindowsPath(std::wstring_view path) {
    return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
           (!path.empty() && path[0] == L'/');
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    return FindFirst(std::wstring_view(lpFileName ? lpFileName : L""), lpFindFileData);
}

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    return FindFirst(std::wstring_view(Wide(lpFileName)), lpFindFileData);
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
    return FindNext(hFindFile, lpFindFileData);
}
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
    return FindNext(hFindFile, lpFindFileData);
}

BOOL FindClose(HANDLE hFindFile) {
    if (!FindHandles().Remove(hFindFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    const std::string path = px::NativePath(lpPathName);
    if (path.empty()) return FALSE;
    return ::mkdir(path.c_str(), 0777) == 0 ? TRUE : Fail(errno, path);
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
    return CreateDirectoryW(Wide(lpPathName).c_str(), lpSecurityAttributes);
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
    const std::string path = px::NativePath(lpPathName);
    if (path.empty()) return FALSE;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return Fail(errno, path);
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        if (::stat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
        return ::unlink(path.c_str()) == 0 ? TRUE : Fail(errno, path);
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    return ::rmdir(path.c_str()) == 0 ? TRUE : Fail(errno, path);
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
    const std::string path = px::NativePath(lpFileName);
    if (path.empty()) return FALSE;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return Fail(errno, path);
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return ::unlink(path.c_str()) == 0 ? TRUE : Fail(errno, path);
}

BOOL DeleteFileA(LPCSTR lpFileName) { return DeleteFileW(Wide(lpFileName).c_str()); }

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
    const std::string from = px::NativePath(lpExistingFileName);
    const std::string to = px::NativePath(lpNewFileName);
    if (from.empty() || to.empty()) return FALSE;
    struct stat source {
    }, target{};
    if (::stat(from.c_str(), &source) != 0) return Fail(errno, from);
    if (S_ISDIR(source.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::stat(to.c_str(), &target) == 0) {
        if (bFailIfExists) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        // Truncating the target would destroy the source it is.
        if (target.st_dev == source.st_dev && target.st_ino == source.st_ino) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    const int err = px::CopyRegularFile(from, to, bFailIfExists);
    if (err == EEXIST) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    return err == 0 ? TRUE : Fail(err, to);
}

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
    const std::string path = px::NativePath(lpFileName);
    if (path.empty()) return INVALID_FILE_ATTRIBUTES;
    struct stat link {
    }, st{};
    if (::lstat(path.c_str(), &link) != 0) {
        SetLastError(px::Win32Error(errno, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISLNK(link.st_mode)) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        if (::stat(path.c_str(), &st) != 0) return attributes;  // a dangling link is still an entry
    } else {
        st = link;
    }
    attributes |= S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & 0222) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash + 1 < path.size() && path[slash + 1] == '.')
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) { return GetFileAttributesW(Wide(lpFileName).c_str()); }

DWORD GetModuleFileNameW(HMODULE, LPWSTR lpFilename, DWORD nSize) {
    return CopyTruncated(ModuleFileName(), lpFilename, nSize);
}

DWORD GetModuleFileNameA(HMODULE, LPSTR lpFilename, DWORD nSize) {
    return CopyTruncated(px::ToUtf8(ModuleFileName()), lpFilename, nSize);
}

DWORD GetLogicalDrives() { return PresentDrives(); }

DWORD GetLogicalDriveStringsW(DWORD nBufferLength, LPWSTR lpBuffer) {
    std::wstring list;
    const DWORD mask = PresentDrives();
    for (int i = 0; i < 26; ++i)
        if (mask & (1u << i)) list += std::wstring{static_cast<wchar_t>(L'A' + i), L':', L'\\', L'\0'};
    if (!lpBuffer || nBufferLength < list.size() + 1) return static_cast<DWORD>(list.size() + 1);
    std::copy(list.begin(), list.end(), lpBuffer);
    lpBuffer[list.size()] = 0;
    return static_cast<DWORD>(list.size());
}

UINT GetDriveTypeW(LPCWSTR lpRootPathName) {
    wchar_t letter;
    if (lpRootPathName && lpRootPathName[0] && lpRootPathName[1] == L':') {
        letter = lpRootPathName[0];
    } else if (!lpRootPathName) {
        const auto cwd = px::WindowsPathOf(px::NativePath(L"."));
        letter = cwd ? (*cwd)[0] : L'C';
    } else {
        return DRIVE_NO_ROOT_DIR;
    }
    return ClassifyDrive(px::VolumeDirectory(letter));
}

BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
    const std::string path = px::NativePath(lpDirectoryName ? lpDirectoryName : L".");
    if (path.empty()) return FALSE;
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : px::Win32Error(errno, path));
        return FALSE;
    }
    const uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    if (lpFreeBytesAvailableToCaller)
        lpFreeBytesAvailableToCaller->QuadPart = static_cast<uint64_t>(fs.f_bavail) * unit;
    if (lpTotalNumberOfBytes) lpTotalNumberOfBytes->QuadPart = static_cast<uint64_t>(fs.f_blocks) * unit;
    if (lpTotalNumberOfFreeBytes)
        lpTotalNumberOfFreeBytes->QuadPart = static_cast<uint64_t>(fs.f_bfree) * unit;
    return TRUE;
}

int SHCreateDirectoryExW(HWND, LPCWSTR pszPath, const SECURITY_ATTRIBUTES*) {
    if (!pszPath || !IsAbsoluteWindowsPath(pszPath)) return ERROR_BAD_PATHNAME;
    const std::string path = px::NativePath(pszPath);
    if (path.empty()) return static_cast<int>(GetLastError());
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
    const int err = px::MakeDirectories(path);
    return err == 0 ? ERROR_SUCCESS : static_cast<int>(px::Win32Error(err, path));
}
