// upload and download: one transfer with its progress on stdout.
#include "cli.h"

#include "Pallox.h"

#include <cstdio>

namespace cli {
namespace {

using WaitFn = bool (*)(NET_TRANSFER, int, int*);

int Follow(NET_TRANSFER transfer, WaitFn wait, const char* what) {
    int shown = -1, percent = 0;
    for (;;) {
        bool ended = wait(transfer, 500, &percent);
        if (percent != shown) {
            std::printf("%s %d%%\n", what, percent);
            std::fflush(stdout);
            shown = percent;
        }
        if (ended) break;
    }
    return percent == 100 ? 0 : Fail(std::string(what) + " failed at " + std::to_string(percent) + "%");
}

int Upload(std::span<char*> args) {
    if (args.size() != 4) return Fail("upload needs UID USER PASSWORD LOCAL_FILE");
    NET_TRANSFER transfer = NET_KEUploadFile(args[0], args[1], args[2], args[3]);
    if (!transfer) return Fail("the device did not accept the upload (connection, file or refusal)");
    return Follow(transfer, NET_KEUploadFileWait, "upload");
}

int Download(std::span<char*> args) {
    if (args.size() != 5) return Fail("download needs UID USER PASSWORD DEVICE_FILE LOCAL_FILE");
    NET_TRANSFER transfer = NET_KEDownloadAVFile(args[0], args[1], args[2], args[3], args[4]);
    if (!transfer) return Fail("the device did not accept the download (connection or refusal)");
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
