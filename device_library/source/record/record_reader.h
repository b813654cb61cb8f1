// Reads record files: the header, the key-frame index and the frames. The one reader of the
// library (players, clip export, tools).
//
// The index tail is trusted only when it is whole and consistent (entries ascending, inside the
// frame area, each pointing at a key-frame header). Otherwise (a recording cut short by a crash
// or a full disk) the index is rebuilt by scanning the frames from the start, and the frame area
// ends before the first header that is implausible or runs past the end of the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "record_format.h"

namespace pallox::record {

class RecordReader {
public:
    enum class OpenResult {
        kOk,
        kCannotOpen,  // the file cannot be opened
        kNotRecord,   // no signature, or shorter than the header
    };

    RecordReader() = default;
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    OpenResult Open(const std::string& nativePath);
    void Close();

    const StreamInfo& Info() const { return info_; }
    const std::vector<IndexEntry>& Index() const { return index_; }
    // True when the index came from the file's tail, false when it was rebuilt by scanning.
    bool IndexFromTail() const { return indexFromTail_; }
    // Offset just past the last whole frame.
    int64_t FramesEnd() const { return framesEnd_; }
    int64_t FileSize() const { return fileSize_; }

    struct Frame {
        int64_t offset = 0;  // of its frame header
        FrameHeader header;
    };
    // Reads the frame whose header is at offset: its header and, when data is given, its bytes
    // (data is resized to the length). False past the frame area or on a read error.
    bool ReadFrame(int64_t offset, Frame* frame, std::vector<uint8_t>* data);
    // The offset after a frame.
    static int64_t NextOffset(const Frame& frame) {
        return frame.offset + kFrameHeaderSize + static_cast<int64_t>(frame.header.length);
    }

private:
    bool ReadAt(int64_t offset, void* buffer, size_t length);
    bool LoadIndexTail();
    void ScanFrames();

    std::FILE* file_ = nullptr;
    StreamInfo info_;
    std::vector<IndexEntry> index_;
    bool indexFromTail_ = false;
    int64_t fileSize_ = 0;
    int64_t framesEnd_ = 0;
};

// The entry of the last key frame at or before a timestamp (the first entry when the timestamp
// lies before it); null for an empty index.
const IndexEntry* KeyFrameAtOrBefore(const std::vector<IndexEntry>& index, uint32_t timestamp);

}  // namespace pallox::record
