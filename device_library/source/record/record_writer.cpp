/*
 * Builds a record file through a write buffer, noting each key frame's offset for the index that
 * Close appends. The calls go Open, WriteHeader, WriteFrame as often as needed, Close; frames are
 * refused until the header is written. Append gathers bytes and passes full buffers to WriteOut,
 * which sets failed_ on the first error and writes nothing afterwards. Two counters run side by
 * side: filePosition_ is the logical position and advances even after a failure, onDisk_ counts
 * only what the system accepted.
 */
#include "record_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "little_endian.h"
#include "write_lock.h"

namespace pallox::record {

RecordWriter::RecordWriter(px::Clock& clock, size_t bufferSize, uint32_t flushIntervalMs)
    : clock_(clock),
      bufferSize_(std::max(bufferSize, size_t(kFileHeaderSize))),
      flushIntervalMs_(flushIntervalMs) {}

RecordWriter::~RecordWriter() {
    if (fd_ >= 0) Close();
}

bool RecordWriter::Open(const std::string& nativePath) {
    if (fd_ >= 0) Close();
    try {
        buffer_.resize(bufferSize_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Not truncated before the lock is ours: a file another recording writes stays whole.
    int fd = ::open(nativePath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    struct stat st {};
    const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Anything but a regular file, a pipe for instance, is neither locked nor truncated, and Close
    // will not unlink it.
    if (fd >= 0 && regular &&
        (px::LockForWriting(fd) == px::WriteLock::kHeldElsewhere || ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        std::vector<uint8_t>().swap(buffer_);
        return false;
    }
    fd_ = fd;
    path_ = nativePath;
    regularFile_ = regular;
    fill_ = 0;
    filePosition_ = 0;
    onDisk_ = 0;
    firstKeyEnd_ = 0;
    lastFlush_ = clock_.Now();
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
    // Position() must be taken before Append, while it still points at this frame's header.
    if (header.IsKeyFrame()) index_.push_back({Position(), header.timestamp});
    uint8_t bytes[kFrameHeaderSize];
    PutFrameHeader(header, bytes);
    Append(bytes, sizeof bytes, data, header.length);
    if (header.IsKeyFrame() && firstKeyEnd_ == 0) firstKeyEnd_ = Position();
    // The interval is checked only here, so buffered bytes wait for the next frame when none
    // arrive.
    if (clock_.Now() - lastFlush_ >= flushIntervalMs_) Flush();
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
    // close can report a delayed write error, so its result counts as a failed write.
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
    std::vector<uint8_t>().swap(buffer_);
    return result;
}

void RecordWriter::Append(const uint8_t* data, size_t length, const uint8_t* more, size_t moreLength) {
    iovec parts[2] = {{const_cast<uint8_t*>(data), length}, {const_cast<uint8_t*>(more), moreLength}};
    size_t first = 0;
    size_t left = length + moreLength;
    // What fills the buffer goes out with it straight from the caller, in one write of the
    // buffer's size (writes of other sizes, out of step with the file's pages, cost the kernel
    // more than the copy saved); so do further whole buffers of it. Only the rest is copied.
    while (fill_ + left >= buffer_.size()) {
        // The buffer and at most both parts. The loop condition guarantees enough bytes to fill
        // the room, so first stays within parts.
        iovec out[3];
        int count = 0;
        out[count++] = {buffer_.data(), fill_};
        for (size_t room = buffer_.size() - fill_; room > 0;) {
            iovec& part = parts[first];
            size_t take = std::min(room, part.iov_len);
            out[count++] = {part.iov_base, take};
            part.iov_base = static_cast<uint8_t*>(part.iov_base) + take;
            part.iov_len -= take;
            if (part.iov_len == 0) ++first;
            room -= take;
            left -= take;
        }
        WriteOut(out, count);
        filePosition_ += static_cast<int64_t>(buffer_.size());
        fill_ = 0;
        lastFlush_ = clock_.Now();
    }
    for (; first < 2; ++first) {
        if (parts[first].iov_len == 0) continue;
        std::memcpy(buffer_.data() + fill_, parts[first].iov_base, parts[first].iov_len);
        fill_ += parts[first].iov_len;
    }
}

void RecordWriter::Flush() {
    lastFlush_ = clock_.Now();
    if (fill_ == 0) return;
    iovec staged{buffer_.data(), fill_};
    WriteOut(&staged, 1);
    filePosition_ += static_cast<int64_t>(fill_);
    fill_ = 0;
}

void RecordWriter::WriteOut(iovec* parts, int count) {
    while (!failed_) {
        // Empty parts are skipped first, so a writev result of 0 can only mean no progress and is
        // treated as a failure instead of being retried forever.
        while (count > 0 && parts->iov_len == 0) {
            ++parts;
            --count;
        }
        if (count == 0) return;
        ssize_t n = ::writev(fd_, parts, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return;
        }
        onDisk_ += n;
        // A short write may end inside a part; the finished parts are dropped and the next writev
        // resumes at the first unwritten byte.
        for (auto done = static_cast<size_t>(n); done > 0;) {
            size_t part = std::min(done, parts->iov_len);
            parts->iov_base = static_cast<uint8_t*>(parts->iov_base) + part;
            parts->iov_len -= part;
            done -= part;
            if (parts->iov_len == 0) {
                ++parts;
                --count;
            }
        }
    }
}

}  // namespace pallox::record
