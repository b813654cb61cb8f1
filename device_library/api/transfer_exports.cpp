// File transfer exports. A transfer handle is the CKEFileTransfer itself; the wait that sees
// the end and the stop free it.
#include "Pallox.h"

#include "file_transfer.h"
#include "library_utils.h"

#include <algorithm>
#include <optional>
#include <string>

using pallox::CKEFileTransfer;

namespace {

// Ownership moves into the handle, so from here only Wait or Stop frees the transfer. A null
// transfer becomes a null handle.
NET_TRANSFER ToHandle(std::unique_ptr<CKEFileTransfer> transfer) {
    return reinterpret_cast<NET_TRANSFER>(transfer.release());
}

CKEFileTransfer* FromHandle(NET_TRANSFER handle) { return reinterpret_cast<CKEFileTransfer*>(handle); }

// A missing user or password becomes an empty text; the exports have already refused a null did.
CKEFileTransfer::Login MakeLogin(const char* did, const char* user, const char* password) {
    return {did ? did : "", user ? user : "", password ? password : ""};
}

// False means either a null handle or a transfer still running, and the handle stays usable in the
// second case. True means the transfer has ended and been freed: the handle must not be used
// again, not even for Stop.
bool Wait(NET_TRANSFER handle, int waitMs, int* percent) {
    CKEFileTransfer* transfer = FromHandle(handle);
    if (!transfer) return false;
    // Negative waits become 0, a mere poll. Without this, -1 would turn into the largest DWORD,
    // which Windows reads as an endless wait.
    if (!transfer->WaitEnd(static_cast<DWORD>(std::max(waitMs, 0)), percent)) return false;
    // Read before the delete, since the value lives in the transfer; the host gets it through
    // GetLastError.
    SetLastError(transfer->LocalFailure());
    delete transfer;
    return true;
}

// Deleting null does nothing, so a null handle also returns true.
bool Stop(NET_TRANSFER handle) {
    delete FromHandle(handle);
    return true;
}

}  // namespace

extern "C" {

NET_TRANSFER NET_KEUploadFile(const char* did, const char* user, const char* password,
                              const char* localPath) {
    const std::optional<std::string> local = pallox::HostPath(localPath, NET_MAX_FILE_PATH);
    if (!did || !local) return nullptr;
    return ToHandle(CKEFileTransfer::StartUpload(MakeLogin(did, user, password), *local));
}

NET_TRANSFER NET_KEDownloadAVFile(const char* did, const char* user, const char* password,
                                  const char* deviceFile, const char* localPath) {
    const std::optional<std::string> local = pallox::HostPath(localPath, NET_MAX_FILE_PATH);
    if (!did || !deviceFile || !local) return nullptr;
    return ToHandle(CKEFileTransfer::StartDownload(MakeLogin(did, user, password), deviceFile, *local));
}

bool NET_KEUploadFileWait(NET_TRANSFER transfer, int waitMs, int* percent) {
    return Wait(transfer, waitMs, percent);
}
bool NET_KEDownloadAVFileWait(NET_TRANSFER transfer, int waitMs, int* percent) {
    return Wait(transfer, waitMs, percent);
}
bool NET_KEUploadFileStop(NET_TRANSFER transfer) { return Stop(transfer); }
bool NET_KEDownloadAVFileStop(NET_TRANSFER transfer) { return Stop(transfer); }

}  // extern "C"
