/*
 * Turns a camera's file name into a checked local path and fetches a list of such files one by
 * one, reporting to a window by posted messages. Each transfer is started, then polled until the
 * service says it has ended, and its outcome decides whether the batch goes on. The shared running
 * flag is looked at before each file and after each poll that times out.
 */
#include "sd_download.h"

#include "common/helpers.h"
#include "winuser.h"

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and would
        // be refused as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

std::optional<std::string> DownloadLocalPath(LPCWSTR folder, LPCWSTR remoteName) {
    // Both must fit the path with room to spare; a longer text is no candidate at all.
    char folderBytes[kDownloadPathBytes + 1] = {};
    char nameBytes[kDownloadPathBytes + 1] = {};
    if (!WideToAnsi(folderBytes, sizeof folderBytes, folder) ||
        !WideToAnsi(nameBytes, sizeof nameBytes, remoteName))
        return std::nullopt;
    const std::string name = nameBytes;
    // The check reads the converted bytes, because those are what goes into the path.
    if (!IsPlainFileName(name)) return std::nullopt;
    std::string path = std::string(folderBytes) + "\\" + name;
    // Each part can fit alone and the whole still be too long: a folder of 200 bytes leaves 58 for
    // the name after the separator.
    if (path.size() > kDownloadPathBytes) return std::nullopt;
    return path;
}

namespace {

enum class FileOutcome { kDone, kFailed, kStopped };

FileOutcome DownloadOne(HWND dialog, const DownloadJob& job, const DownloadFile& file,
                        const SdDownloadService& service, const std::atomic<bool>& running) {
    NET_TRANSFER transfer = service.start(job.uid.c_str(), job.user.c_str(), job.password.c_str(),
                                          file.remoteName.c_str(), file.localPath.c_str());
    if (!transfer) {
        ::PostMessage(dialog, WM_DOWNLOAD_FAILED, 0, file.row);
        return FileOutcome::kFailed;
    }
    int percent = 0;
    int posted = 0;
    while (!service.wait(transfer, kDownloadPollMs, &percent)) {
        if (!running) {
            service.stop(transfer);
            return FileOutcome::kStopped;
        }
        // 100 is held back until the transfer has ended. Polls of 10, 10, 35 and 100 post 10 and
        // 35 here.
        if (percent > posted && percent < 100) {
            posted = percent;
            ::PostMessage(dialog, WM_DOWNLOAD_PROGRESS, percent, file.row);
        }
    }
    // The transfer ended and the library freed the handle. Short of 100 the file is not whole.
    if (percent >= 100) {
        ::PostMessage(dialog, WM_DOWNLOAD_PROGRESS, 100, file.row);
        return FileOutcome::kDone;
    }
    ::PostMessage(dialog, WM_DOWNLOAD_FAILED, static_cast<WPARAM>(percent), file.row);
    return FileOutcome::kFailed;
}

}  // namespace

void RunDownloadBatch(HWND dialog, const DownloadJob& job, const SdDownloadService& service,
                      const std::atomic<bool>& running) {
    for (const DownloadFile& file : job.files) {
        if (!running || DownloadOne(dialog, job, file, service, running) != FileOutcome::kDone) break;
    }
    ::PostMessage(dialog, WM_DOWNLOAD_END, 0, 0);
}
