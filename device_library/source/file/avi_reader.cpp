/*
 * Reads back AVI files through the ContainerReader interface, using a picture's frame number as
 * its position. Opening checks the fixed header block, takes codec and rate from the stream
 * header, then loads the idx1 index into a table of video chunks and hands the key frames to the
 * base class. That order matters: the codec decides which chunks count as key frames, and the rate
 * turns frame numbers into timestamps. From then on the base class's walk calls ReadAt, which
 * looks a frame up in the table and checks it against the chunk header in the file.
 */
#include "avi_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "little_endian.h"

namespace pallox {

namespace {

// The stream lists are looked for only inside this block, and a file shorter than it does not
// open.
constexpr size_t kHeaderSize = 2048;
constexpr size_t kTotalFramesAt = 48;
constexpr size_t kWidthAt = 64;
constexpr size_t kHeightAt = 68;
constexpr int64_t kFirstChunkAt = 12;  // after "RIFF", its size and "AVI "
constexpr int64_t kChunkHeaderSize = 8;
// An entry holds the chunk id at 0, flags at 4, offset at 8 and length at 12, four bytes each.
constexpr size_t kIndexEntrySize = 16;
constexpr uint32_t kIndexKeyFrame = 0x10;
// Stream header (strh) fields.
constexpr size_t kStreamHandlerAt = 4;
constexpr size_t kStreamScaleAt = 20;
constexpr size_t kStreamRateAt = 24;
// The last field read is the rate, four bytes at 24, so a usable header has at least 28 bytes.
constexpr size_t kStreamHeaderMin = 28;
constexpr uint32_t kDefaultFrameRate = 30;
// No picture is larger than the video conduit of a file client.
constexpr uint32_t kMaxFrameLength = 0x400000;

// The literal's fifth char is its terminator and stays out of the comparison; upper and lower case
// differ.
bool IdIs(const uint8_t* at, const char (&id)[5]) { return std::memcmp(at, id, 4) == 0; }

// Calls visit(id, data, size) for each whole chunk in bytes [begin, end), padded to even sizes.
template <typename Visit>
void ForEachChunk(const uint8_t* bytes, size_t begin, size_t end, Visit visit) {
    for (size_t at = begin; at + kChunkHeaderSize <= end;) {
        const uint32_t size = px::GetLe32(bytes + at + 4);
        // The loop condition keeps this subtraction from wrapping. A chunk claiming more bytes
        // than are left ends the walk, so a list that runs past the header block is not visited at
        // all.
        if (size > end - at - kChunkHeaderSize) return;
        visit(bytes + at, bytes + at + kChunkHeaderSize, size_t(size));
        // A chunk with 5 bytes of data takes 8 + 5 + 1 = 14 bytes.
        at += kChunkHeaderSize + size + (size & 1);
    }
}

// A handler that matches none of the ids is taken as H.264 rather than refused.
uint8_t VideoCodecOf(const uint8_t* handler) {
    if (IdIs(handler, "mjpg") || IdIs(handler, "MJPG")) return record::kVideoMjpeg;
    if (IdIs(handler, "HEVC") || IdIs(handler, "hevc") || IdIs(handler, "H265") || IdIs(handler, "h265"))
        return record::kVideoHevc;
    return record::kVideoH264;
}

class LibraryAvi final : public ContainerReader {
public:
    LibraryAvi() : ContainerReader(Container::kAvi) {}

    bool Open(const std::string& nativePath) {
        uint8_t header[kHeaderSize];
        if (!file_.Open(nativePath) || !file_.ReadAt(0, header, sizeof header) || !IdIs(header, "RIFF") ||
            !IdIs(header + 8, "AVI ") ||
            std::memcmp(header + kAviSignatureOffset, record::kSignature, record::kSignatureSize) != 0)
            return false;
        info_.width = uint16_t(std::min<uint32_t>(px::GetLe32(header + kWidthAt), UINT16_MAX));
        info_.height = uint16_t(std::min<uint32_t>(px::GetLe32(header + kHeightAt), UINT16_MAX));
        // Sets scale_ and rate_, the divisors of the frame rate and of Timestamp, so it has to
        // come before both.
        if (!ReadVideoStreamHeader(header)) return false;
        // Rounds to the nearest whole rate: rate 30000 with scale 1001 gives (30000 + 500) / 1001
        // = 30.
        info_.frameRate = uint8_t(std::min<uint64_t>((uint64_t(rate_) + scale_ / 2) / scale_, UINT8_MAX));
        base_ = 0;
        total_ = Timestamp(px::GetLe32(header + kTotalFramesAt)) / 1000;
        return ReadIndex();
    }

private:
    // The codec and the rate of the first video stream, from the strl lists of the hdrl list.
    bool ReadVideoStreamHeader(const uint8_t* header) {
        // Shared by the nested visits, so the first usable video stream wins and later ones leave
        // its values alone.
        bool found = false;
        ForEachChunk(header, size_t(kFirstChunkAt), kHeaderSize,
                     [&](const uint8_t* id, const uint8_t* data, size_t size) {
                         if (!IdIs(id, "LIST") || size < 4 || !IdIs(data, "hdrl")) return;
                         ForEachChunk(
                             data, 4, size, [&](const uint8_t* id, const uint8_t* list, size_t listSize) {
                                 if (found || !IdIs(id, "LIST") || listSize < 4 || !IdIs(list, "strl"))
                                     return;
                                 ForEachChunk(list, 4, listSize,
                                              [&](const uint8_t* id, const uint8_t* strh, size_t strhSize) {
                                                  if (found || !IdIs(id, "strh") ||
                                                      strhSize < kStreamHeaderMin || !IdIs(strh, "vids"))
                                                      return;
                                                  found = true;
                                                  info_.videoCodec = VideoCodecOf(strh + kStreamHandlerAt);
                                                  scale_ = px::GetLe32(strh + kStreamScaleAt);
                                                  rate_ = px::GetLe32(strh + kStreamRateAt);
                                                  // Both values serve as divisors later; if either is
                                                  // zero the pair is replaced, as one without the
                                                  // other gives no rate.
                                                  if (scale_ == 0 || rate_ == 0)
                                                      scale_ = 1, rate_ = kDefaultFrameRate;
                                              });
                             });
                     });
        return found;
    }

    // The video chunks of the idx1 index (the last top-level chunk) and their key frames.
    bool ReadIndex() {
        int64_t at = kFirstChunkAt;
        uint8_t chunk[kChunkHeaderSize];
        for (;;) {
            // Also ends the search when there is no idx1: each pass moves on by at least 8 bytes
            // until a header no longer fits in the file.
            if (!file_.ReadAt(at, chunk, sizeof chunk)) return false;
            const uint32_t size = px::GetLe32(chunk + 4);
            if (IdIs(chunk, "idx1")) {
                // A cut-off index is read as far as the file goes, and the stated size cannot
                // force an allocation larger than the file.
                std::vector<uint8_t> entries(std::min<int64_t>(size, file_.size() - at - kChunkHeaderSize));
                if (!file_.ReadAt(at + kChunkHeaderSize, entries.data(), entries.size())) return false;
                return CollectVideoChunks(entries);
            }
            at += kChunkHeaderSize + size + (size & 1);
        }
    }

    bool CollectVideoChunks(const std::vector<uint8_t>& entries) {
        std::vector<record::IndexEntry> keyFrames;
        for (size_t at = 0; at + kIndexEntrySize <= entries.size(); at += kIndexEntrySize) {
            const uint8_t* e = entries.data() + at;
            if (!IdIs(e, "00dc")) continue;
            const bool key =
                info_.videoCodec == record::kVideoMjpeg || (px::GetLe32(e + 4) & kIndexKeyFrame) != 0;
            // Taken before the push, the table's size is this chunk's own frame number; skipped
            // entries, such as sound, do not count.
            if (key) keyFrames.push_back({int64_t(chunks_.size()), Timestamp(chunks_.size())});
            chunks_.push_back({px::GetLe32(e + 8), px::GetLe32(e + 12), key});
        }
        if (keyFrames.empty()) return false;
        SetKeyFrames(std::move(keyFrames), int64_t(chunks_.size()));
        return true;
    }

    // Milliseconds from the first frame; scale and rate are 32-bit, so the product is taken in
    // floating point and held within the timestamps' 32 bits.
    uint32_t Timestamp(uint64_t frame) const {
        // With scale 1 and rate 30, frame 90 gives 90 x 1000 x 1 / 30 = 3000 ms.
        return uint32_t(std::min(double(frame) * 1000.0 * scale_ / rate_, double(UINT32_MAX)));
    }

    bool ReadAt(int64_t position, Frame* frame, std::vector<uint8_t>* data, int64_t* next) override {
        if (position < 0 || uint64_t(position) >= chunks_.size()) return false;
        const Chunk& chunk = chunks_[size_t(position)];
        uint8_t header[kChunkHeaderSize];
        // The chunk header must repeat the index entry's id and length; a mismatch counts as
        // damage, and the caller's walk goes on at a later key frame.
        if (chunk.length > kMaxFrameLength || !file_.ReadAt(chunk.offset, header, sizeof header) ||
            !IdIs(header, "00dc") || px::GetLe32(header + 4) != chunk.length)
            return false;
        if (data) {
            data->resize(chunk.length);
            if (chunk.length && !file_.ReadAt(chunk.offset + kChunkHeaderSize, data->data(), chunk.length))
                return false;
        }
        *frame = {};
        frame->length = chunk.length;
        frame->kind = chunk.key ? record::kFrameTypeKey : record::kFrameTypeOther;
        frame->timestamp = Timestamp(uint64_t(position));
        *next = position + 1;
        return true;
    }

    struct Chunk {
        uint32_t offset;  // of the chunk's header, from the start of the file
        uint32_t length;
        bool key;
    };

    InputFile file_;
    uint32_t scale_ = 1;
    uint32_t rate_ = kDefaultFrameRate;
    // Video chunks in index order; a frame's position is its subscript here.
    std::vector<Chunk> chunks_;
};

}  // namespace

std::unique_ptr<ContainerReader> OpenLibraryAvi(const std::string& nativePath) {
    return OpenedReader<LibraryAvi>(nativePath);
}

}  // namespace pallox
