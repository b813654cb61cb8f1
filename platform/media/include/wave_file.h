// RIFF WAVE images of PCM sound: the reader behind PlaySound and the header of the file sink.
//
// Layout (little-endian): "RIFF", u32 size of what follows, "WAVE", then chunks of a 4-letter
// id, a u32 size and the data padded to an even length. "fmt " holds u16 format tag (1 PCM),
// u16 channels, u32 sample rate, u32 bytes per second, u16 block alignment, u16 bits per
// sample; "data" holds the samples. Other chunks are skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "audio_device.h"

namespace px::media {

struct WaveImage {
    PcmFormat format;
    const uint8_t* samples = nullptr;  // inside the parsed image
    size_t bytes = 0;                  // whole frames
};

// The image's format and samples, or nothing when it is not a playable PCM WAVE image. Never
// reads beyond `size`: a RIFF or data size that claims more is cut to what is there.
std::optional<WaveImage> ParseWave(const uint8_t* image, size_t size);

// The size a RIFF image declares for itself (8 + its RIFF size), 0 when the first 12 bytes
// are not a RIFF WAVE header.
size_t DeclaredWaveSize(const uint8_t* header);

constexpr size_t kWaveHeaderBytes = 44;
// The header of a canonical PCM WAVE file whose data chunk holds `dataBytes`.
std::array<uint8_t, kWaveHeaderBytes> WaveHeader(const PcmFormat& format, uint32_t dataBytes);

}  // namespace px::media
