// The record file (".h265"): a 7-byte signature, 28 bytes of stream information, the frames each
// behind a 12-byte frame header, and an index of the key frames at the end:
//
//   "pvxnrkd" | stream info (28) | frame header (12) + data | ... |
//   "BEGININDEX" | N x {i64 offset of the key frame's header, u32 timestamp, u32 0} | u32 N | "ENDINDEX"
//
// All integers little-endian, written and read field by field.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pallox::record {

inline constexpr char kSignature[] = "pvxnrkd";
inline constexpr int kSignatureSize = 7;
inline constexpr int kStreamInfoSize = 28;
inline constexpr int kFileHeaderSize = kSignatureSize + kStreamInfoSize;  // frames start here
inline constexpr int kFrameHeaderSize = 12;
inline constexpr int kIndexEntrySize = 16;
inline constexpr char kIndexBegin[] = "BEGININDEX";
inline constexpr int kIndexBeginSize = 10;
inline constexpr char kIndexEnd[] = "ENDINDEX";
inline constexpr int kIndexEndSize = 8;
// "BEGININDEX" + u32 count + "ENDINDEX" around the entries.
inline constexpr int kIndexFrameSize = kIndexBeginSize + 4 + kIndexEndSize;
// The frame length field has 20 bits.
inline constexpr uint32_t kMaxFrameLength = (1u << 20) - 1;

inline constexpr uint8_t kFrameTypeKey = 7;
inline constexpr uint8_t kFrameTypeOther = 1;

// Codec bytes of the stream information (and of a client's stream description).
inline constexpr uint8_t kVideoH264 = 96;
inline constexpr uint8_t kVideoHevc = 128;
inline constexpr uint8_t kVideoMjpeg = 26;
inline constexpr uint8_t kAudioNone = 0;
inline constexpr uint8_t kAudioAlaw = 1;
inline constexpr uint8_t kAudioMulaw = 2;
inline constexpr uint8_t kAudioAac = 8;
inline constexpr uint8_t kAudioG722 = 9;

struct StreamInfo {
    uint8_t videoCodec = 0;
    uint8_t audioCodec = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t audioFormat = 0;
    uint8_t frameRate = 0;  // 1 to 30 in written files
};

void PutStreamInfo(const StreamInfo& info, uint8_t out[kStreamInfoSize]);
StreamInfo ParseStreamInfo(const uint8_t in[kStreamInfoSize]);
// The rate written into files: 0 and values above 30 become 30.
uint8_t ClampFrameRate(unsigned rate);

struct FrameHeader {
    uint32_t length = 0;  // data bytes after the header, at most kMaxFrameLength
    bool audio = false;
    uint8_t kind = 0;    // video: frame type (7 key, 1 other); audio: audio codec & 15
    uint16_t width = 0;  // video only
    uint16_t height = 0;
    uint32_t timestamp = 0;

    bool IsKeyFrame() const { return !audio && kind == kFrameTypeKey; }
};

void PutFrameHeader(const FrameHeader& header, uint8_t out[kFrameHeaderSize]);
FrameHeader ParseFrameHeader(const uint8_t in[kFrameHeaderSize]);
// A header a writer of this format can have produced: bits 1 and 6 to 11 clear (writers put the
// length above bit 12 and the kind in bits 2 to 5, nothing else), a video frame of type 1 or 7.
bool IsPlausibleFrameHeader(const uint8_t in[kFrameHeaderSize]);
// The header's first word (length, kind, audio bit) alone, as legacy files carry it in their
// 8-byte frame headers: the length, audio and kind fields of a FrameHeader, and its plausibility.
uint32_t FrameWord(const FrameHeader& header);
FrameHeader ParseFrameWord(uint32_t word);
bool IsPlausibleFrameWord(uint32_t word);

struct IndexEntry {
    int64_t offset = 0;  // of the key frame's frame header
    uint32_t timestamp = 0;
};

void PutIndexEntry(const IndexEntry& entry, uint8_t out[kIndexEntrySize]);
IndexEntry ParseIndexEntry(const uint8_t in[kIndexEntrySize]);

}  // namespace pallox::record
