// Writes one record file: the header at the first key frame, frames through a write buffer, and
// the key-frame index at the end. Not locked: the owner of a recording serialises its calls.
//
// The buffer is held only while a file is open: a client that never records keeps none.
//
// Write errors (a full disk) are remembered: later writes are dropped and Close reports them. The
// buffer goes to the file when it is full and at least every flush interval, so a process that
// dies loses at most that much; a file without its index tail is read by scanning.
//
// From Open to Close the writer holds the file's write lock (write_lock.h), so other processes
// (playback, the disk clean-up) can tell that the file is being recorded; a file that another
// writer holds is not opened, and so not truncated.
#pragma once

#include <sys/uio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "record_format.h"
#include "winclock.h"

namespace pallox::record {

class RecordWriter {
public:
    static constexpr size_t kDefaultBufferSize = 0x80000;
    static constexpr uint32_t kDefaultFlushIntervalMs = 2000;

    enum class CloseResult {
        kClosed,        // index written, file closed
        kDeletedEmpty,  // no key frame came: the file was removed
        kWriteFailed,   // a write failed; what reached the disk stays (readable by scanning) when
                        // it holds a whole key frame, else the file was removed
    };

    explicit RecordWriter(px::Clock& clock, size_t bufferSize = kDefaultBufferSize,
                          uint32_t flushIntervalMs = kDefaultFlushIntervalMs);
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Creates or truncates the file at a native path, locks it and takes the buffer. False when
    // it cannot be opened or another writer holds it.
    bool Open(const std::string& nativePath);
    bool IsOpen() const { return fd_ >= 0; }
    // Bytes of buffer held now.
    size_t BufferBytes() const { return buffer_.size(); }
    bool HeaderWritten() const { return headerWritten_; }
    bool Failed() const { return failed_; }

    // Signature and stream information; frames follow.
    void WriteHeader(const StreamInfo& info);
    // Rewrites the stream information in place, for values learnt after the header was written.
    void UpdateStreamInfo(const StreamInfo& info);
    const StreamInfo& Info() const { return info_; }

    // One frame: its header (adding an index entry for a key frame) and its data. False, writing
    // nothing, for data longer than the 20-bit length field or before the header.
    bool WriteFrame(const FrameHeader& header, const uint8_t* data);

    // Writes the index tail and closes; removes the file when it holds no key frame (none came, or
    // none reached the disk). Only regular files are removed.
    CloseResult Close();

    // Offset of the next byte written, buffered bytes included.
    int64_t Position() const { return filePosition_ + static_cast<int64_t>(fill_); }
    size_t KeyFrames() const { return index_.size(); }

private:
    // Adds data (and more after it) to the file through the buffer.
    void Append(const uint8_t* data, size_t length, const uint8_t* more = nullptr, size_t moreLength = 0);
    void Flush();
    // Writes the parts whole (advancing them), or fails the recording.
    void WriteOut(iovec* parts, int count);

    px::Clock& clock_;
    const size_t bufferSize_;
    const uint32_t flushIntervalMs_;
    std::vector<uint8_t> buffer_;
    size_t fill_ = 0;
    int fd_ = -1;
    std::string path_;
    bool regularFile_ = false;
    int64_t filePosition_ = 0;
    int64_t onDisk_ = 0;       // bytes the file system took
    int64_t firstKeyEnd_ = 0;  // where the first key frame ends; 0 before it
    uint64_t lastFlush_ = 0;
    bool headerWritten_ = false;
    bool failed_ = false;
    StreamInfo info_;
    std::vector<IndexEntry> index_;
};

}  // namespace pallox::record
