// Files for the player's tests and benchmarks, from the same pictures in every container: record
// files written with the library's writer, AVI files written with the library's AVI writer (as
// clip export makes them) and legacy record files (laid out as legacy_reader.h describes).
// Pictures are libx264/libx265 output (or stand-in JPEG bytes), a key frame every `keyInterval`
// frames, with optional sound after each picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record_format.h"

namespace pallox::samples {

enum class Container { kRecord, kAvi, kLegacy };

struct SampleRecord {
    Container container = Container::kRecord;
    uint8_t videoCodec = record::kVideoH264;
    int frames = 60;
    int fps = 10;
    int keyInterval = 10;  // the encoder's: one key frame per second
    uint32_t firstTimestamp = 5000;
    // A sound frame after each picture: the device's 4-byte prefix and the payload of
    // SampleSound (G.711) or of camsim's sound loop (AAC). AVIs get the payloads as PCM chunks.
    bool sound = false;
    uint8_t soundCodec = record::kAudioAlaw;
    bool soundInHeader = true;     // false: the header says no sound, as some HEVC recordings do
    bool shortSoundFrame = false;  // one 2-byte sound frame, shorter than the prefix, after frame 0
    bool indexTail = true;  // record files; false: the file ends after the last frame, as after a crash
};

// The pictures of a sample, one per frame, each different from every other.
std::vector<std::vector<uint8_t>> SamplePictures(const SampleRecord& sample);

// The sound frames of a sample as the device sent them (4-byte prefix first), one per picture.
std::vector<std::vector<uint8_t>> SampleSounds(const SampleRecord& sample);

// Writes the file; the pictures are those of SamplePictures.
void WriteSampleRecord(const std::string& path, const SampleRecord& sample,
                       const std::vector<std::vector<uint8_t>>& pictures);

// The G.711 payload of frame k's sound (after the prefix).
std::vector<uint8_t> SampleSound(int frame);

// Where the frames of a record or legacy sample lie in its file, in file order.
struct SampleFrame {
    int64_t offset = 0;  // of its header
    int64_t end = 0;     // after its data
    bool sound = false;
    int number = 0;  // the picture, or the picture the sound follows
    bool key = false;
    uint32_t timestamp = 0;
};
std::vector<SampleFrame> SampleLayout(const SampleRecord& sample,
                                      const std::vector<std::vector<uint8_t>>& pictures);

}  // namespace pallox::samples
