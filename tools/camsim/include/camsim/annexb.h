// Annex-B access units: splitting into NAL units and the normal form the camera sends.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "camsim/media_types.h"

namespace camsim {

// NAL units of an Annex-B byte stream, without their start codes.
std::vector<std::span<const uint8_t>> SplitNalUnits(std::span<const uint8_t> stream);

int NalType(VideoCodec codec, std::span<const uint8_t> nal);
bool IsParameterSet(VideoCodec codec, int nalType);  // VPS, SPS, PPS

// The camera's form of an access unit: every NAL behind a 4-byte start code, parameter sets
// first, no SEI or access-unit delimiter (encoders put version banners there).
std::vector<uint8_t> NormaliseAccessUnit(VideoCodec codec, std::span<const uint8_t> accessUnit);

}  // namespace camsim
