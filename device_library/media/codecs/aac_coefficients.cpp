// Spectral reconstruction: inverse quantisation, perceptual noise substitution and joint stereo.
#include "aac_fixed_point.h"
#include "aac_steps.h"
#include "aac_tables.h"

#include <algorithm>

namespace aac {
namespace {

constexpr int kScalefactorOffset = 100;

// x *= 2^(quarters / 4).
void scaleByQuarterPower(const int32_t* in, int32_t* out, int count, int quarters, bool negate) {
    const int32_t factor = kPow2QuarterQ30[quarters & 3];
    const int shift = (quarters >> 2) - 30;
    for (int i = 0; i < count; ++i) {
        const int32_t v = shiftRounded(static_cast<int64_t>(in[i]) * factor, shift);
        out[i] = clampToSpectrum(negate ? -static_cast<int64_t>(v) : v);
    }
}

// 1 / sqrt(energy) as a Q30 mantissa in (1, 2] and the power of two it is scaled by:
// result = mantissa * 2^-30 * 2^-exponent. Four Newton steps from a linear first guess.
int32_t inverseSqrt(uint64_t energy, int& exponent) {
    const int bits = 64 - __builtin_clzll(energy);
    exponent = (bits + 1) / 2;
    const int64_t m = 2 * exponent >= 30
                          ? static_cast<int64_t>(energy >> (2 * exponent - 30))
                          : static_cast<int64_t>(energy << (30 - 2 * exponent));  // [1/4, 1) in Q30
    constexpr int64_t kOne = int64_t{1} << 30;
    int64_t y = (kOne * 21) / 10 - (m * 115) / 100;
    for (int i = 0; i < 4; ++i) {
        const int64_t ySquared = (y * y) >> 30;
        const int64_t t = (m * ySquared) >> 30;
        y = (y * (3 * kOne - t)) >> 31;
    }
    return static_cast<int32_t>(y);
}

void fillNoise(uint32_t& seed, int32_t* out, int count, int energyQuarters) {
    uint64_t energy = 0;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        out[i] = static_cast<int32_t>(seed) >> 16;
        energy += static_cast<uint64_t>(static_cast<int64_t>(out[i]) * out[i]);
    }
    if (energy == 0) return;
    int exponent = 0;
    const int32_t inverse = inverseSqrt(energy, exponent);
    const int64_t gainQ29 = (static_cast<int64_t>(inverse) * kPow2QuarterQ30[energyQuarters & 3]) >> 31;
    const int shift = (energyQuarters >> 2) - exponent + kSpectrumFractionBits - 29;
    for (int i = 0; i < count; ++i) out[i] = clampToSpectrum(shiftRounded(out[i] * gainQ29, shift));
}

}  // namespace

void dequantise(ChannelState& ch) {
    const IcsInfo& ics = ch.ics;
    int window = 0;
    for (int g = 0; g < ics.numGroups; ++g) {
        for (int band = 0; band < ics.maxSfb; ++band) {
            const int type = ch.bandType[g][band];
            if (type == kZeroBand || type > kEscapeBook) continue;
            const int quarters = ch.scalefactor[g][band] - kScalefactorOffset;
            const int32_t factor = kPow2QuarterQ30[quarters & 3];
            // Always a right shift: at most 255 - 100 quarter steps up, against 43 fraction bits.
            const int shift = std::min(-((quarters >> 2) + kSpectrumFractionBits - 13 - 30), 62);
            const int64_t rounding = int64_t{1} << (shift - 1);
            const int start = ics.swbOffset[band];
            const int end = ics.swbOffset[band + 1];
            for (int w = window; w < window + ics.groupLength[g]; ++w) {
                int32_t* x = ch.spectrum + w * 128;
                for (int k = start; k < end; ++k) {
                    const int32_t q = x[k];
                    if (q == 0) continue;
                    const int64_t magnitude =
                        (int64_t{kPow43Q13[q < 0 ? -q : q]} * factor + rounding) >> shift;
                    x[k] = clampToSpectrum(q < 0 ? -magnitude : magnitude);
                }
            }
        }
        window += ics.groupLength[g];
    }
}

void substituteNoise(WorkingState& state, ChannelState& left, ChannelState* right) {
    ChannelState* channels[2] = {&left, right};
    for (ChannelState* ch : channels) {
        if (!ch || !ch->hasNoise) continue;
        const IcsInfo& ics = ch->ics;
        int window = 0;
        for (int g = 0; g < ics.numGroups; ++g) {
            for (int band = 0; band < ics.maxSfb; ++band) {
                if (ch->bandType[g][band] != kNoiseBand) continue;
                const bool shared = ch == right && state.msMaskPresent != 0 && state.msUsed[g][band] &&
                                    left.bandType[g][band] == kNoiseBand;
                const int start = ics.swbOffset[band];
                const int width = ics.swbOffset[band + 1] - start;
                for (int w = window; w < window + ics.groupLength[g]; ++w) {
                    int32_t* x = ch->spectrum + w * 128 + start;
                    if (shared) {
                        // The left band holds the same noise at the left energy: rescale it.
                        scaleByQuarterPower(left.spectrum + w * 128 + start, x, width,
                                            ch->scalefactor[g][band] - left.scalefactor[g][band], false);
                    } else {
                        fillNoise(state.noiseSeed, x, width, ch->scalefactor[g][band]);
                    }
                }
            }
            window += ics.groupLength[g];
        }
    }
}

void applyStereo(const WorkingState& state, ChannelState& left, ChannelState& right) {
    const IcsInfo& ics = left.ics;
    int window = 0;
    for (int g = 0; g < ics.numGroups; ++g) {
        for (int band = 0; band < ics.maxSfb; ++band) {
            const int rightType = right.bandType[g][band];
            const bool msUsed = state.msMaskPresent != 0 && state.msUsed[g][band];
            const bool intensity = rightType == kIntensityInPhase || rightType == kIntensityOutOfPhase;
            const bool midSide =
                msUsed && !intensity && rightType != kNoiseBand && left.bandType[g][band] != kNoiseBand;
            if (!intensity && !midSide) continue;
            const int start = ics.swbOffset[band];
            const int end = ics.swbOffset[band + 1];
            for (int w = window; w < window + ics.groupLength[g]; ++w) {
                int32_t* l = left.spectrum + w * 128;
                int32_t* r = right.spectrum + w * 128;
                if (intensity) {
                    bool negate = rightType == kIntensityOutOfPhase;
                    if (msUsed) negate = !negate;
                    scaleByQuarterPower(l + start, r + start, end - start, -right.scalefactor[g][band],
                                        negate);
                } else {
                    for (int k = start; k < end; ++k) {
                        const int64_t mid = l[k];
                        const int64_t side = r[k];
                        l[k] = clampToSpectrum(mid + side);
                        r[k] = clampToSpectrum(mid - side);
                    }
                }
            }
        }
        window += ics.groupLength[g];
    }
}

}  // namespace aac
