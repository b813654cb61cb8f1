#include "key_frame.h"

namespace pallox {

namespace {
constexpr uint8_t kH264Sps = 7;
constexpr uint8_t kHevcVps = 32;
}  // namespace

bool IsKeyUnit(const uint8_t* data, size_t length, uint8_t codec) {
    if (codec == kCodecMjpeg) return length > 0;
    if (!data) return false;
    const bool hevc = codec == kCodecHevc;
    // A NAL header follows every 00 00 01 (a 4-byte start code ends in the same three bytes).
    for (size_t i = 0; i + 3 < length; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        const uint8_t header = data[i + 3];
        const uint8_t type = hevc ? (header >> 1) & 0x3F : header & 0x1F;
        if (type == (hevc ? kHevcVps : kH264Sps)) return true;
        i += 2;
    }
    return false;
}

}  // namespace pallox
