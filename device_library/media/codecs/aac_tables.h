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

// |q|^(4/3) in Q13 for q in 0..8191.
inline constexpr int kPow43Size = 8192;
extern const int32_t kPow43Q13[kPow43Size];
// 2^(k/4) and 2^(-k/4) in Q30, k = 0..3.
extern const int32_t kPow2QuarterQ30[4];
extern const int32_t kPow2MinusQuarterQ30[4];

// Rising halves of the windows in Q31: sine and Kaiser-Bessel-derived (alpha 4 long, 6 short).
extern const int32_t kSineLongQ31[1024];
extern const int32_t kKbdLongQ31[1024];
extern const int32_t kSineShortQ31[128];
extern const int32_t kKbdShortQ31[128];

// exp(-2 pi i k / 512) in Q31, k = 0..511; the 64-point transform steps through it by 8.
extern const int32_t kFftCosQ31[512];
extern const int32_t kFftSinQ31[512];
// exp(-i pi (k + 1/8) / M) in Q31, the pre- and post-rotation of the DCT-IV of length
// M = 1024 and 128 (k < M / 2).
extern const int32_t kDctLongCosQ31[512];
extern const int32_t kDctLongSinQ31[512];
extern const int32_t kDctShortCosQ31[64];
extern const int32_t kDctShortSinQ31[64];

// TNS reflection coefficients in Q31 by resolution (0: 3 bits, 1: 4 bits) and by the
// sign-extended transmitted value + 8.
extern const int32_t kTnsCoefQ31[2][16];

}  // namespace aac
