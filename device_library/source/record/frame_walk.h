// Frames in file order with damage passed over, read the same way by every reader of the library
// (the file player over each container, clip export, pallox-cli): where no whole frame stands, or
// a frame would run over a key frame of the index, reading goes on at the first key frame of the
// index beyond that position, and an entry of the index where no key frame stands is passed over
// the same way. So damage costs the rest of the group of pictures it hits, nothing after it.
//
// Positions are the container's own: file offsets, or frame numbers in AVIs.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "record_format.h"

namespace pallox::record {

// Positions [from, to) that were passed over.
struct Gap {
    int64_t from = 0;
    int64_t to = 0;
};

class FrameWalk {
public:
    // Reads the frame at a position: its header, its data when asked, and the position after it.
    // False where no whole, plausible frame stands.
    using ReadFrame =
        std::function<bool(int64_t position, FrameHeader* header, std::vector<uint8_t>* data, int64_t* next)>;

    // keyFrames: positions ascending; it outlives the walk.
    FrameWalk(ReadFrame read, const std::vector<IndexEntry>* keyFrames)
        : read_(std::move(read)), keyFrames_(keyFrames) {}

    // The next frame is read at position, and none at or past end.
    void Seek(int64_t position, int64_t end = std::numeric_limits<int64_t>::max());
    // The next frame and its data; false at the end.
    bool Next(FrameHeader* header, std::vector<uint8_t>* data);
    // Where the next frame is read.
    int64_t Position() const { return position_; }
    // What was passed over so far, in order, adjacent gaps joined.
    const std::vector<Gap>& Skipped() const { return skipped_; }

private:
    bool IsKeyFrameAt(int64_t position);
    bool RunsOverKeyFrame(int64_t next);
    // On at the next key frame after the damage at the position, or at the end.
    void PassDamage();

    const ReadFrame read_;
    const std::vector<IndexEntry>* const keyFrames_;
    int64_t position_ = 0;
    int64_t end_ = 0;
    bool landing_ = false;  // after damage: only a key frame is taken here
    bool atEnd_ = true;
    std::vector<Gap> skipped_;
};

// The first key frame of the index after a position; null when there is none.
const IndexEntry* KeyFrameAfter(const std::vector<IndexEntry>& index, int64_t position);

}  // namespace pallox::record
