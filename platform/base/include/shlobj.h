// Shell folders: SHGetFolderPath for the documents folder (and, from fileapi.h,
// SHCreateDirectoryEx).
//
// The documents folder is $XDG_DOCUMENTS_DIR (the environment, else the user's
// user-dirs.dirs) when that folder exists, or can be made with CSIDL_FLAG_CREATE; otherwise
// the home folder. It is given as a Windows path on the home's drive (H: in the default volume
// table, volumes.h), so that the programs can build paths on it and show it in the choosers.
#pragma once

#include "fileapi.h"
#include "wintypes.h"

constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_MYDOCUMENTS = CSIDL_PERSONAL;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

// pszPath receives at most MAX_PATH characters with the terminator. E_INVALIDARG for another
// folder than the documents or a NULL pszPath; E_FAIL when neither folder lies inside a volume
// or the path does not fit.
HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);

inline HRESULT SHGetFolderPath(HWND hwnd, int csidl, HANDLE token, DWORD flags, LPWSTR path) {
    return SHGetFolderPathW(hwnd, csidl, token, flags, path);
}
