// Finds whether an access unit (Annex B byte stream) starts a key unit: it carries the
// sequence parameter set (H.264 NAL type 7) or the video parameter set (HEVC NAL type 32),
// wherever it stands among the unit's NAL units (after an AUD or SEI, 3- or 4-byte start codes).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pallox {

// Codec codes of a client and of record files.
inline constexpr uint8_t kCodecH264 = 96;
inline constexpr uint8_t kCodecHevc = 128;
inline constexpr uint8_t kCodecMjpeg = 26;

// Every MJPEG picture stands alone, so each one is a key unit.
bool IsKeyUnit(const uint8_t* data, size_t length, uint8_t codec);

}  // namespace pallox
