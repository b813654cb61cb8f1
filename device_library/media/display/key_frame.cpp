#include "key_frame.h"

namespace pallox {

namespace {

constexpr uint8_t kH264Sps = 7;
constexpr uint8_t kHevcVps = 32;

// The NAL unit whose header begins at `at` is the stream's key unit marker. The whole header is
// checked, not just the type bits, so a unit of the other codec is not taken for one: an H.264
// P slice (0x41) has the type bits of an HEVC VPS, but not its layer 0.
bool IsParameterSetStart(const uint8_t* data, size_t length, size_t at, bool hevc) {
    const uint8_t first = data[at];
    if (!hevc) return (first & 0x80) == 0 && (first & 0x1F) == kH264Sps;
    if (at + 1 >= length) return false;
    const uint8_t second = data[at + 1];
    // forbidden bit 0, type 32, layer id 0, temporal id + 1 not 0
    return first == (kHevcVps << 1) && (second & 0xF8) == 0 && (second & 0x07) != 0;
}

}  // namespace

bool IsKeyUnit(const uint8_t* data, size_t length, uint8_t codec) {
    if (codec == kCodecMjpeg) return length > 0;
    if (!data) return false;
    const bool hevc = codec == kCodecHevc;
    // A NAL header follows every 00 00 01 (a 4-byte start code ends in the same three bytes).
    for (size_t i = 0; i + 3 < length; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        if (IsParameterSetStart(data, length, i + 3, hevc)) return true;
        i += 2;
    }
    return false;
}

}  // namespace pallox
