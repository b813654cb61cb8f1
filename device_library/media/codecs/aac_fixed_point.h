// Integer arithmetic of the AAC decoder.
//
// Q formats used along the decode path:
//   spectrum   int32, the standard's spectral value times 2^kSpectrumFractionBits, kept within
//              +-kSpectrumLimit so that stereo sums and TNS state never overflow
//   time       int32, PCM times 2^kTimeFractionBits (IMDCT output, overlap buffers)
//   windows, twiddles, TNS reflection coefficients: Q31; TNS predictor coefficients: Q20
//   |q|^(4/3): Q13; 2^(k/4) factors: Q30
#pragma once

#include <cstdint>

namespace aac {

inline constexpr int kSpectrumFractionBits = 4;
inline constexpr int32_t kSpectrumLimit = (1 << 29) - 1;
inline constexpr int kTimeFractionBits = 8;

inline int32_t clampToSpectrum(int64_t v) {
    return v > kSpectrumLimit    ? kSpectrumLimit
           : v < -kSpectrumLimit ? -kSpectrumLimit
                                 : static_cast<int32_t>(v);
}

inline int32_t saturate32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

inline int16_t saturate16(int32_t v) {
    return static_cast<int16_t>(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v);
}

// a * b / 2^31 for a Q31 factor b.
inline int32_t mulQ31(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 31);
}

// v * 2^shift for either sign of shift, rounded when it divides, saturated to 32 bits. A value
// that a left shift would carry past 32 bits saturates before it is shifted: the product could
// overflow 64 bits (noise and intensity bands reach 2^63 with hostile scalefactors).
inline int32_t shiftRounded(int64_t v, int shift) {
    if (shift >= 0) {
        if (shift > 31) shift = 31;
        const int64_t limit = int64_t{1} << (31 - shift);  // |v| below it fits after the shift
        if (v >= limit) return INT32_MAX;
        if (v < -limit) return INT32_MIN;
        return static_cast<int32_t>(v * (int64_t{1} << shift));
    }
    if (shift < -62) shift = -62;
    return saturate32((v + (int64_t{1} << (-shift - 1))) >> -shift);
}

// Count of leading zero bits of a positive 32-bit value (32 for zero).
inline int leadingZeros(uint32_t v) { return v == 0 ? 32 : __builtin_clz(v); }

}  // namespace aac
