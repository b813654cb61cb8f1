/*
 * Goes through the candidate folders in order and returns the first that resolves to a folder
 * inside a volume, with the last pick kept in one mutex-guarded string for the whole process.
 */
#include "start_folder.h"

#include <mutex>

#include "chooser_paths.h"
#include "px_ui_seams.h"
#include "shlobj.h"
#include "volumes.h"

namespace px::win::choosers {

namespace {

std::mutex g_pickMutex;
std::wstring g_lastPick;

std::wstring LastPick() {
    // The string is copied while the lock is held, so a RememberPick on another thread can't
    // change it under the caller.
    std::lock_guard lock(g_pickMutex);
    return g_lastPick;
}

std::wstring DocumentsFolder() {
    wchar_t path[MAX_PATH] = {};
    return SUCCEEDED(SHGetFolderPathW(0, CSIDL_PERSONAL, 0, 0, path)) ? path : L"";
}

}  // namespace

std::wstring StartFolder(const std::wstring& callerFolder) {
    // The current directory is the last resort, for a machine whose home is in no volume.
    for (const std::wstring& candidate :
         {callerFolder, LastPick(), DocumentsFolder(), px::WindowsPath(px::NativePath(L"."))}) {
        if (candidate.empty()) continue;
        const Resolved resolved = Resolve(L"", candidate);
        if (resolved.folder && !resolved.outside) return resolved.path;
    }
    return L"";
}

void RememberPick(const std::wstring& folder) {
    std::lock_guard lock(g_pickMutex);
    g_lastPick = folder;
}

}  // namespace px::win::choosers

void px::win::seams::ForgetChooserPicks() { choosers::RememberPick(L""); }
