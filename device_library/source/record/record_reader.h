// Reads record files: the header, the key-frame index and the frames. The one reader of the
// library (players, clip export, tools).
//
// The index tail is used as stored when its entry count and "BEGININDEX" check out: an entry
// that points at a damaged frame is passed over when reading reaches it (FrameWalk), never a
// reason to drop the index; only entries outside the frames are left out, and the rest are taken
// in file order. Otherwise (a recording cut short by a crash or a full disk, a damaged tail) the
// index is rebuilt by scanning the frames (FrameArea), which passes damage over to the next
// plausible frame header; the frames end where the last frame found ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame_area.h"
#include "frame_walk.h"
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
    int64_t FramesEnd() const { return area_.End(); }
    int64_t FileSize() const { return fileSize_; }

    struct Frame {
        int64_t offset = 0;  // of its frame header
        FrameHeader header;
    };
    // Reads the frame whose header is at offset: its header and, when data is given, its bytes
    // (data is resized to the length). False where no plausible header stands, past the frame
    // area or on a read error.
    bool ReadFrame(int64_t offset, Frame* frame, std::vector<uint8_t>* data);
    // The offset after a frame.
    static int64_t NextOffset(const Frame& frame) {
        return frame.offset + kFrameHeaderSize + static_cast<int64_t>(frame.header.length);
    }
    // The frames in file order over this reader's index, damage passed over; Seek it first.
    FrameWalk Walk();

private:
    bool ReadAt(int64_t offset, void* buffer, size_t length);
    bool LoadIndexTail();

    std::FILE* file_ = nullptr;
    StreamInfo info_;
    std::vector<IndexEntry> index_;
    bool indexFromTail_ = false;
    int64_t fileSize_ = 0;
    FrameArea area_{kRecordHeaders, [this](int64_t offset, void* buffer, size_t length) {
                        return ReadAt(offset, buffer, length);
                    }};
};

// The frames a clip export of seconds [startSeconds, endSeconds] reads: from the first frame
// (start 0) or from the first key frame later than startSeconds after the first key frame, up to
// the first key frame at least endSeconds after it (-1, or none that late: the end of the frames).
struct FrameSpan {
    int64_t from = 0;
    int64_t to = 0;
};
FrameSpan ClipSpan(const RecordReader& reader, int startSeconds, int endSeconds);

// The entry of the last key frame at or before a timestamp (the first entry when the timestamp
// lies before it); null for an empty index.
const IndexEntry* KeyFrameAtOrBefore(const std::vector<IndexEntry>& index, uint32_t timestamp);

}  // namespace pallox::record
