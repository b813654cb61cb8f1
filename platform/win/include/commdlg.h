// The file choosers: GetOpenFileName and GetSaveFileName as modal dialogs of the window layer.
//
// The choosers show the drives of the volume table (volumes.h) as their roots and the folders
// and files under them, and give back Windows paths ("D:\rec\cam1.h265"). A path the user
// types that lies outside every volume (a native path elsewhere, a drive without a volume, a
// link out of a volume) is refused with a message and the chooser stays open. Hooks, custom
// templates and the old (non-Explorer) style are not supported: the chooser always answers in
// the Explorer format.
#pragma once

#include "wintypes.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// CommDlgExtendedError after a chooser returned FALSE (0: the user cancelled).
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// The chooser's controls: the list of folders and files, the file types, the folder shown
// ("look in"), the file name, and the button one folder up.
// NOLINTBEGIN(readability-identifier-naming): the dialog template's own ids
constexpr int lst1 = 0x0460;
constexpr int cmb1 = 0x0470;
constexpr int cmb2 = 0x0471;
constexpr int edt1 = 0x0480;
constexpr int psh1 = 0x0400;
// NOLINTEND(readability-identifier-naming)

struct OPENFILENAMEW {
    DWORD lStructSize = 0;
    HWND hwndOwner = 0;
    HINSTANCE hInstance = 0;
    // Pairs of a description and its patterns ("*.h265;*.264"), each ended by a 0, the list by
    // another 0. nFilterIndex is 1-based (0 reads as 1) and reports the pair in use.
    LPCWSTR lpstrFilter = nullptr;
    LPWSTR lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;
    // In: the initial file name (a path in it names the initial folder). Out: the chosen path,
    // or with OFN_ALLOWMULTISELECT and several files, the folder and then each name, every one
    // ended by a 0 and the list by another. Too small: FNERR_BUFFERTOOSMALL with the size
    // needed, in characters, in lpstrFile[0].
    LPWSTR lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    LPWSTR lpstrFileTitle = nullptr;  // the chosen file's name, when given
    DWORD nMaxFileTitle = 0;
    LPCWSTR lpstrInitialDir = nullptr;
    LPCWSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;     // where the (first) name starts in lpstrFile
    WORD nFileExtension = 0;  // where its extension starts (at the end when it has none)
    LPCWSTR lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    LPVOID lpfnHook = nullptr;
    LPCWSTR lpTemplateName = nullptr;
    void* pvReserved = nullptr;
    DWORD dwReserved = 0;
    DWORD FlagsEx = 0;
};
using OPENFILENAME = OPENFILENAMEW;
using LPOPENFILENAMEW = OPENFILENAMEW*;
using LPOPENFILENAME = OPENFILENAMEW*;

// TRUE when the user chose; FALSE when cancelled (CommDlgExtendedError 0) or on an error.
BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn);
// As GetOpenFileName for one file. OFN_OVERWRITEPROMPT asks before an existing file is chosen;
// lpstrDefExt is added to a name typed without an extension.
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn);
DWORD CommDlgExtendedError();

inline BOOL GetOpenFileName(LPOPENFILENAMEW ofn) { return GetOpenFileNameW(ofn); }
inline BOOL GetSaveFileName(LPOPENFILENAMEW ofn) { return GetSaveFileNameW(ofn); }
