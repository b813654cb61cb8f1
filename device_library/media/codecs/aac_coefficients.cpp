// Spectral reconstruction: inverse quantisation, perceptual noise substitution and joint stereo.
#include "aac_steps.h"
#include "aac_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace aac {
namespace {

// out = in * factor, within the spectrum's limit (an infinite product clamps to it too).
void ScaleBand(const float* in, float* out, int count, float factor) {
    // Noise bands are scaled in place, so in and out may be the same array: each value is read
    // before its slot is written.
    for (int i = 0; i < count; ++i) out[i] = ClampSpectrum(in[i] * factor);
}

// A noise band: the generator's values scaled to the energy 2^(energy / 2).
void FillNoise(uint32_t& seed, float* out, int count, int energy) {
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps modulo 2^32. The seed is the caller's, so the sequence runs on
        // from window to window.
        seed = seed * 1664525u + 1013904223u;
        // Keeps the upper 16 bits as a signed value, -32768 to 32767.
        out[i] = static_cast<float>(static_cast<int32_t>(seed) >> 16);
        sum += out[i] * out[i];
    }
    // The squares add up to sum, so this factor brings them to 2^(energy / 2): energy 8 gives 4 /
    // sqrt(sum) and a total of 16. An all-zero band is left alone, which avoids dividing by zero.
    if (sum > 0) ScaleBand(out, out, count, Pow2Quarters(energy) / std::sqrt(sum));
}

}  // namespace

// Left goes first because a shared right band is made from the finished left one. Run this before
// ApplyStereo, whose intensity bands copy the left spectrum, noise included. A lone channel passes
// null for right.
void SubstituteNoise(WorkingState& state, ChannelState& left, ChannelState* right) {
    ChannelState* channels[2] = {&left, right};
    for (ChannelState* ch : channels) {
        if (!ch || !ch->hasNoise) continue;
        const IcsInfo& ics = ch->ics;
        int window = 0;
        for (int g = 0; g < ics.numGroups; ++g) {
            for (int band = 0; band < ics.maxSfb; ++band) {
                if (ch->bandType[g][band] != kNoiseBand) continue;
                // A set mask bit on two noise bands means correlated noise; otherwise right draws
                // its own values from the generator.
                const bool shared = ch == right && state.msMaskPresent != 0 && state.msUsed[g][band] &&
                                    left.bandType[g][band] == kNoiseBand;
                const int start = ics.swbOffset[band];
                const int width = ics.swbOffset[band + 1] - start;
                // Window w starts at 128 * w. With group lengths 3 and 5, the second group covers
                // windows 3 to 7, and a band starting at 4 begins at sample 388 in window 3.
                for (int w = window; w < window + ics.groupLength[g]; ++w) {
                    float* x = ch->spectrum + w * 128 + start;
                    // With scalefactors 12 on the right and 4 on the left, the factor is 8 / 2 =
                    // 4.
                    if (shared) {
                        // The left band holds the same noise at the left energy: rescale it.
                        ScaleBand(
                            left.spectrum + w * 128 + start, x, width,
                            Pow2Quarters(ch->scalefactor[g][band]) / Pow2Quarters(left.scalefactor[g][band]));
                    } else {
                        FillNoise(state.noiseSeed, x, width, ch->scalefactor[g][band]);
                    }
                }
            }
            window += ics.groupLength[g];
        }
    }
}

// The left layout serves both channels, so call this only for a pair with a common window.
void ApplyStereo(const WorkingState& state, ChannelState& left, ChannelState& right) {
    const IcsInfo& ics = left.ics;
    int window = 0;
    for (int g = 0; g < ics.numGroups; ++g) {
        for (int band = 0; band < ics.maxSfb; ++band) {
            const int rightType = right.bandType[g][band];
            const bool msUsed = state.msMaskPresent != 0 && state.msUsed[g][band];
            const bool intensity = rightType == kIntensityInPhase || rightType == kIntensityOutOfPhase;
            // Mid/side needs two coded spectra, so intensity and noise bands are left out even
            // when their mask bit is set.
            const bool midSide =
                msUsed && !intensity && rightType != kNoiseBand && left.bandType[g][band] != kNoiseBand;
            if (!intensity && !midSide) continue;
            const int start = ics.swbOffset[band];
            const int end = ics.swbOffset[band + 1];
            for (int w = window; w < window + ics.groupLength[g]; ++w) {
                float* l = left.spectrum + w * 128;
                float* r = right.spectrum + w * 128;
                if (intensity) {
                    bool negate = rightType == kIntensityOutOfPhase;
                    // In an intensity band the mask bit flips the sign instead of selecting
                    // mid/side.
                    if (msUsed) negate = !negate;
                    // Scalefactor 8 gives 2^-2, so right becomes a quarter of left, negated when
                    // the phase asks for it.
                    const float factor = Pow2Quarters(-right.scalefactor[g][band]);
                    ScaleBand(l + start, r + start, end - start, negate ? -factor : factor);
                } else {
                    for (int k = start; k < end; ++k) {
                        // Both inputs are saved before either is overwritten: mid 5 and side 2
                        // give left 7 and right 3.
                        const float mid = l[k], side = r[k];
                        l[k] = ClampSpectrum(mid + side);
                        r[k] = ClampSpectrum(mid - side);
                    }
                }
            }
        }
        window += ics.groupLength[g];
    }
}

}  // namespace aac
