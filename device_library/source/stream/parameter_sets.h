// Picture size (and, for H.264, the frame rate when the stream states it) from the sequence
// parameter set in a key frame, so that record files carry the stream's real values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pallox {

struct PictureFormat {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t frameRate = 0;  // 0 when the stream does not say
};

// Looks for the SPS among the NAL units of an Annex-B access unit. False when there is none or it
// cannot be read; the format is then left alone.
bool ReadPictureFormat(const uint8_t* data, size_t length, bool hevc, PictureFormat* format);

}  // namespace pallox
