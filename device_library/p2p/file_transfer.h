// Upload of a file to a device and download of a device's recording, on a P2P session of
// their own: a JSON request on channel 0, then the bytes on channel 6 (upload) or 7 (download)
// in a worker thread. Transfers resume: an upload continues where the device says; a download
// goes into "<local>.part", renamed to the local path once whole, and continues a ".part" that
// an earlier download of the same device file left (its ".part.resume" marker says which).
// Whatever else stands at the local path is replaced only by a whole download, and a part that
// received nothing is removed.
#pragma once

#include "jthread.h"
#include "wintypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace pallox {

class CKEFileTransfer : public JThread {
public:
    static constexpr int kChunkSize = 5120;
    static constexpr unsigned kDownloadReadTimeoutMs = 5000;
    // A download ends as failed after this many silent reads in a row (30 s).
    static constexpr int kDownloadSilentReads = 6;

    struct Login {
        std::string did, user, password;
    };

    // Negotiate on the calling thread and start the worker; nullptr on any failure.
    static std::unique_ptr<CKEFileTransfer> StartUpload(Login login, std::string localPath);
    static std::unique_ptr<CKEFileTransfer> StartDownload(Login login, std::string deviceFile,
                                                          std::string localPath);

    ~CKEFileTransfer() override;

    // Waits up to ms for the worker; true when it has ended. percent gets the progress.
    bool WaitEnd(DWORD ms, int* percent);
    // Sets the stop flag and waits for the worker.
    void Stop();
    int Progress() const { return progress_.load(); }
    // Once the worker has ended: why the local file could not be written (ERROR_DISK_FULL,
    // ERROR_WRITE_FAULT), ERROR_SUCCESS when it could.
    DWORD LocalFailure() const { return localFailure_; }

protected:
    void* Thread() override;

private:
    enum class Direction { kUpload, kDownload };
    CKEFileTransfer(Direction direction, Login login, std::string deviceFile, std::string localPath);
    bool Request();
    bool RequestUpload();
    bool RequestDownload();
    int AskForDownload();
    // Sends a command on channel 0 and parses its reply; false on any failure.
    bool Exchange(const std::string& command, class CJsonPacket& reply);
    void Upload();
    void Download();
    // Receives into the part file; true when the whole file is there.
    bool ReceiveDownload();
    // Records why the local file refused its bytes (errno); false.
    bool LocalWriteFailed();
    void SetProgress(int64_t done, int64_t total);
    std::string PartPath() const { return localPath_ + ".part"; }
    std::string MarkerPath() const { return localPath_ + ".part.resume"; }
    // What the marker of a partial download holds: the device and the file it came from.
    std::string ResumeMarker() const;
    // The partial download continued from, or -1 when there is none of this file.
    int64_t ResumableBytes() const;
    void CloseSession();

    const Direction direction_;
    const Login login_;
    const std::string deviceFile_;
    const std::string localPath_;
    std::atomic<int> progress_{0};
    int session_ = -1;
    int64_t offset_ = 0;  // where the transfer continues
    int64_t size_ = 0;    // upload: the local file's size; download: the bytes the device sends
    DWORD localFailure_ = ERROR_SUCCESS;  // the worker's; read once it has ended
};

// The name a device knows a local file by: the part after the last separator.
std::string BaseName(const std::string& path);
// Year, month and day from the leading digits of a device file name ("20240102_..."); 0 when absent.
struct RecordDate {
    int year = 0, month = 0, day = 0;
};
RecordDate DateOfDeviceFile(const std::string& name);

}  // namespace pallox
