// The 16-byte frame information in front of every media message, and what the receivers learn
// from it: codec bytes of the client and of record files, key flags, timestamps.
#pragma once

#include <cstdint>

namespace pallox {

inline constexpr int kMediaFrameInfoSize = 16;

// Frame codecs on the wire.
inline constexpr uint16_t kWireH264 = 78;
inline constexpr uint16_t kWireHevc = 80;
inline constexpr uint16_t kWireAac = 136;
inline constexpr uint16_t kWireAlaw = 138;

// Message code of an audio frame on the media channels.
inline constexpr uint32_t kMediaCodeAudio = 1;

struct MediaFrameInfo {
    uint16_t codec = 0;
    uint8_t flags = 0;
    uint32_t timestamp = 0;  // ms

    bool IsKeyFrame() const { return flags == 1; }
    uint8_t AudioRateIndex() const { return flags >> 2; }
};

MediaFrameInfo ParseMediaFrameInfo(const uint8_t in[kMediaFrameInfoSize]);
void PutMediaFrameInfo(const MediaFrameInfo& info, uint8_t out[kMediaFrameInfoSize]);

// 128 for HEVC, 96 for H.264 and any other value.
uint8_t VideoCodecByte(uint16_t wireCodec);
// 8 AAC, 1 G.711 A-law, 2 G.711 mu-law for any other value.
uint8_t AudioCodecByte(uint16_t wireCodec);

// Milliseconds from one timestamp to the next; 0 when the stream's clock went backwards (or
// jumped more than a minute), so that one bad timestamp does not wreck the pacing.
uint32_t TimestampInterval(uint32_t previous, uint32_t current);

}  // namespace pallox
