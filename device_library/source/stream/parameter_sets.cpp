/*
 * Walks an Annex-B access unit to its first sequence parameter set, removes the escape bytes and
 * reads the fields bit by bit up to the picture size, and for H.264 on to the timing. Fields have
 * variable length, so even unused ones must be read in their exact order. Both parsers work on a
 * copy of the caller's format and store it only on success. Damaged input shows up as an overrun
 * flag, which they test before trusting the size.
 */
#include "parameter_sets.h"

#include <vector>

namespace pallox {

namespace {

// Exp-Golomb bit reader over a NAL unit's payload with the emulation-prevention bytes removed.
// Reading past the end sets a flag instead of failing at once; callers check it at the end.
class BitReader {
public:
    explicit BitReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // Most significant bit first; bits past the end count as 0 and set the overrun flag.
    uint32_t Bits(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = value << 1 | Bit();
        return value;
    }
    uint32_t Bit() {
        if (position_ >= bytes_.size() * 8) {
            overrun_ = true;
            return 0;
        }
        uint32_t bit = bytes_[position_ / 8] >> (7 - position_ % 8) & 1;
        ++position_;
        return bit;
    }
    // The position may land beyond the end; Bit() then refuses to read, so no byte outside the
    // vector is touched.
    void Skip(size_t count) {
        position_ += count;
        if (position_ > bytes_.size() * 8) overrun_ = true;
    }
    // Counts leading zeros, then reads as many bits after the 1: 00101 has two zeros, so the value
    // is 3 + 1 = 4. The limit of 31 zeros keeps the shift and the sum within 32 bits, and the
    // overrun test ends the loop when the data runs out.
    uint32_t Ue() {
        int zeros = 0;
        while (!Bit()) {
            if (++zeros > 31 || overrun_) {
                overrun_ = true;
                return 0;
            }
        }
        return zeros ? ((1u << zeros) - 1 + Bits(zeros)) : 0;
    }
    // Maps the unsigned codes 1, 2, 3, 4 to 1, -1, 2, -2.
    int32_t Se() {
        uint32_t v = Ue();
        return v & 1 ? static_cast<int32_t>((v + 1) / 2) : -static_cast<int32_t>(v / 2);
    }
    bool Overrun() const { return overrun_; }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
    bool overrun_ = false;
};

std::vector<uint8_t> Unescape(const uint8_t* data, size_t length) {
    std::vector<uint8_t> out;
    out.reserve(length);
    int zeros = 0;
    for (size_t i = 0; i < length; ++i) {
        // 00 00 03 01 becomes 00 00 01. The zero count restarts after a dropped byte, so a
        // following 03 is kept unless two new zeros precede it.
        if (zeros >= 2 && data[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = data[i] == 0 ? zeros + 1 : 0;
        out.push_back(data[i]);
    }
    return out;
}

// False for a delta outside -128..127: the list, and the parameter set, are damaged.
bool SkipScalingList(BitReader& r, int size) {
    int last = 8, next = 8;
    for (int j = 0; j < size && !r.Overrun(); ++j) {
        // Once next is 0 the rest of the list has no deltas in the stream, so none may be read.
        // From the start value 8, a delta of -8 gives (8 - 8 + 256) % 256 = 0 and ends the
        // reading.
        if (next != 0) {
            const int32_t delta = r.Se();
            if (delta < -128 || delta > 127) return false;
            next = (last + delta + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
    return true;
}

// The cropping window of a sequence parameter set (a flag, then four offsets).
struct Crop {
    // 64 bits wide, so that sums of two 32-bit offsets and their multiples cannot wrap.
    uint64_t left = 0, right = 0, top = 0, bottom = 0;
};

Crop ReadCrop(BitReader& r) {
    Crop crop;
    if (r.Bit()) {
        crop.left = r.Ue();
        crop.right = r.Ue();
        crop.top = r.Ue();
        crop.bottom = r.Ue();
    }
    return crop;
}

// Stores the coded size less the crop (in units of unitX by unitY samples); false when nothing is
// left or the size does not fit the 16-bit fields. The frame rate is cleared.
bool StoreCroppedSize(uint64_t width, uint64_t height, const Crop& crop, uint64_t unitX, uint64_t unitY,
                      PictureFormat* format) {
    const uint64_t cropX = (crop.left + crop.right) * unitX, cropY = (crop.top + crop.bottom) * unitY;
    // Tested before the subtraction, which would wrap for a crop larger than the picture. A coded
    // height of 1088 with a bottom offset of 4 in units of 2 loses 8 and gives 1080.
    if (cropX >= width || cropY >= height) return false;
    width -= cropX;
    height -= cropY;
    if (width > 0xFFFF || height > 0xFFFF) return false;
    format->width = static_cast<uint16_t>(width);
    format->height = static_cast<uint16_t>(height);
    format->frameRate = 0;
    return true;
}

bool ReadH264Sps(BitReader r, PictureFormat* format) {
    uint32_t profile = r.Bits(8);
    r.Skip(16);  // constraint flags, level
    r.Ue();      // seq_parameter_set_id
    // Profiles outside the list below do not send the chroma format; 1 (4:2:0) then applies.
    uint32_t chroma = 1;
    bool separateColour = false;
    static const uint32_t kHighProfiles[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    for (uint32_t p : kHighProfiles) {
        if (p != profile) continue;
        chroma = r.Ue();
        if (chroma == 3) separateColour = r.Bit();
        r.Ue();  // bit depths
        r.Ue();
        r.Bit();
        if (r.Bit()) {
            // Each list has its own presence flag: the first six hold 16 entries, the others 64,
            // and 4:4:4 has four more of them.
            for (int i = 0; i < (chroma == 3 ? 12 : 8); ++i)
                if (r.Bit() && !SkipScalingList(r, i < 6 ? 16 : 64)) return false;
        }
        break;
    }
    r.Ue();  // log2_max_frame_num_minus4
    uint32_t pocType = r.Ue();
    if (pocType == 0) {
        r.Ue();
    } else if (pocType == 1) {
        r.Bit();
        r.Se();
        r.Se();
        uint32_t cycle = r.Ue();
        // Bounds the loop below, whose count comes straight from the stream.
        if (cycle > 255) return false;
        for (uint32_t i = 0; i < cycle; ++i) r.Se();
    }
    r.Ue();   // max_num_ref_frames
    r.Bit();  // gaps
    uint64_t widthMbs = uint64_t(r.Ue()) + 1;
    uint64_t heightUnits = uint64_t(r.Ue()) + 1;
    uint32_t frameMbsOnly = r.Bit();
    // This flag is in the stream only when frame_mbs_only is 0; reading it otherwise would shift
    // all later fields.
    if (!frameMbsOnly) r.Bit();
    r.Bit();  // direct_8x8_inference
    const Crop crop = ReadCrop(r);
    // Last check before the size is used: reads past the end returned zeros, which could pass for
    // real values.
    if (r.Overrun() || chroma > 3) return false;
    const bool mono = chroma == 0 || separateColour;
    const uint64_t unitX = mono ? 1 : (chroma == 3 ? 1 : 2);
    // Without frame_mbs_only, heights count in field units, so both the crop unit and the coded
    // height double: 34 units give 34 * 16 * 2 = 1088 lines, cropped in steps of 4 for 4:2:0.
    const uint64_t unitY = (mono ? 1 : (chroma == 1 ? 2 : 1)) * (2 - frameMbsOnly);
    PictureFormat found = *format;
    if (!StoreCroppedSize(widthMbs * 16, heightUnits * 16 * (2 - frameMbsOnly), crop, unitX, unitY, &found))
        return false;
    // From here on an overrun no longer fails the call: the size is already known, and only the
    // frame rate stays 0.
    if (r.Bit()) {                                    // VUI
        if (r.Bit() && r.Bits(8) == 255) r.Skip(32);  // aspect ratio
        if (r.Bit()) r.Bit();                         // overscan
        if (r.Bit()) {                                // video signal type
            r.Skip(4);
            if (r.Bit()) r.Skip(24);
        }
        if (r.Bit()) {  // chroma location
            r.Ue();
            r.Ue();
        }
        if (r.Bit()) {  // timing
            uint32_t unitsInTick = r.Bits(32);
            uint32_t timeScale = r.Bits(32);
            if (!r.Overrun() && unitsInTick) {
                // A tick is one field, two to a frame, and the added unitsInTick rounds to
                // nearest: 60000 / 1001 gives 61001 / 2002 = 30. Rates that do not fit the 8-bit
                // field are left at 0.
                uint64_t fps = (uint64_t(timeScale) + unitsInTick) / (2 * uint64_t(unitsInTick));
                if (fps >= 1 && fps <= 255) found.frameRate = static_cast<uint8_t>(fps);
            }
        }
    }
    *format = found;
    return true;
}

bool ReadHevcSps(BitReader r, PictureFormat* format) {
    r.Skip(4);  // sps_video_parameter_set_id
    uint32_t maxSubLayersMinus1 = r.Bits(3);
    r.Bit();
    // profile_tier_level: general part, then the sub-layer flags and parts.
    r.Skip(2 + 1 + 5 + 32 + 4 + 43 + 1 + 8);
    // The 3-bit count is at most 7, so the index stays within the arrays.
    bool profilePresent[8] = {}, levelPresent[8] = {};
    for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent[i] = r.Bit();
        levelPresent[i] = r.Bit();
    }
    // When sub-layers exist, their flag pairs are padded to eight: with 2 of them, six more pairs
    // are skipped.
    if (maxSubLayersMinus1 > 0)
        for (uint32_t i = maxSubLayersMinus1; i < 8; ++i) r.Skip(2);
    for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[i]) r.Skip(88);
        if (levelPresent[i]) r.Skip(8);
    }
    r.Ue();  // sps_seq_parameter_set_id
    uint32_t chroma = r.Ue();
    if (chroma == 3) r.Bit();
    // Already in luma samples, unlike the macroblock counts of H.264; the width comes first in the
    // stream.
    uint64_t width = r.Ue(), height = r.Ue();
    const Crop crop = ReadCrop(r);
    if (r.Overrun() || chroma > 3) return false;
    const uint64_t unitX = chroma == 1 || chroma == 2 ? 2 : 1;
    const uint64_t unitY = chroma == 1 ? 2 : 1;
    PictureFormat found = *format;
    // Parsing stops at the size, so the frame rate stays 0 for HEVC.
    if (!StoreCroppedSize(width, height, crop, unitX, unitY, &found)) return false;
    *format = found;
    return true;
}

}  // namespace

bool ReadPictureFormat(const uint8_t* data, size_t length, bool hevc, PictureFormat* format) {
    size_t i = 0;
    while (i + 3 <= length) {
        // Next start code.
        if (!(data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)) {
            ++i;
            continue;
        }
        size_t begin = i + 3;
        size_t end = begin;
        // A unit also ends before the four-byte form 00 00 00 01, so that its extra zero is not
        // taken as payload.
        while (end + 3 <= length &&
               !(data[end] == 0 && data[end + 1] == 0 &&
                 (data[end + 2] == 1 || (data[end + 2] == 0 && end + 3 < length && data[end + 3] == 1))))
            ++end;
        // No start code follows, so the last unit takes the remaining bytes, including the two the
        // search could not test.
        if (end + 3 > length) end = length;
        i = end;
        if (begin >= end) continue;
        const int headerSize = hevc ? 2 : 1;
        // A unit with nothing after its header has no payload to parse.
        if (end - begin <= size_t(headerSize)) continue;
        const uint8_t type = hevc ? (data[begin] >> 1 & 0x3F) : (data[begin] & 0x1F);
        if (type != (hevc ? 33 : 7)) continue;
        BitReader reader(Unescape(data + begin + headerSize, end - begin - headerSize));
        // The first parameter set decides: if it cannot be read, later ones are not tried.
        return hevc ? ReadHevcSps(std::move(reader), format) : ReadH264Sps(std::move(reader), format);
    }
    return false;
}

}  // namespace pallox
