// G.711 by the recommendation's segment rules. Encoding works on the 13-bit (A-law) or 14-bit
// (mu-law) magnitude of the sample, negative samples taken in one's complement as the
// recommendation's reference encoder does; decoding uses 256-entry tables built at compile time.
#include "codecs/g711.h"

#include <array>

namespace {

constexpr int16_t ExpandAlaw(uint8_t code) {
    code ^= 0x55;  // the even bits are transmitted inverted
    const int segment = (code >> 4) & 7;
    const int mantissa = code & 0x0F;
    // Adding 8, half the step of 16, puts the result mid-interval. Segments above 0 also restore
    // the implied leading bit, hence 0x108: 0xAA becomes 0xFF, segment 7 and mantissa 15, giving
    // 504 << 6 = 32256.
    int magnitude = (mantissa << 4) + 8;
    if (segment > 0) magnitude = ((mantissa << 4) + 0x108) << (segment - 1);
    return static_cast<int16_t>((code & 0x80) ? magnitude : -magnitude);
}

constexpr int16_t ExpandUlaw(uint8_t code) {
    code = static_cast<uint8_t>(~code);
    const int exponent = (code >> 4) & 7;
    const int mantissa = code & 0x0F;
    // The bias 0x84 is added before the shift and removed after it, so code 0xFF gives exactly 0
    // and 0x80 gives (252 << 7) - 132 = 32124.
    const int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return static_cast<int16_t>((code & 0x80) ? -magnitude : magnitude);
}

template <int16_t (*Expand)(uint8_t)>
constexpr std::array<int16_t, 256> MakeTable() {
    std::array<int16_t, 256> table{};
    // The counter is an int because a uint8_t would wrap before reaching 256.
    for (int i = 0; i < 256; ++i) table[i] = Expand(static_cast<uint8_t>(i));
    return table;
}

constexpr std::array<int16_t, 256> kAlawTable = MakeTable<ExpandAlaw>();
constexpr std::array<int16_t, 256> kUlawTable = MakeTable<ExpandUlaw>();

uint8_t CompressAlaw(int16_t sample) {
    // The complement maps -32768 to 32767, where negation would leave the 16-bit range.
    int magnitude = (sample < 0 ? ~sample : sample) >> 4;  // 12 bits
    int code = magnitude;
    if (magnitude > 15) {
        int segment = 1;
        // Halves until the leading bit is bit 4, which the subtraction then drops. Sample 1000
        // gives 62, then 31 in segment 2: 0x2F, sent as 0xFA.
        while (magnitude > 31) {
            magnitude >>= 1;
            ++segment;
        }
        code = (segment << 4) | (magnitude - 16);
    }
    if (sample >= 0) code |= 0x80;
    return static_cast<uint8_t>(code ^ 0x55);
}

uint8_t CompressUlaw(int16_t sample) {
    int biased = ((sample < 0 ? ~sample : sample) >> 2) + 33;  // 13-bit magnitude plus the bias
    // Without this cap 32767 would reach 8224 and segment 9, making 8 - segment negative.
    if (biased > 0x1FFF) biased = 0x1FFF;
    int segment = 1;
    for (int rest = biased >> 6; rest != 0; rest >>= 1) ++segment;
    // Segment and mantissa are stored inverted: sample 1000 gives 283, segment 4, mantissa 1, so
    // 0x4E and finally 0xCE.
    int code = ((8 - segment) << 4) | (0x0F - ((biased >> segment) & 0x0F));
    if (sample >= 0) code |= 0x80;
    return static_cast<uint8_t>(code);
}

int Prepare(G711State* state) {
    // A rejected law leaves the state's other fields as they were.
    if (!state || (state->law != 'a' && state->law != 'u')) return -1;
    state->alaw = state->law == 'a';
    state->expand = state->alaw ? kAlawTable.data() : kUlawTable.data();
    return 0;
}

}  // namespace

int G711InitDecoder(G711State* state) { return Prepare(state); }

int G711InitEncoder(G711State* state) { return Prepare(state); }

int G711Decode(const G711State* state, const uint8_t* bytes, uint16_t byteCount, int16_t* samples,
               uint16_t* sampleCount) {
    // Null input is accepted only with a zero count; output needs room for byteCount samples.
    if (!state || !state->expand || !samples || !sampleCount || (byteCount && !bytes)) return -1;
    for (int i = 0; i < byteCount; ++i) samples[i] = state->expand[bytes[i]];
    *sampleCount = byteCount;
    return 0;
}

int G711Encode(const G711State* state, const int16_t* samples, uint16_t sampleCount, uint8_t* bytes,
               uint16_t* byteCount) {
    // Encoding never reads the table; its pointer only shows that Prepare has succeeded and alaw
    // is set.
    if (!state || !state->expand || !bytes || !byteCount || (sampleCount && !samples)) return -1;
    if (state->alaw) {
        for (int i = 0; i < sampleCount; ++i) bytes[i] = CompressAlaw(samples[i]);
    } else {
        for (int i = 0; i < sampleCount; ++i) bytes[i] = CompressUlaw(samples[i]);
    }
    *byteCount = sampleCount;
    return 0;
}
