/*
 * Converts stream information, frame headers and index entries between structs and the
 * little-endian bytes of a record file. The Put functions fill arrays the caller owns and the
 * Parse functions read them back without judging the values, so plausibility is a separate
 * question asked on the raw bytes. A full frame header is the frame word followed by size and
 * timestamp.
 */
#include "record_format.h"

#include <cstring>

#include "little_endian.h"

namespace pallox::record {

void PutStreamInfo(const StreamInfo& info, uint8_t out[kStreamInfoSize]) {
    // Bytes 7 to 26 have no field of their own and stay 0 because of this.
    std::memset(out, 0, kStreamInfoSize);
    out[0] = info.videoCodec;
    out[1] = info.audioCodec;
    px::PutLe16(out + 2, info.width);
    px::PutLe16(out + 4, info.height);
    out[6] = info.audioFormat;
    out[27] = info.frameRate;
}

StreamInfo ParseStreamInfo(const uint8_t in[kStreamInfoSize]) {
    StreamInfo info;
    info.videoCodec = in[0];
    info.audioCodec = in[1];
    info.width = px::GetLe16(in + 2);
    info.height = px::GetLe16(in + 4);
    info.audioFormat = in[6];
    info.frameRate = in[27];
    return info;
}

uint8_t ClampFrameRate(unsigned rate) { return rate == 0 || rate > 30 ? 30 : static_cast<uint8_t>(rate); }

// The mask drops length bits above the 20th, so WriteFrame checks the length first. A key video
// frame of 100 bytes gives 100 << 12 | 7 << 2 = 409628.
uint32_t FrameWord(const FrameHeader& header) {
    return (header.length & kMaxFrameLength) << 12 | uint32_t(header.kind & 15) << 2 |
           (header.audio ? 1u : 0u);
}

FrameHeader ParseFrameWord(uint32_t word) {
    FrameHeader header;
    header.length = word >> 12;
    header.audio = (word & 1) != 0;
    header.kind = static_cast<uint8_t>(word >> 2 & 15);
    return header;
}

bool IsPlausibleFrameWord(uint32_t word) {
    constexpr uint32_t kClearBits = 0xFC2;  // bit 1 and bits 6 to 11
    if (word & kClearBits) return false;
    // An audio frame's kind is a codec number, so the two video types do not limit it.
    if (word & 1) return true;
    uint32_t type = word >> 2 & 15;
    return type == kFrameTypeKey || type == kFrameTypeOther;
}

void PutFrameHeader(const FrameHeader& header, uint8_t out[kFrameHeaderSize]) {
    px::PutLe32(out, FrameWord(header));
    px::PutLe16(out + 4, header.audio ? 0 : header.width);
    px::PutLe16(out + 6, header.audio ? 0 : header.height);
    px::PutLe32(out + 8, header.timestamp);
}

FrameHeader ParseFrameHeader(const uint8_t in[kFrameHeaderSize]) {
    FrameHeader header = ParseFrameWord(px::GetLe32(in));
    header.width = px::GetLe16(in + 4);
    header.height = px::GetLe16(in + 6);
    header.timestamp = px::GetLe32(in + 8);
    return header;
}

bool IsPlausibleFrameHeader(const uint8_t in[kFrameHeaderSize]) {
    return IsPlausibleFrameWord(px::GetLe32(in));
}

void PutIndexEntry(const IndexEntry& entry, uint8_t out[kIndexEntrySize]) {
    px::PutLe64(out, static_cast<uint64_t>(entry.offset));
    px::PutLe32(out + 8, entry.timestamp);
    px::PutLe32(out + 12, 0);
}

IndexEntry ParseIndexEntry(const uint8_t in[kIndexEntrySize]) {
    return {static_cast<int64_t>(px::GetLe64(in)), px::GetLe32(in + 8)};
}

}  // namespace pallox::record
