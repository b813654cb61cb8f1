/*
 * Rewrites the Annex-B bytes of an access unit into one uniform layout: parameter sets first,
 * delimiters and SEI removed, a four-byte start code before each unit. NormaliseAccessUnit splits
 * the input into views, filters and reorders those by NalType, and copies bytes only when building
 * the result. No state is kept between calls.
 */
#include "camsim/annexb.h"

#include <algorithm>

namespace camsim {
namespace {

constexpr int kH264Sei = 6, kH264Aud = 9, kH264Sps = 7, kH264Pps = 8;
constexpr int kHevcVps = 32, kHevcSps = 33, kHevcPps = 34, kHevcAud = 35, kHevcSeiPrefix = 39,
              kHevcSeiSuffix = 40;

// Offset of the first byte after a start code found at or after `from`, or npos.
size_t NextPayload(std::span<const uint8_t> s, size_t from, size_t* codeStart) {
    for (size_t i = from; i + 3 <= s.size(); ++i) {
        // For 00 00 00 01 67 the match is at i = 1: codeStart steps back to 0, so the extra zero
        // stays out of the preceding unit, and the payload starts at 4.
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            *codeStart = (i > from && s[i - 1] == 0) ? i - 1 : i;
            return i + 3;
        }
    }
    return std::span<const uint8_t>::extent;
}

bool Dropped(VideoCodec codec, int type) {
    if (codec == VideoCodec::kH264) return type == kH264Sei || type == kH264Aud;
    return type == kHevcAud || type == kHevcSeiPrefix || type == kHevcSeiSuffix;
}

}  // namespace

// The spans point into `stream`, which must outlive them. Bytes before the first start code are
// skipped; without one the result is empty.
std::vector<std::span<const uint8_t>> SplitNalUnits(std::span<const uint8_t> stream) {
    std::vector<std::span<const uint8_t>> units;
    size_t code = 0;
    size_t begin = NextPayload(stream, 0, &code);
    while (begin != std::span<const uint8_t>::extent) {
        size_t nextCode = stream.size();
        const size_t next = NextPayload(stream, begin, &nextCode);
        const size_t end = next == std::span<const uint8_t>::extent ? stream.size() : nextCode;
        if (end > begin) units.push_back(stream.subspan(begin, end - begin));
        begin = next;
    }
    return units;
}

// First byte 0x67 gives 7 in H.264, 0x40 gives 32 in HEVC; -1 matches no type constant.
int NalType(VideoCodec codec, std::span<const uint8_t> nal) {
    if (nal.empty()) return -1;
    return codec == VideoCodec::kH264 ? (nal[0] & 0x1F) : ((nal[0] >> 1) & 0x3F);
}

bool IsParameterSet(VideoCodec codec, int type) {
    if (codec == VideoCodec::kH264) return type == kH264Sps || type == kH264Pps;
    return type == kHevcVps || type == kHevcSps || type == kHevcPps;
}

std::vector<uint8_t> NormaliseAccessUnit(VideoCodec codec, std::span<const uint8_t> accessUnit) {
    auto units = SplitNalUnits(accessUnit);
    std::erase_if(units, [&](auto nal) { return Dropped(codec, NalType(codec, nal)); });
    // Parameter sets keep their relative order (VPS, SPS, PPS as the encoder wrote them).
    std::stable_partition(units.begin(), units.end(),
                          [&](auto nal) { return IsParameterSet(codec, NalType(codec, nal)); });
    std::vector<uint8_t> out;
    // Upper bound: kept payloads fit in the input's size, plus four start code bytes each.
    out.reserve(accessUnit.size() + 4 * units.size());
    for (auto nal : units) {
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), nal.begin(), nal.end());
    }
    return out;
}

}  // namespace camsim
