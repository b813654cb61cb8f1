// Constant tables of the AAC decoder. aac_tables.cpp is written at build time by
// tablegen/aac_tablegen.cpp from the standard's published tables and formulas, so the decode
// path never evaluates a transcendental function.
#pragma once

#include <cstdint>

namespace aac {

inline constexpr int kNumSampleRates = 12;
inline constexpr int kHuffmanLutBits = 10;

// A Huffman codebook. The first kHuffmanLutBits bits of the stream index `lut`, whose entry is
// (symbol << 5) | length, or 0 when the codeword is longer. Longer codewords are canonical:
// with v the next maxLength bits, the codeword has length L for the first L with v < limit[L],
// and its symbol is symbols[(v >> (maxLength - L)) + base[L]].
struct HuffmanBook {
    const uint16_t* lut;
    int maxLength;
    const uint32_t* limit;  // [maxLength + 1]
    const int32_t* base;    // [maxLength + 1]
    const uint16_t* symbols;
};

// Book 0 decodes scalefactor differences (symbol = difference + 60); 1 to 11 spectral books.
extern const HuffmanBook kHuffmanBooks[12];

extern const int kSampleRates[kNumSampleRates];
extern const uint16_t* const kSwbLong[kNumSampleRates];  // num + 1 offsets
extern const uint16_t* const kSwbShort[kNumSampleRates];
extern const uint8_t kNumSwbLong[kNumSampleRates];
extern const uint8_t kNumSwbShort[kNumSampleRates];
extern const uint8_t kTnsMaxBandsLong[kNumSampleRates];
extern const uint8_t kTnsMaxBandsShort[kNumSampleRates];

// |q|^(4/3) for q in 0..8191.
inline constexpr int kPow43Size = 8192;
extern const float kPow43[kPow43Size];
// 2^(k/4) for k = -255..255, at [k + 255].
extern const float kPow2Quarters[511];
inline float Pow2Quarters(int k) { return kPow2Quarters[k + 255]; }

// Window halves by window shape (0 sine, 1 Kaiser-Bessel-derived, alpha 4 long and 6 short), in
// time order: the rising first half of a long block, its falling second half, the first half of
// a stop sequence (0, a short rise, 1) and the second half of a start sequence (1, a short fall, 0).
extern const float kLongRising[2][1024];
extern const float kLongFalling[2][1024];
extern const float kStopRising[2][1024];
extern const float kStartFalling[2][1024];
extern const float kShortRising[2][128];
extern const float kShortFalling[2][128];

// exp(-i pi (k + 1/8) / M) as cosine and sine rows, the pre- and post-rotation of the DCT-IV of
// length M = 1024 and 128 (k < M / 2); the pre-rotation is scaled by 1/M, the inverse MDCT's 2/N.
extern const float kDctLongPre[2][512];
extern const float kDctLongPost[2][512];
extern const float kDctShortPre[2][64];
extern const float kDctShortPost[2][64];

// Twiddles of the radix-4 FFT stage of length n: w^(k p), k = 1..3, p < n / 4, w = exp(-2 pi i / n),
// as rows cos k=1, sin k=1, cos k=2, sin k=2, cos k=3, sin k=3. The 512-point FFT runs the stages
// 512, 128, 32 and 8 (then one of radix 2), the 64-point one 64, 16 and 4.
extern const float kFftStage512[6][128];
extern const float kFftStage128[6][32];
extern const float kFftStage32[6][8];
extern const float kFftStage8[6][2];
extern const float kFftStage64[6][16];
extern const float kFftStage16[6][4];
extern const float kFftStage4[6][1];

// TNS reflection coefficients by resolution (0: 3 bits, 1: 4 bits) and by the sign-extended
// transmitted value + 8.
extern const float kTnsCoefficients[2][16];

}  // namespace aac
