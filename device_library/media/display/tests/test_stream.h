// Encoded test streams: solid-colour pictures through FFmpeg's encoders, as Annex B access units
// (H.264, HEVC) or JPEG files (MJPEG).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pallox::test {

struct Colour {
    uint8_t y, u, v;
};

// One access unit per colour; every `gop`-th starts a key unit. Empty when the encoder is missing.
// pixelFormat: an FFmpeg name ("yuv420p", "yuvj422p").
std::vector<std::vector<uint8_t>> Encode(const std::string& encoder, const std::string& pixelFormat,
                                         int width, int height, const std::vector<Colour>& colours, int gop);

}  // namespace pallox::test
