/*
 * Negotiates a transfer on the caller's thread and moves the bytes on a worker. The request opens
 * the session and settles the size and the offset before the worker starts, so the worker can use
 * them without a lock. Progress is atomic because callers poll it during the run, while the local
 * failure may be read only after the end. The worker returns early on any error, so a progress of
 * 100 is what tells success from failure.
 */
#include "file_transfer.h"

#include "json_packet.h"
#include "ke_trans.h"
#include "p2p_transport.h"

#include "volumes.h"
#include "winclock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace pallox {
namespace {

using FilePtr = std::unique_ptr<FILE, decltype(&std::fclose)>;

// A failed open gives an empty pointer, for which the deleter is not called.
FilePtr OpenLocal(const std::string& path, const char* mode) {
    return FilePtr(std::fopen(px::NativePath(path).c_str(), mode), &std::fclose);
}

int64_t LocalFileSize(const std::string& path) {
    FilePtr file = OpenLocal(path, "rb");
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return -1;
    return std::ftell(file.get());
}

std::string ReadSmallFile(const std::string& path) {
    FilePtr file = OpenLocal(path, "rb");
    char text[1024];
    // A missing file reads as empty text, and anything past 1024 bytes is cut off. Neither can
    // equal a resume marker, which has at least two newlines and is compared whole, so such a
    // download starts from 0.
    const size_t length = file ? std::fread(text, 1, sizeof text, file.get()) : 0;
    return std::string(text, length);
}

}  // namespace

// Both separators count, so "C:\video/a.mp4" gives "a.mp4"; a path without one is returned whole.
std::string BaseName(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

RecordDate DateOfDeviceFile(const std::string& name) {
    long value = 0;
    for (char c : name.substr(0, name.find('_'))) {
        // Stopping once the value has nine digits keeps it at 999999999 or less, which fits a
        // 32-bit long.
        if (c < '0' || c > '9' || value > 99999999) break;
        value = value * 10 + (c - '0');
    }
    // For 20240102 the divisions give 2024, then 102 / 100 = 1, then 2.
    return {static_cast<int>(value / 10000), static_cast<int>(value % 10000 / 100),
            static_cast<int>(value % 100)};
}

CKEFileTransfer::CKEFileTransfer(Direction direction, Login login, std::string deviceFile,
                                 std::string localPath)
    : direction_(direction),
      login_(std::move(login)),
      deviceFile_(std::move(deviceFile)),
      localPath_(std::move(localPath)) {}

CKEFileTransfer::~CKEFileTransfer() {
    // The worker uses the session, so it has to end before the session is closed.
    Stop();
    CloseSession();
}

std::unique_ptr<CKEFileTransfer> CKEFileTransfer::StartUpload(Login login, std::string localPath) {
    std::unique_ptr<CKEFileTransfer> transfer(
        new CKEFileTransfer(Direction::kUpload, std::move(login), {}, std::move(localPath)));
    // On failure the object is destroyed on return, which also closes any session it opened.
    if (!transfer->Request() || transfer->Start() < 0) return nullptr;
    return transfer;
}

std::unique_ptr<CKEFileTransfer> CKEFileTransfer::StartDownload(Login login, std::string deviceFile,
                                                                std::string localPath) {
    std::unique_ptr<CKEFileTransfer> transfer(new CKEFileTransfer(
        Direction::kDownload, std::move(login), std::move(deviceFile), std::move(localPath)));
    if (!transfer->Request() || transfer->Start() < 0) return nullptr;
    return transfer;
}

bool CKEFileTransfer::WaitEnd(DWORD ms, int* percent) {
    bool ended = Wait(ms);
    // Read after the wait, so when the worker has ended this is the final value.
    if (percent) *percent = progress_.load();
    return ended;
}

void CKEFileTransfer::Stop() {
    RequestStop();
    Wait(INFINITE);
}

void CKEFileTransfer::CloseSession() {
    if (session_ >= 0) Transport().Close(session_);
    session_ = -1;
}

// 100 is for the transfer that has finished, so a running one shows at most 99.
void CKEFileTransfer::SetProgress(int64_t done, int64_t total) {
    // An empty file has no ratio to show; its progress goes from 0 straight to 100.
    if (total <= 0) return;
    progress_.store(static_cast<int>(std::clamp<double>(double(done) * 100.0 / double(total), 0.0, 99.0)));
}

bool CKEFileTransfer::Exchange(const std::string& command, CJsonPacket& reply) {
    // The last byte of the zeroed buffer is kept back, so the text handed to the parser ends in
    // NUL.
    char text[4096] = {};
    if (SendCommand(session_, kCodeCommand, command) < 0) return false;
    if (ReadCommandReply(session_, nullptr, text, sizeof text - 1) < 0) return false;
    return reply.Parse(text);
}

bool CKEFileTransfer::Request() {
    CloseSession();
    session_ = Transport().Connect(login_.did.c_str());
    if (session_ < 0) return false;
    Transport().Check(session_);
    bool accepted = direction_ == Direction::kUpload ? RequestUpload() : RequestDownload();
    if (!accepted) CloseSession();
    return accepted;
}

bool CKEFileTransfer::RequestUpload() {
    size_ = LocalFileSize(localPath_);
    if (size_ < 0) return false;
    CJsonPacket command = CJsonPacket::Command("upload_file_request", 204);
    command.AddString("filename", BaseName(localPath_));
    command.AddNumber("filesize", double(size_));
    command.AddString("user", login_.user);
    command.AddString("pwd", login_.password);
    CJsonPacket reply;
    if (!Exchange(command.Print(), reply) || ReplyResult(reply) != 0) return false;
    // A missing number reads as -1 and fails the check below. An offset equal to the size is
    // accepted and leaves nothing to send.
    offset_ = reply.GetInt64("offsize");
    // An offset outside the file cannot be resumed from.
    return offset_ >= 0 && offset_ <= size_;
}

std::string CKEFileTransfer::ResumeMarker() const { return login_.did + "\n" + deviceFile_ + "\n"; }

int64_t CKEFileTransfer::ResumableBytes() const {
    // The part file's length counts only if the marker names this device and file, so bytes of
    // another recording are never continued.
    return ReadSmallFile(MarkerPath()) == ResumeMarker() ? LocalFileSize(PartPath()) : -1;
}

bool CKEFileTransfer::RequestDownload() {
    offset_ = std::max<int64_t>(ResumableBytes(), 0);
    const int answer = AskForDownload();
    // Only a refusal (-1) of a non-zero offset is worth a second try. With no usable answer (0)
    // the request fails at once, and at offset 0 there is nothing left to fall back to.
    if (answer >= 0 || offset_ == 0) return answer > 0;
    // Refused from where the partial file ends (the device's file may have changed): from 0.
    offset_ = 0;
    // The zero offset also makes ReceiveDownload truncate the old part file instead of appending
    // to it.
    return AskForDownload() > 0;
}

// 1 accepted, -1 refused by the device, 0 no usable answer.
int CKEFileTransfer::AskForDownload() {
    RecordDate date = DateOfDeviceFile(deviceFile_);
    CJsonPacket command = CJsonPacket::Command("download_file_request", 206);
    command.AddString("filename", deviceFile_);
    command.AddNumber("offset", double(offset_));
    command.AddString("user", login_.user);
    command.AddString("pwd", login_.password);
    command.AddNumber("year", date.year);
    command.AddNumber("month", date.month);
    command.AddNumber("date", date.day);
    CJsonPacket reply;
    if (!Exchange(command.Print(), reply)) return 0;
    if (ReplyResult(reply) != 0) return -1;
    size_ = reply.GetInt64("filesize");
    // A size of 0 is valid: an empty file, or a part that is already complete.
    return size_ >= 0 ? 1 : 0;
}

void* CKEFileTransfer::Thread() {
    ThreadStarted();
    if (direction_ == Direction::kUpload)
        Upload();
    else
        Download();
    return nullptr;
}

void CKEFileTransfer::Upload() {
    // A second request, now from the worker, announces the data with the offset just agreed; no
    // byte goes out until the device accepts it.
    CJsonPacket command = CJsonPacket::Command("upload_file", 205);
    command.AddString("filename", BaseName(localPath_));
    command.AddNumber("filesize", double(size_));
    command.AddNumber("offset", double(offset_));
    CJsonPacket reply;
    if (!Exchange(command.Print(), reply) || ReplyResult(reply) != 0) return;

    FilePtr file = OpenLocal(localPath_, "rb");
    if (!file || std::fseek(file.get(), static_cast<long>(offset_), SEEK_SET) != 0) return;
    progress_.store(0);
    int64_t sent = 0;
    char chunk[kChunkSize];
    while (offset_ + sent < size_) {
        // Capped by what is left of the announced size, so a file that grows meanwhile is not sent
        // beyond it. With size 12000, offset 5000 and 5120 sent, the last chunk is 1880 bytes.
        size_t want = static_cast<size_t>(std::min<int64_t>(kChunkSize, size_ - offset_ - sent));
        size_t got = std::fread(chunk, 1, want, file.get());
        if (got == 0) return;  // the file shrank or cannot be read
        // A short write leaves the rest of the chunk to send again.
        size_t done = 0;
        while (done < got) {
            // Checked before every write, so a stop takes effect within a chunk, even while the
            // channel accepts nothing.
            if (IsStopRequested()) return;
            int written = WriteChannel(session_, kChannelUpload, chunk + done, static_cast<int>(got - done));
            if (written < 0) return;
            Sleep(10);
            done += static_cast<size_t>(written);
        }
        sent += static_cast<int64_t>(got);
        SetProgress(sent + offset_, size_);
    }
    progress_.store(100);
}

void CKEFileTransfer::Download() {
    if (ReceiveDownload()) {
        // The marker goes only after the rename succeeds; if the rename fails, the part and its
        // marker both stay for a later attempt.
        if (std::rename(px::NativePath(PartPath()).c_str(), px::NativePath(localPath_).c_str()) != 0) {
            LocalWriteFailed();
            return;
        }
        std::remove(px::NativePath(MarkerPath()).c_str());
        progress_.store(100);
    } else if (LocalFileSize(PartPath()) == 0) {
        // Nothing to continue from.
        std::remove(px::NativePath(PartPath()).c_str());
        std::remove(px::NativePath(MarkerPath()).c_str());
    }
}

bool CKEFileTransfer::LocalWriteFailed() {
    // This must run straight after the failed call, before another one changes errno. An exceeded
    // quota or file size limit is reported as a full disk too.
    localFailure_ =
        errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
    return false;
}

bool CKEFileTransfer::ReceiveDownload() {
    // Appending continues at the end of the part file, which is the offset that was sent to the
    // device.
    FilePtr file = OpenLocal(PartPath(), offset_ == 0 ? "wb" : "ab");
    if (!file) return LocalWriteFailed();
    if (offset_ == 0) {
        // Written before the data, so that whatever of it arrives can be continued.
        FilePtr marker = OpenLocal(MarkerPath(), "wb");
        const std::string text = ResumeMarker();
        // The marker is closed at the end of this block, before the first data arrives. If it
        // cannot be written the download still runs, but cannot be resumed.
        if (marker) std::fwrite(text.data(), 1, text.size(), marker.get());
    }
    progress_.store(0);
    int64_t received = 0;
    int silentReads = 0;
    char chunk[kChunkSize];
    while (received < size_ && !IsStopRequested()) {
        // Passed as the room in the chunk and read back as the number of bytes received.
        int size = static_cast<int>(std::min<int64_t>(kChunkSize, size_ - received));
        int result = Transport().Read(session_, kChannelDownload, chunk, &size, kDownloadReadTimeoutMs);
        // A time-out is not an error by itself: it may still have delivered bytes, and otherwise
        // counts as a silent read.
        if (result < 0 && result != kPpcsTimeout) return false;
        if (size > 0) {
            silentReads = 0;
            // Flushing each chunk brings a full disk to light here and leaves the part file's
            // length in step with what was received.
            if (std::fwrite(chunk, 1, static_cast<size_t>(size), file.get()) != static_cast<size_t>(size) ||
                std::fflush(file.get()) != 0)
                return LocalWriteFailed();
            received += size;
            // The size counts only the bytes still to come: with offset 4000 and size 6000, the
            // first 1000 received show 50 percent.
            SetProgress(received + offset_, offset_ + size_);
        } else if (++silentReads >= kDownloadSilentReads) {
            return false;
        }
    }
    // The loop also ends on a stop request, which leaves the file incomplete.
    if (received < size_) return false;
    // Released so that the result of closing can be checked without a second close; the last write
    // errors may surface only here, and the file must be closed before it is renamed.
    return std::fclose(file.release()) == 0 || LocalWriteFailed();
}

}  // namespace pallox
