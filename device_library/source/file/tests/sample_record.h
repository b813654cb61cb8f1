// Record files for tests and benchmarks, written with the library's writer: libx264/libx265
// pictures (or stand-in JPEG bytes), a key frame every `keyInterval` frames, and optional sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record_format.h"

namespace pallox::samples {

struct SampleRecord {
    uint8_t videoCodec = record::kVideoH264;
    int frames = 60;
    int fps = 10;
    int keyInterval = 10;          // the encoder's: one key frame per second
    uint32_t firstTimestamp = 5000;
    bool sound = false;            // a G.711 frame (4-byte prefix + 160 bytes) after each picture
    bool shortSoundFrame = false;  // one 2-byte sound frame, shorter than the prefix, after frame 0
    bool indexTail = true;         // false: the file ends after the last frame, as after a crash
};

// The pictures of a sample, one per frame, each different from every other.
std::vector<std::vector<uint8_t>> SamplePictures(const SampleRecord& sample);

// Writes the file; the pictures are those of SamplePictures.
void WriteSampleRecord(const std::string& path, const SampleRecord& sample,
                       const std::vector<std::vector<uint8_t>>& pictures);

// The sound payload of frame k (after the prefix).
std::vector<uint8_t> SampleSound(int frame);

}  // namespace pallox::samples
