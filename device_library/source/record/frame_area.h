// The frames of a record file, or of a legacy record file: each behind a header whose first word
// holds the length, the kind and the audio bit, and which carries the frame's timestamp (12-byte
// headers in record files, 8-byte ones in legacy files).
//
// Without an index to trust, the frames are found by scanning: frame after frame from the first,
// and where a header is not a frame (damage, or the rest of a frame cut short), the scan searches
// forward for the next plausible header and goes on from there, so damage costs the bytes up to
// that header and not everything after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "record_format.h"

namespace pallox::record {

struct HeaderLayout {
    int size;              // bytes of a frame header
    int timestampAt;       // where the u32 timestamp stands in it
    bool endsAtIndexTail;  // "BEGININDEX" ends the frames (record files)
};
inline constexpr HeaderLayout kRecordHeaders{kFrameHeaderSize, 8, true};

// The largest sound frame a live stream brings (the audio receiver's buffer). Only a hint for
// finding frames again after damage: longer sound frames are read like any other.
inline constexpr uint32_t kLargestLiveSoundFrame = 4096;

class FrameArea {
public:
    // Reads length bytes at an offset of the file; false unless all were read.
    using ReadBytes = std::function<bool(int64_t offset, void* buffer, size_t length)>;

    FrameArea(HeaderLayout layout, ReadBytes read) : layout_(layout), read_(std::move(read)) {}

    // The frames lie in [begin, end).
    void SetBounds(int64_t begin, int64_t end) {
        begin_ = begin;
        end_ = end;
    }
    int64_t End() const { return end_; }

    // The frame whose header is at offset: its header, its data when asked (resized to its
    // length), and where the next header starts. False where no plausible header stands, where
    // the frame runs past the end, and on a read error.
    bool ReadFrame(int64_t offset, FrameHeader* header, std::vector<uint8_t>* data, int64_t* next);

    // Finds the frames from the beginning, passing damage over (see above), and ends the area
    // where the last frame found ends. soundCodec: the stream information's, which sound frames
    // found by searching must carry (any, when it names none).
    std::vector<IndexEntry> Scan(uint8_t soundCodec);

private:
    FrameHeader ParseHeader(const uint8_t* bytes) const;
    bool IndexTailAt(const uint8_t* bytes, size_t available) const;
    // The first offset from `from` on where frames go on; none when the frames end first (at the
    // end, or at "BEGININDEX").
    std::optional<int64_t> SearchFrom(int64_t from);
    // A header found by searching: a frame with data, whose length fits the file and what a
    // receiver takes, whose timestamp is not before the last one of its kind, and which is
    // followed by the end of the frames or by another plausible header at most a minute apart
    // in time.
    bool IsResumePoint(int64_t offset, const FrameHeader& header);

    const HeaderLayout layout_;
    const ReadBytes read_;
    int64_t begin_ = 0;
    int64_t end_ = 0;
    // While scanning: what the found frames tell about the next ones.
    uint8_t soundKind_ = 0;  // 0: any
    bool haveVideo_ = false, haveSound_ = false;
    uint32_t lastVideo_ = 0, lastSound_ = 0;
};

}  // namespace pallox::record
