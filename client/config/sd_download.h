// The batch of the SD-card download: which of a camera's recordings go where, and the worker that
// fetches them one after the other through the library's download service.
//
// The job is taken whole on the UI thread (remote names, local paths, the camera's identity), so
// the worker touches no window: it reports by posted messages only. A file counts as downloaded
// only when its transfer reached 100 percent (the library keeps a shorter file under ".part");
// the first file that fails ends the batch.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Pallox.h"
#include "wintypes.h"

// Posted by the worker to the dialog; lParam is the file's row id.
constexpr UINT WM_DOWNLOAD_PROGRESS = 2027;  // wParam: percent, higher than posted before; 100 done
constexpr UINT WM_DOWNLOAD_FAILED = 2028;    // wParam: the final percent
constexpr UINT WM_DOWNLOAD_END = 2029;       // the batch is over (wParam and lParam 0)

// The library's download service (tests replace it).
struct SdDownloadService {
    std::function<NET_TRANSFER(const char* uid, const char* user, const char* password, const char* remote,
                               const char* local)>
        start;
    std::function<bool(NET_TRANSFER transfer, int waitMs, int* percent)> wait;
    std::function<bool(NET_TRANSFER transfer)> stop;
};

// The longest local path the library takes, in bytes without the terminator.
constexpr size_t kDownloadPathBytes = 259;

// One plain file name: not empty, not "." or "..", without '\', '/', ':' and control characters
// (NUL included).
bool IsPlainFileName(std::string_view name);

// The local path "<folder>\<name>" in the system code page, when the camera's name is one plain
// file name and the path fits kDownloadPathBytes; nothing otherwise.
std::optional<std::string> DownloadLocalPath(LPCWSTR folder, LPCWSTR remoteName);

struct DownloadFile {
    LPARAM row = 0;  // reported back as lParam
    std::string remoteName;
    std::string localPath;
};

struct DownloadJob {
    std::string uid;  // each in the system code page, fitted to its field
    std::string user;
    std::string password;
    std::vector<DownloadFile> files;
};

// Runs the batch on the calling thread: each file in turn while `running` holds, its progress
// posted as it rises (polling every kDownloadPollMs), then WM_DOWNLOAD_PROGRESS 100 or
// WM_DOWNLOAD_FAILED (which ends the batch); a cleared flag stops the transfer under way. Always
// ends with WM_DOWNLOAD_END.
constexpr int kDownloadPollMs = 500;
void RunDownloadBatch(HWND dialog, const DownloadJob& job, const SdDownloadService& service,
                      const std::atomic<bool>& running);
