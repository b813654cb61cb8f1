// Files, folders and drives by Windows path (see volumes.h for how paths are translated).
//
// Refinements of the Windows behaviour:
//  - Listings report a symbolic link as itself: FILE_ATTRIBUTE_REPARSE_POINT and never
//    FILE_ATTRIBUTE_DIRECTORY, so a recursive walk (a folder-tree delete) does not descend into
//    the folder it points to, and DeleteFile removes the link, not its target. GetFileAttributes
//    looks through links, so a linked folder still counts as a folder for path checks.
//  - A name starting with '.' is FILE_ATTRIBUTE_HIDDEN; a file nobody may write is READONLY.
//  - Listings come sorted by name without case, as NTFS lists them, and hold "." and ".." for
//    every folder that is not a drive's root.
//  - Creation time is the file system's birth time; where it keeps none, the modification time.
//  - Drive types: a volume on a network file system is DRIVE_REMOTE, one on a removable block
//    device DRIVE_REMOVABLE, an optical one DRIVE_CDROM, every other existing one (tmpfs too)
//    DRIVE_FIXED; a volume whose folder is missing is DRIVE_NO_ROOT_DIR.
#pragma once

#include "wintypes.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;

// WIN32_FIND_DATAW, and WIN32_FIND_DATAA with names in the system code page (UTF-8).
template <typename Char>
struct FindData {
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    DWORD dwReserved0 = 0;
    DWORD dwReserved1 = 0;
    Char cFileName[MAX_PATH] = {};
    Char cAlternateFileName[14] = {};
};
using WIN32_FIND_DATAW = FindData<WCHAR>;
using WIN32_FIND_DATAA = FindData<CHAR>;
using WIN32_FIND_DATA = WIN32_FIND_DATAW;
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;
using LPWIN32_FIND_DATA = WIN32_FIND_DATAW*;

// A listing of the folder named by the path's last component but one, filtered by the last
// component ('*' and '?' without case; "*.*" is everything). Entries whose names do not fit
// cFileName are left out. The handle belongs to FindClose, not CloseHandle.
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// A link to a folder is removed as the link; the folder it points to stays.
BOOL RemoveDirectoryW(LPCWSTR lpPathName);
BOOL DeleteFileW(LPCWSTR lpFileName);
BOOL DeleteFileA(LPCSTR lpFileName);
// Keeps the source's modification time, as Windows does.
BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
DWORD GetFileAttributesW(LPCWSTR lpFileName);
DWORD GetFileAttributesA(LPCSTR lpFileName);

// The running program as a Windows path, "<drive>:\...\<name>.exe", whatever hModule names
// (the suite's programs are single modules). Truncated to nSize - 1 characters with
// ERROR_INSUFFICIENT_BUFFER when the buffer is short; the result is then nSize.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

DWORD GetLogicalDrives();
DWORD GetLogicalDriveStringsW(DWORD nBufferLength, LPWSTR lpBuffer);
UINT GetDriveTypeW(LPCWSTR lpRootPathName);
// statvfs of the folder the path names.
BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes);

// The shell's "create every missing folder": ERROR_SUCCESS, ERROR_ALREADY_EXISTS when the folder
// is there, ERROR_FILE_EXISTS when a file is, ERROR_BAD_PATHNAME for a relative path.
int SHCreateDirectoryExW(HWND hwnd, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* psa);

// The names without suffix, for the suite's Unicode build.
inline HANDLE FindFirstFile(LPCWSTR name, LPWIN32_FIND_DATAW data) { return FindFirstFileW(name, data); }
inline BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATAW data) { return FindNextFileW(find, data); }
inline BOOL CreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES sa) { return CreateDirectoryW(path, sa); }
inline BOOL RemoveDirectory(LPCWSTR path) { return RemoveDirectoryW(path); }
inline BOOL DeleteFile(LPCWSTR path) { return DeleteFileW(path); }
inline BOOL CopyFile(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
    return CopyFileW(from, to, failIfExists);
}
inline DWORD GetFileAttributes(LPCWSTR path) { return GetFileAttributesW(path); }
inline DWORD GetModuleFileName(HMODULE module, LPWSTR buffer, DWORD size) {
    return GetModuleFileNameW(module, buffer, size);
}
inline DWORD GetLogicalDriveStrings(DWORD size, LPWSTR buffer) {
    return GetLogicalDriveStringsW(size, buffer);
}
inline UINT GetDriveType(LPCWSTR root) { return GetDriveTypeW(root); }
inline BOOL GetDiskFreeSpaceEx(LPCWSTR dir, PULARGE_INTEGER available, PULARGE_INTEGER total,
                               PULARGE_INTEGER free) {
    return GetDiskFreeSpaceExW(dir, available, total, free);
}
inline int SHCreateDirectoryEx(HWND hwnd, LPCWSTR path, const SECURITY_ATTRIBUTES* sa) {
    return SHCreateDirectoryExW(hwnd, path, sa);
}
