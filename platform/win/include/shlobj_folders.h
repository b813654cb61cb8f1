// The folder chooser (SHBrowseForFolder) as a modal dialog of the window layer, beside the
// documents folder of shlobj.h.
//
// The chooser starts at the drives of the volume table and gives the chosen folder as an item
// list that SHGetPathFromIDList turns into its Windows path ("D:\Videos\Capture"); the caller
// frees the list with CoTaskMemFree. Only file-system folders can be chosen (the drives' list
// itself cannot), as with BIF_RETURNONLYFSDIRS. A folder typed outside every volume is
// refused with a message and the chooser stays open. Callbacks (lpfn) are not called and a
// root (pidlRoot) is not supported: the drives are always the top.
#pragma once

#include "global_memory.h"
#include "shlobj.h"
#include "wintypes.h"

constexpr UINT BIF_RETURNONLYFSDIRS = 0x00000001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x00000002;
constexpr UINT BIF_EDITBOX = 0x00000010;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x00000040;

// An item list: items of cb bytes (cb included) up to one whose cb is 0. The layer's lists hold
// one item, the folder's Windows path; nothing but SHGetPathFromIDList reads inside it.
struct SHITEMID {
    USHORT cb = 0;
    BYTE abID[1] = {};
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

using BFFCALLBACK = int (*)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

struct BROWSEINFOW {
    HWND hwndOwner = 0;
    PCIDLIST_ABSOLUTE pidlRoot = nullptr;
    LPWSTR pszDisplayName = nullptr;  // receives the chosen folder's name (MAX_PATH characters)
    LPCWSTR lpszTitle = nullptr;      // the text above the folders
    UINT ulFlags = 0;
    BFFCALLBACK lpfn = nullptr;
    LPARAM lParam = 0;
    int iImage = 0;
};
using BROWSEINFO = BROWSEINFOW;
using LPBROWSEINFOW = BROWSEINFOW*;
using LPBROWSEINFO = BROWSEINFOW*;

// The chosen folder, or NULL when the user cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi);
// pszPath receives the folder's Windows path (MAX_PATH characters); FALSE for a list that is not
// one of the chooser's or a path that does not fit.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath);

inline PIDLIST_ABSOLUTE SHBrowseForFolder(LPBROWSEINFOW bi) { return SHBrowseForFolderW(bi); }
inline BOOL SHGetPathFromIDList(PCIDLIST_ABSOLUTE pidl, LPWSTR path) {
    return SHGetPathFromIDListW(pidl, path);
}
