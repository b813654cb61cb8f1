#include "record_writer.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "little_endian.h"

namespace pallox::record {

RecordWriter::RecordWriter(px::Clock& clock, size_t bufferSize, uint32_t flushIntervalMs)
    : clock_(clock),
      flushIntervalMs_(flushIntervalMs),
      buffer_(bufferSize > size_t(kFileHeaderSize) ? bufferSize : size_t(kFileHeaderSize)) {}

RecordWriter::~RecordWriter() {
    if (fd_ >= 0) Close();
}

bool RecordWriter::Open(const std::string& nativePath) {
    if (fd_ >= 0) Close();
    int fd = ::open(nativePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st {};
    fd_ = fd;
    path_ = nativePath;
    regularFile_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    fill_ = 0;
    filePosition_ = 0;
    onDisk_ = 0;
    firstKeyEnd_ = 0;
    lastFlush_ = clock_.now();
    headerWritten_ = false;
    failed_ = false;
    info_ = {};
    index_.clear();
    return true;
}

void RecordWriter::WriteHeader(const StreamInfo& info) {
    if (fd_ < 0) return;
    info_ = info;
    uint8_t header[kFileHeaderSize];
    std::memcpy(header, kSignature, kSignatureSize);
    PutStreamInfo(info, header + kSignatureSize);
    headerWritten_ = true;
    Append(header, sizeof header);
}

void RecordWriter::UpdateStreamInfo(const StreamInfo& info) {
    info_ = info;
    if (fd_ < 0 || !headerWritten_ || failed_) return;
    uint8_t bytes[kStreamInfoSize];
    PutStreamInfo(info, bytes);
    if (filePosition_ < kFileHeaderSize) {
        // Still in the buffer.
        std::memcpy(buffer_.data() + kSignatureSize, bytes, kStreamInfoSize);
        return;
    }
    if (::pwrite(fd_, bytes, kStreamInfoSize, kSignatureSize) != kStreamInfoSize) failed_ = true;
}

bool RecordWriter::WriteFrame(const FrameHeader& header, const uint8_t* data) {
    if (fd_ < 0 || !headerWritten_ || header.length > kMaxFrameLength) return false;
    if (header.IsKeyFrame()) index_.push_back({Position(), header.timestamp});
    uint8_t bytes[kFrameHeaderSize];
    PutFrameHeader(header, bytes);
    Append(bytes, sizeof bytes);
    Append(data, header.length);
    if (header.IsKeyFrame() && firstKeyEnd_ == 0) firstKeyEnd_ = Position();
    if (clock_.now() - lastFlush_ >= flushIntervalMs_) Flush();
    return !failed_;
}

RecordWriter::CloseResult RecordWriter::Close() {
    if (fd_ < 0) return CloseResult::kClosed;
    if (!index_.empty()) {
        uint8_t entry[kIndexEntrySize];
        Append(reinterpret_cast<const uint8_t*>(kIndexBegin), kIndexBeginSize);
        for (const IndexEntry& e : index_) {
            PutIndexEntry(e, entry);
            Append(entry, sizeof entry);
        }
        uint8_t count[4];
        px::PutLe32(count, static_cast<uint32_t>(index_.size()));
        Append(count, sizeof count);
        Append(reinterpret_cast<const uint8_t*>(kIndexEnd), kIndexEndSize);
    }
    Flush();
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    CloseResult result = failed_ ? CloseResult::kWriteFailed : CloseResult::kClosed;
    // A file without a whole key frame on the disk holds nothing a player could show.
    if (index_.empty() || onDisk_ < firstKeyEnd_) {
        if (regularFile_) ::unlink(path_.c_str());
        if (!failed_) result = CloseResult::kDeletedEmpty;
    }
    headerWritten_ = false;
    index_.clear();
    return result;
}

void RecordWriter::Append(const uint8_t* data, size_t length) {
    while (length > 0) {
        size_t room = buffer_.size() - fill_;
        if (room == 0) {
            Flush();
            room = buffer_.size();
        }
        size_t n = length < room ? length : room;
        std::memcpy(buffer_.data() + fill_, data, n);
        fill_ += n;
        data += n;
        length -= n;
    }
}

void RecordWriter::Flush() {
    lastFlush_ = clock_.now();
    if (fill_ == 0) return;
    WriteOut(buffer_.data(), fill_);
    filePosition_ += static_cast<int64_t>(fill_);
    fill_ = 0;
}

void RecordWriter::WriteOut(const uint8_t* data, size_t length) {
    if (failed_) return;
    while (length > 0) {
        ssize_t n = ::write(fd_, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return;
        }
        data += n;
        length -= static_cast<size_t>(n);
        onDisk_ += n;
    }
}

}  // namespace pallox::record
