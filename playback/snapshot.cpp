/*
 * Names, prepares and requests one snapshot, then tells the user how it went. TakeSnapshot gets an
 * unused name, makes the folders above it and hands the library the path as ANSI text; its result
 * and path then go to ShowSnapshotResult. The set of issued names lives as long as the process.
 */
#include "snapshot.h"

#include <sys/stat.h>

#include <set>

#include "brindle_resource.h"
#include "codepage.h"
#include "common/helpers.h"
#include "common/language.h"
#include "fileapi.h"
#include "volumes.h"

namespace {

// The paths issued so far, compared as the volume table finds them (without case).
std::set<std::string>& IssuedPaths() {
    static std::set<std::string> issued;
    return issued;
}

bool Exists(const std::string& native) {
    struct stat info {};
    // lstat does not follow links, so a link whose target is missing still counts as taken.
    return ::lstat(native.c_str(), &info) == 0;
}

}  // namespace

BOOL CreateFolderPath(LPCWSTR path) {
    if (path == nullptr) return FALSE;
    const CString text(path);
    BOOL handled = FALSE;
    // Index 3 is past a drive root: "C:\Cap\Playback\x.jpg" makes "C:\Cap", then
    // "C:\Cap\Playback".
    for (int i = 3; i < text.GetLength(); ++i) {
        if (text[i] != L'\\') continue;
        if (!::CreateDirectoryW(text.Left(i), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return FALSE;
        handled = TRUE;
    }
    return handled;
}

CString NextSnapshotPath(const CString& captureFolder) {
    const CTime now = CTime::GetCurrentTime();
    CString base;
    base.Format(L"%s\\Playback\\%s\\%s", static_cast<LPCWSTR>(captureFolder),
                static_cast<LPCWSTR>(now.Format(L"%Y_%m_%d")), static_cast<LPCWSTR>(now.Format(L"%H_%M_%S")));
    for (int number = 1;; ++number) {
        CString path = base;
        if (number > 1) path.AppendFormat(L" (%d)", number);
        path += L".jpg";
        std::string key = px::NativePath(static_cast<LPCWSTR>(path));
        // A path without a native form is still tracked, under its UTF-8 text.
        if (key.empty()) key = px::ToUtf8(static_cast<LPCWSTR>(path));
        if (IssuedPaths().count(key) || Exists(key)) continue;
        IssuedPaths().insert(key);
        return path;
    }
}

SnapshotResult TakeSnapshot(NET_CLIENT client, const CString& captureFolder, CString& path) {
    // The name stays issued even when a later step fails, so another try in the same second gets
    // the next number.
    path = NextSnapshotPath(captureFolder);
    if (!CreateFolderPath(path)) return SnapshotResult::kFolderFailed;
    char converted[260] = {};
    // The tests run left to right: the library is called only with a client and a path that was
    // converted.
    if (!client || !WideToAnsi(converted, sizeof(converted), path) ||
        !NET_ClientCapturePicture(client, converted))
        return SnapshotResult::kCaptureFailed;
    return SnapshotResult::kQueued;
}

void ShowSnapshotResult(HWND owner, SnapshotResult result, const CString& path,
                        const CString& failureCaption) {
    switch (result) {
        case SnapshotResult::kFolderFailed:
        case SnapshotResult::kCaptureFailed: {
            const CString text = LoadLangString(
                result == SnapshotResult::kFolderFailed ? IDS_SNAPSHOT_FOLDER_FAILED : IDS_SNAPSHOT_FAILED);
            ::MessageBox(owner, text, failureCaption, MB_ICONEXCLAMATION);
            break;
        }
        case SnapshotResult::kQueued: {
            CString text;
            text.Format(LoadLangString(IDS_SNAPSHOT_SAVED), static_cast<LPCWSTR>(path));
            const CString caption = LoadLangString(IDS_SUCCESS);
            ::MessageBox(owner, text, caption, MB_ICONINFORMATION);
            break;
        }
    }
}
