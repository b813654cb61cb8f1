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

// The video receiver's view of one connection's frame timing: each frame's interval for the
// display's pacing, and a frame-rate estimate renewed over every 500 ms of intervals as the
// intervals counted per second, rounded, from 1 to 30 (0 ms intervals are left out).
class FrameRateEstimate {
public:
    struct Step {
        uint32_t interval = 0;  // ms since the previous frame; 0 for the first
        bool renewed = false;   // the first frame, or the frame that completed an estimate
        unsigned rate = 0;      // the new estimate, 0 when this frame did not complete one
    };
    // A frame that goes to the display.
    Step Next(uint32_t timestamp);
    // A frame that goes elsewhere (the spool of a stepped playback): the next interval counts
    // from it, the estimate leaves it out.
    void Pass(uint32_t timestamp);

private:
    bool first_ = true;
    uint32_t previous_ = 0;
    uint64_t accumulatedMs_ = 0;
    uint32_t counted_ = 0;  // intervals in accumulatedMs_
};

}  // namespace pallox
