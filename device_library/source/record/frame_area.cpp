#include "frame_area.h"

#include <algorithm>
#include <cstring>

#include "little_endian.h"

namespace pallox::record {

namespace {

// Searching reads the file in blocks of this size.
constexpr size_t kSearchBlock = 64 * 1024;
// How far apart in time a frame found by searching and the frame after it may be: a receiver takes
// a jump of more than a minute for a broken timestamp.
constexpr int64_t kResumeSpanMs = 60000;

}  // namespace

FrameHeader FrameArea::ParseHeader(const uint8_t* bytes) const {
    if (layout_.size == kFrameHeaderSize) return ParseFrameHeader(bytes);
    FrameHeader header = ParseFrameWord(px::GetLe32(bytes));
    header.timestamp = px::GetLe32(bytes + layout_.timestampAt);
    return header;
}

bool FrameArea::IndexTailAt(const uint8_t* bytes, size_t available) const {
    return layout_.endsAtIndexTail && available >= size_t(kIndexBeginSize) &&
           std::memcmp(bytes, kIndexBegin, kIndexBeginSize) == 0;
}

bool FrameArea::ReadFrame(int64_t offset, FrameHeader* header, std::vector<uint8_t>* data, int64_t* next) {
    uint8_t bytes[kFrameHeaderSize];
    if (offset < begin_ || offset > end_ - layout_.size || !read_(offset, bytes, size_t(layout_.size)) ||
        !IsPlausibleFrameWord(px::GetLe32(bytes)))
        return false;
    const FrameHeader parsed = ParseHeader(bytes);
    const int64_t after = offset + layout_.size + int64_t(parsed.length);
    if (after > end_) return false;
    if (data) {
        data->resize(parsed.length);
        if (parsed.length && !read_(offset + layout_.size, data->data(), parsed.length)) return false;
    }
    *header = parsed;
    *next = after;
    return true;
}

std::vector<IndexEntry> FrameArea::Scan(uint8_t soundCodec) {
    soundKind_ = soundCodec == kAudioNone || soundCodec == 0xFF ? 0 : soundCodec & 15;
    haveVideo_ = haveSound_ = false;
    std::vector<IndexEntry> keyFrames;
    int64_t offset = begin_, framesEnd = begin_;
    FrameHeader header;
    int64_t next = 0;
    while (offset < end_) {
        if (!ReadFrame(offset, &header, nullptr, &next)) {
            const std::optional<int64_t> resume = SearchFrom(offset);
            if (!resume) break;
            offset = *resume;
            continue;
        }
        if (header.IsKeyFrame()) keyFrames.push_back({offset, header.timestamp});
        if (header.audio) {
            haveSound_ = true;
            lastSound_ = header.timestamp;
        } else {
            haveVideo_ = true;
            lastVideo_ = header.timestamp;
        }
        offset = framesEnd = next;
    }
    end_ = framesEnd;
    return keyFrames;
}

std::optional<int64_t> FrameArea::SearchFrom(int64_t from) {
    // Blocks overlap by what a header or "BEGININDEX" needs beyond its first byte.
    const size_t overlap = size_t(std::max<int>(layout_.size, kIndexBeginSize)) - 1;
    std::vector<uint8_t> block;
    for (int64_t at = from; at < end_; at += int64_t(kSearchBlock)) {
        block.resize(size_t(std::min<int64_t>(int64_t(kSearchBlock + overlap), end_ - at)));
        if (!read_(at, block.data(), block.size())) return std::nullopt;
        const size_t positions = std::min(kSearchBlock, block.size());
        for (size_t i = 0; i < positions; ++i) {
            const uint8_t* bytes = block.data() + i;
            const size_t available = block.size() - i;
            if (IndexTailAt(bytes, available)) return std::nullopt;
            if (available < size_t(layout_.size)) return std::nullopt;
            if (IsPlausibleFrameWord(px::GetLe32(bytes)) &&
                IsResumePoint(at + int64_t(i), ParseHeader(bytes)))
                return at + int64_t(i);
        }
    }
    return std::nullopt;
}

bool FrameArea::IsResumePoint(int64_t offset, const FrameHeader& header) {
    // Every frame a receiver records carries data; small numbers (an index's entry count) look
    // like empty frames.
    if (header.length == 0) return false;
    if (header.audio) {
        if (header.length > kLargestLiveSoundFrame || (soundKind_ && header.kind != soundKind_) ||
            (haveSound_ && header.timestamp < lastSound_))
            return false;
    } else if (haveVideo_ && header.timestamp < lastVideo_) {
        return false;
    }
    const int64_t next = offset + layout_.size + int64_t(header.length);
    if (next > end_) return false;
    if (next == end_) return true;
    uint8_t bytes[kFrameHeaderSize];
    const size_t available = size_t(std::min<int64_t>(end_ - next, sizeof bytes));
    if (!read_(next, bytes, available)) return false;
    if (IndexTailAt(bytes, available)) return true;
    if (available < size_t(layout_.size) || !IsPlausibleFrameWord(px::GetLe32(bytes))) return false;
    // Pictures and sound of one stream lie close together in time; random bytes seldom do.
    const int64_t apart = int64_t(ParseHeader(bytes).timestamp) - int64_t(header.timestamp);
    return apart >= -kResumeSpanMs && apart <= kResumeSpanMs;
}

}  // namespace pallox::record
