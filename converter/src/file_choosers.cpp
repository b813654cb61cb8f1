#include "file_choosers.h"

#include <cwchar>
#include <memory>

#include "commdlg.h"
#include "global_memory.h"
#include "shlobj_folders.h"

namespace {

// The file-name buffer of the multi-select chooser, in characters.
constexpr DWORD kFileBufferChars = 0x41000;

}  // namespace

std::vector<CString> ChooseRecordFiles(HWND owner) {
    auto buffer = std::make_unique<wchar_t[]>(kFileBufferChars);
    buffer[0] = 0;
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = L"(*.h265)\0*.h265\0(*.*)\0*.*\0";
    ofn.lpstrFile = buffer.get();
    ofn.nMaxFile = kFileBufferChars;
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
    std::vector<CString> files;
    if (!GetOpenFileNameW(&ofn)) return files;
    // One file: its full path. Several: the folder, then each name, each ended by a NUL, and an
    // empty name at the end.
    const wchar_t* folder = buffer.get();
    const wchar_t* name = folder + wcslen(folder) + 1;
    if (!*name) {
        files.emplace_back(folder);
        return files;
    }
    CString prefix(folder);
    if (prefix.Right(1) != L"\\") prefix += L"\\";
    for (; *name; name += wcslen(name) + 1) files.push_back(prefix + name);
    return files;
}

bool ChooseOutputFolder(HWND owner, CString& folder) {
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST item = SHBrowseForFolderW(&info);
    if (!item) return false;
    wchar_t path[MAX_PATH] = {};
    const BOOL ok = SHGetPathFromIDListW(item, path);
    CoTaskMemFree(item);
    if (!ok) return false;
    folder = path;
    return true;
}
