// upload and download: one transfer with its progress on stdout.
#include "cli.h"

#include "Pallox.h"
#include "wintypes.h"

#include <cstdio>
#include <string>

namespace cli {
namespace {

using WaitFn = bool (*)(NET_TRANSFER, int, int*);

// Why the local file of a transfer that ended short could not be written; "" when it could.
std::string LocalFailureText(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS: return "";
        case ERROR_DISK_FULL: return ": the disk is full";
        default: return ": the local file could not be written";
    }
}

int Follow(NET_TRANSFER transfer, WaitFn wait, const char* what) {
    int shown = -1, percent = 0;
    for (;;) {
        const bool ended = wait(transfer, 500, &percent);
        const DWORD failure = ended ? GetLastError() : ERROR_SUCCESS;
        if (percent != shown) {
            std::printf("%s %d%%\n", what, percent);
            std::fflush(stdout);
            shown = percent;
        }
        if (!ended) continue;
        if (percent == 100) return 0;
        return Fail(std::string(what) + " failed at " + std::to_string(percent) + "%" +
                    LocalFailureText(failure));
    }
}

// The start of a transfer gave no handle: a path the library does not take, or the device.
int NotStarted(const std::string& deviceReason) {
    if (GetLastError() == ERROR_FILENAME_EXCED_RANGE)
        return Fail("the local path is longer than " + std::to_string(NET_MAX_FILE_PATH) + " bytes");
    return Fail(deviceReason);
}

int Upload(std::span<char*> args) {
    if (args.size() != 4) return Fail("upload needs UID USER PASSWORD LOCAL_FILE");
    SetLastError(ERROR_SUCCESS);
    NET_TRANSFER transfer = NET_KEUploadFile(args[0], args[1], args[2], args[3]);
    if (!transfer) return NotStarted("the device did not accept the upload (connection, file or refusal)");
    return Follow(transfer, NET_KEUploadFileWait, "upload");
}

int Download(std::span<char*> args) {
    if (args.size() != 5) return Fail("download needs UID USER PASSWORD DEVICE_FILE LOCAL_FILE");
    SetLastError(ERROR_SUCCESS);
    NET_TRANSFER transfer = NET_KEDownloadAVFile(args[0], args[1], args[2], args[3], args[4]);
    if (!transfer) return NotStarted("the device did not accept the download (connection or refusal)");
    return Follow(transfer, NET_KEDownloadAVFileWait, "download");
}

}  // namespace

std::vector<Subcommand> TransferSubcommands() {
    return {
        {"upload", "UID USER PASSWORD LOCAL_FILE", Upload},
        {"download", "UID USER PASSWORD DEVICE_FILE LOCAL_FILE", Download},
    };
}

}  // namespace cli
