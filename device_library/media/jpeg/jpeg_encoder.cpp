#include "jpeg_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// ---- Tables -----------------------------------------------------------------------------

// T.81 Annex K.1 and K.2, in natural (row-major) order.
constexpr std::array<uint8_t, 64> kLuminanceQuant = {
    16, 11, 10, 16, 24,  40,  51,  61,   //
    12, 12, 14, 19, 26,  58,  60,  55,   //
    14, 13, 16, 24, 40,  57,  69,  56,   //
    14, 17, 22, 29, 51,  87,  80,  62,   //
    18, 22, 37, 56, 68,  109, 103, 77,   //
    24, 35, 55, 64, 81,  104, 113, 92,   //
    49, 64, 78, 87, 103, 121, 120, 101,  //
    72, 92, 95, 98, 112, 100, 103, 99,
};
constexpr std::array<uint8_t, 64> kChrominanceQuant = {
    17, 18, 24, 47, 99, 99, 99, 99,  //
    18, 21, 26, 66, 99, 99, 99, 99,  //
    24, 26, 56, 99, 99, 99, 99, 99,  //
    47, 66, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,
};
// Percent applied to the example tables; 30 is what the usual scale calls quality 85.
constexpr int kQuantScale = 30;

// ---- Vectors ----------------------------------------------------------------------------
//
// Blocks are eight rows of eight 16-bit lanes in the compiler's portable vector types: each
// operation below is one SIMD instruction on any target with 128-bit vectors. The short loops
// over rows are unrolled (#pragma GCC unroll), which keeps the rows in registers.

using I16x8 = int16_t __attribute__((vector_size(16)));
using I32x4 = int32_t __attribute__((vector_size(16)));
using I64x2 = int64_t __attribute__((vector_size(16)));
using U8x8 = uint8_t __attribute__((vector_size(8)));
using Rows = std::array<I16x8, 8>;

// (a * b) / 2^16 rounded down, lane by lane; the compiler makes it one multiply-high.
inline I16x8 MulHigh(I16x8 a, I16x8 b) {
    I16x8 r;
    for (int i = 0; i < 8; ++i) r[i] = static_cast<int16_t>((int32_t{a[i]} * b[i]) >> 16);
    return r;
}
inline I16x8 MulHigh(I16x8 a, int16_t b) { return MulHigh(a, I16x8{} + b); }

template <typename V>
inline V Low(V a, V b) {  // the low halves of a and b, interleaved by element
    if constexpr (sizeof(a[0]) == 2) return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
    if constexpr (sizeof(a[0]) == 4) return __builtin_shufflevector(a, b, 0, 4, 1, 5);
    if constexpr (sizeof(a[0]) == 8) return __builtin_shufflevector(a, b, 0, 2);
}
template <typename V>
inline V High(V a, V b) {
    if constexpr (sizeof(a[0]) == 2) return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
    if constexpr (sizeof(a[0]) == 4) return __builtin_shufflevector(a, b, 2, 6, 3, 7);
    if constexpr (sizeof(a[0]) == 8) return __builtin_shufflevector(a, b, 1, 3);
}

// Rows become columns: three rounds of interleaving 16-, 32- and 64-bit elements.
[[gnu::always_inline]] inline void Transpose(Rows& x) {
    I16x8 a[8];
#pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) {
        a[2 * i] = Low(x[2 * i], x[2 * i + 1]);
        a[2 * i + 1] = High(x[2 * i], x[2 * i + 1]);
    }
    I32x4 b[8];
#pragma GCC unroll 8
    for (int half = 0; half < 8; half += 4) {
#pragma GCC unroll 8
        for (int j = 0; j < 2; ++j) {
            const auto p = std::bit_cast<I32x4>(a[half + j]), q = std::bit_cast<I32x4>(a[half + j + 2]);
            b[half + 2 * j] = Low(p, q);
            b[half + 2 * j + 1] = High(p, q);
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) {
        const auto p = std::bit_cast<I64x2>(b[i]), q = std::bit_cast<I64x2>(b[i + 4]);
        x[2 * i] = std::bit_cast<I16x8>(Low(p, q));
        x[2 * i + 1] = std::bit_cast<I16x8>(High(p, q));
    }
}

// ---- Forward DCT ------------------------------------------------------------------------
//
// The factorisation of Arai, Agui and Nakajima on eight lanes of 16 bits: coefficient k of a
// pass comes out multiplied by 2 sqrt(2) s(k), with s(0) = 1 and s(k) = sqrt(2) cos(k pi / 16),
// a factor that quantisation divides out. Samples enter with 4 fraction bits (at most 1287 * 16
// after the first pass) and the second pass runs on 1 fraction bit (at most 12940 * 2): both
// bounds, of every intermediate too, hold for any 8-bit block, so nothing overflows 16 bits.

constexpr int kFirstPassFractionBits = 4;
constexpr int kSecondPassFractionBits = 1;

// Factors in Q16 for MulHigh, which takes factors below 1/2; larger ones are applied as
// x - x * (1 - f) or x + x * (f - 1).
constexpr int16_t Q16(double f) {                  // f is positive: adding 1/2 and truncating rounds
    return static_cast<int16_t>(f * 65536 + 0.5);  // NOLINT(bugprone-incorrect-roundings)
}
constexpr int16_t kOneMinusC4 = Q16(1 - 0.707106781);         // cos(4 pi / 16)
constexpr int16_t kC6 = Q16(0.382683433);                     // cos(6 pi / 16)
constexpr int16_t kOneMinusC2MinusC6 = Q16(1 - 0.541196100);  // cos(2 pi / 16) - cos(6 pi / 16)
constexpr int16_t kC2PlusC6MinusOne = Q16(1.306562965 - 1);   // cos(2 pi / 16) + cos(6 pi / 16)

// One pass over the eight vectors: lane by lane, x[0..7] become the coefficients 0..7.
[[gnu::always_inline]] inline void DctPass(Rows& x) {
    const I16x8 t0 = x[0] + x[7], t7 = x[0] - x[7];
    const I16x8 t1 = x[1] + x[6], t6 = x[1] - x[6];
    const I16x8 t2 = x[2] + x[5], t5 = x[2] - x[5];
    const I16x8 t3 = x[3] + x[4], t4 = x[3] - x[4];

    const I16x8 e10 = t0 + t3, e13 = t0 - t3;
    const I16x8 e11 = t1 + t2, e12 = t1 - t2;
    x[0] = e10 + e11;
    x[4] = e10 - e11;
    const I16x8 s = e12 + e13;
    const I16x8 z1 = s - MulHigh(s, kOneMinusC4);
    x[2] = e13 + z1;
    x[6] = e13 - z1;

    const I16x8 o10 = t4 + t5, o11 = t5 + t6, o12 = t6 + t7;
    const I16x8 z5 = MulHigh(o10 - o12, kC6);
    const I16x8 z2 = o10 - MulHigh(o10, kOneMinusC2MinusC6) + z5;
    const I16x8 z4 = o12 + MulHigh(o12, kC2PlusC6MinusOne) + z5;
    const I16x8 z3 = o11 - MulHigh(o11, kOneMinusC4);
    const I16x8 z11 = t7 + z3, z13 = t7 - z3;
    x[5] = z13 + z2;
    x[3] = z13 - z2;
    x[1] = z11 + z4;
    x[7] = z11 - z4;
}

// Rows of samples (level-shifted, first-pass fraction bits) to coefficients, transposed:
// x[v][u] = F(u, v) * 16 * s(u) * s(v), F the coefficient of T.81 A.3.3 (u vertical).
[[gnu::always_inline]] inline void ForwardDct(Rows& x) {
    constexpr int kDescale = kFirstPassFractionBits - kSecondPassFractionBits;
    DctPass(x);  // down the columns
#pragma GCC unroll 8
    for (I16x8& row : x) row = (row + (1 << (kDescale - 1))) >> kDescale;
    Transpose(x);
    DctPass(x);  // along the rows
}

// Eight samples of a row, level-shifted to signed values with the first pass's fraction bits.
inline I16x8 LoadRow(const uint8_t* samples) {
    U8x8 bytes;
    std::memcpy(&bytes, samples, sizeof bytes);
    return (__builtin_convertvector(bytes, I16x8) - 128) << kFirstPassFractionBits;
}

// ---- Quantisation -----------------------------------------------------------------------

// kZigzag[k] is the natural index (row * 8 + column) of the k-th coefficient in zig-zag order.
constexpr std::array<uint8_t, 64> MakeZigzag() {
    std::array<uint8_t, 64> order{};
    int k = 0;
    for (int diagonal = 0; diagonal < 15; ++diagonal) {
        // Even diagonals run up and to the right, odd ones down and to the left.
        for (int i = 0; i < 8; ++i) {
            const int row = diagonal % 2 == 0 ? diagonal - i : i;
            const int column = diagonal - row;
            if (row >= 0 && row < 8 && column >= 0 && column < 8) {
                order[k++] = static_cast<uint8_t>(row * 8 + column);
            }
        }
    }
    return order;
}
constexpr std::array<uint8_t, 64> kZigzag = MakeZigzag();

// Where the DCT leaves coefficient n (natural index): transposed.
constexpr int TransposedIndex(int natural) { return natural % 8 * 8 + natural / 8; }

// kTransposedZigzag[k]: the coefficient array index of zig-zag position k.
constexpr std::array<uint8_t, 64> kTransposedZigzag = [] {
    std::array<uint8_t, 64> order{};
    for (int k = 0; k < 64; ++k) order[k] = static_cast<uint8_t>(TransposedIndex(kZigzag[k]));
    return order;
}();

// The non-zero flags of one vector of coefficients (row v of the transposed block, one bit per
// lane) spread to their zig-zag positions: kZigzagBits[v][flags].
using ZigzagBits = std::array<std::array<uint64_t, 256>, 8>;
constexpr ZigzagBits MakeZigzagBits() {
    ZigzagBits bits{};
    for (int k = 0; k < 64; ++k) {
        const int t = kTransposedZigzag[k];
        for (int flags = 0; flags < 256; ++flags) {
            if (flags & (1 << (t % 8))) bits[t / 8][flags] |= uint64_t{1} << k;
        }
    }
    return bits;
}
constexpr ZigzagBits kZigzagBits = MakeZigzagBits();

// Bit k set when zig-zag coefficient k is not 0.
uint64_t ZigzagNonZero(const Rows& x) {
    uint64_t transposed;  // byte v: lane flags of row v
#if defined(__SSE2__)
    uint64_t zero = 0;
#pragma GCC unroll 8
    for (int v = 0; v < 8; v += 2) {
        // Packing saturates, so a non-zero value stays non-zero as a byte.
        const __m128i bytes = _mm_packs_epi16(std::bit_cast<__m128i>(x[v]), std::bit_cast<__m128i>(x[v + 1]));
        zero |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())))) << (8 * v);
    }
    transposed = ~zero;
#else
    transposed = 0;
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) transposed |= uint64_t{x[v][u] != 0} << (8 * v + u);
    }
#endif
    uint64_t zigzag = 0;
#pragma GCC unroll 8
    for (int v = 0; v < 8; ++v) zigzag |= kZigzagBits[v][(transposed >> (8 * v)) & 0xFF];
    return zigzag;
}

// Quantisation of one component at one sample range: q = round(c / D) for each coefficient c
// of ForwardDct, with D = 16 s(u) s(v) Q(u, v) / k, k the range's stretch to full range, taken
// as a multiply by 2^19 / D (D lies between 30 and 740, so the factor fits 15 bits) and a shift.
struct Quantiser {
    Rows reciprocals;  // transposed like the coefficients
    I16x8 dcOffset;    // added to the DC coefficient (lane 0 of row 0) first
};

constexpr int kReciprocalShift = 3;

// Video range into full range: luma (Y - 16) * 255 / 219, chroma (C - 128) * 255 / 224 + 128.
struct RangeStretch {
    double factor;
    double offset;  // of a level-shifted sample: full - 128 = factor * (sample - 128) + offset
};
constexpr RangeStretch kFullRange = {1.0, 0.0};
constexpr RangeStretch kLimitedLuma = {255.0 / 219.0, 112.0 * 255.0 / 219.0 - 128.0};
constexpr RangeStretch kLimitedChroma = {255.0 / 224.0, 0.0};

Quantiser BuildQuantiser(const std::array<uint8_t, 64>& quantZigzag, RangeStretch stretch) {
    // The forward transform leaves coefficient (u, v) multiplied by 16 * s(u) * s(v).
    static constexpr double kAanScale[8] = {1.0, 1.387039845, 1.306562965, 1.175875602,
                                            1.0, 0.785694958, 0.5411961,   0.275899379};
    Quantiser q{};
    for (int k = 0; k < 64; ++k) {
        const int n = kZigzag[k], t = TransposedIndex(n);
        const double divisor = 16 * kAanScale[n / 8] * kAanScale[n % 8] * quantZigzag[k] / stretch.factor;
        q.reciprocals[t / 8][t % 8] =
            static_cast<int16_t>(std::min(std::lround((1 << (16 + kReciprocalShift)) / divisor), 32767L));
    }
    // The offset over the 64 samples of a block, in units of the DC coefficient before division.
    q.dcOffset[0] = static_cast<int16_t>(std::lround(2 * 64 * stretch.offset / stretch.factor));
    return q;
}

inline void Quantise(Rows& x, const Quantiser& q) {
    constexpr int kHalf = 1 << (kReciprocalShift - 1);
    x[0] += q.dcOffset;
#pragma GCC unroll 8
    for (int v = 0; v < 8; ++v) x[v] = (MulHigh(x[v], q.reciprocals[v]) + kHalf) >> kReciprocalShift;
}

// ---- Huffman tables ---------------------------------------------------------------------

// A Huffman table as T.81 lists it (Annex K.3 to K.6): code counts per length 1..16, then
// the symbols in code order.
struct HuffmanCounts {
    std::array<uint8_t, 16> counts;
    const uint8_t* symbols;
    size_t symbolCount;
};

constexpr uint8_t kDcSymbols[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kAcLuminanceSymbols[] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
    0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33,
    0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
    0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
    0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76,
    0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
    0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4,
    0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};
constexpr uint8_t kAcChrominanceSymbols[] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
    0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62,
    0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29,
    0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54,
    0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94,
    0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3,
    0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2,
    0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};

constexpr HuffmanCounts kDcLuminance = {
    {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, kDcSymbols, sizeof kDcSymbols};
constexpr HuffmanCounts kDcChrominance = {
    {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, kDcSymbols, sizeof kDcSymbols};
constexpr HuffmanCounts kAcLuminance = {
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}, kAcLuminanceSymbols, sizeof kAcLuminanceSymbols};
constexpr HuffmanCounts kAcChrominance = {
    {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}, kAcChrominanceSymbols, sizeof kAcChrominanceSymbols};

struct HuffmanCode {
    uint16_t bits = 0;
    uint8_t length = 0;
};
using HuffmanTable = std::array<HuffmanCode, 256>;

// Canonical codes (T.81 Annex C): consecutive values within a length, doubled per length.
HuffmanTable BuildHuffmanTable(const HuffmanCounts& counts) {
    HuffmanTable table{};
    uint16_t code = 0;
    size_t symbol = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < counts.counts[length - 1]; ++i) {
            table[counts.symbols[symbol++]] = {code++, static_cast<uint8_t>(length)};
        }
        code <<= 1;
    }
    return table;
}

struct ComponentTables {
    std::array<uint8_t, 64> quantZigzag;  // as stored in the DQT segment
    Quantiser quantisers[2];              // by JpegEncoder::Range
    const HuffmanCounts* dcCounts;
    const HuffmanCounts* acCounts;
    HuffmanTable dc;
    HuffmanTable ac;
};

ComponentTables BuildComponentTables(const std::array<uint8_t, 64>& quant, RangeStretch limited,
                                     const HuffmanCounts& dc, const HuffmanCounts& ac) {
    ComponentTables t{};
    for (int k = 0; k < 64; ++k) {
        t.quantZigzag[k] =
            static_cast<uint8_t>(std::clamp((kQuantScale * quant[kZigzag[k]] + 50) / 100, 1, 255));
    }
    t.quantisers[static_cast<int>(JpegEncoder::Range::kLimited)] = BuildQuantiser(t.quantZigzag, limited);
    t.quantisers[static_cast<int>(JpegEncoder::Range::kFull)] = BuildQuantiser(t.quantZigzag, kFullRange);
    t.dcCounts = &dc;
    t.acCounts = &ac;
    t.dc = BuildHuffmanTable(dc);
    t.ac = BuildHuffmanTable(ac);
    return t;
}

struct Tables {
    ComponentTables luminance;
    ComponentTables chrominance;
};

const Tables& EncoderTables() {
    static const Tables tables = {
        BuildComponentTables(kLuminanceQuant, kLimitedLuma, kDcLuminance, kAcLuminance),
        BuildComponentTables(kChrominanceQuant, kLimitedChroma, kDcChrominance, kAcChrominance),
    };
    return tables;
}

// ---- Output -----------------------------------------------------------------------------

// Bytes and entropy-coded bits into the caller's buffer. Once the buffer is full every
// further write is dropped and `Overflowed` says so.
class Output {
public:
    Output(uint8_t* data, size_t capacity) : next_(data), begin_(data), end_(data + capacity) {}

    void Byte(uint8_t b) {
        if (next_ < end_) {
            *next_++ = b;
        } else {
            overflowed_ = true;
        }
    }
    void Word(uint16_t w) {  // markers and segment fields are big-endian
        Byte(static_cast<uint8_t>(w >> 8));
        Byte(static_cast<uint8_t>(w));
    }
    void Bytes(const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) Byte(bytes[i]);
    }

    // Entropy-coded data: most significant bit first, each 0xFF byte followed by a stuffed 0.
    // `bits` holds no more than `count` significant bits, count < 32. The bits gather in a
    // 64-bit word that goes out eight bytes at a time.
    void Bits(uint32_t bits, int count) {
        if (count < free_) {
            pending_ = pending_ << count | bits;
            free_ -= count;
            return;
        }
        // The word fills up: its last bits are the top ones of `bits`. The ones below them
        // start the next word; what stays above them is shifted out before it is written.
        const int rest = count - free_;
        Flush(pending_ << free_ | bits >> rest);
        pending_ = bits;
        free_ = 64 - rest;
    }
    // The last partial byte is filled with 1-bits.
    void FlushBits() {
        int valid = 64 - free_;
        for (; valid >= 8; valid -= 8) StuffedByte(static_cast<uint8_t>(pending_ >> (valid - 8)));
        if (valid > 0) StuffedByte(static_cast<uint8_t>(pending_ << (8 - valid) | ((1u << (8 - valid)) - 1)));
        pending_ = 0;
        free_ = 64;
    }

    bool Overflowed() const { return overflowed_; }
    size_t Size() const { return static_cast<size_t>(next_ - begin_); }

private:
    uint8_t* next_;
    uint8_t* begin_;
    uint8_t* end_;
    bool overflowed_ = false;
    uint64_t pending_ = 0;  // the low 64 - free_ bits are not yet written
    int free_ = 64;

    void StuffedByte(uint8_t b) {
        Byte(b);
        if (b == 0xFF) Byte(0);
    }
    void Flush(uint64_t word) {
        // A byte of ~word is 0 where word has 0xFF (the usual test for a zero byte).
        const uint64_t inverse = ~word;
        const bool hasFF = ((inverse - 0x0101010101010101) & ~inverse & 0x8080808080808080) != 0;
        if (!hasFF && end_ - next_ >= 8) {
            const uint64_t bigEndian =
                std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
            std::memcpy(next_, &bigEndian, 8);
            next_ += 8;
            return;
        }
        for (int shift = 56; shift >= 0; shift -= 8) StuffedByte(static_cast<uint8_t>(word >> shift));
    }
};

// ---- Headers ----------------------------------------------------------------------------

enum Marker : uint16_t {
    kSoi = 0xFFD8,
    kApp0 = 0xFFE0,
    kDqt = 0xFFDB,
    kSof0 = 0xFFC0,
    kDht = 0xFFC4,
    kSos = 0xFFDA,
    kEoi = 0xFFD9,
};

// Component ids 1, 2, 3 (Y, Cb, Cr); Y uses table set 0, both chroma components set 1.
constexpr uint8_t kComponentTableSet[3] = {0, 1, 1};

void WriteApp0(Output& out) {
    static constexpr uint8_t kJfif[] = {'J', 'F', 'I', 'F', 0};
    out.Word(kApp0);
    out.Word(16);
    out.Bytes(kJfif, sizeof kJfif);
    out.Word(0x0101);  // version 1.01
    out.Byte(0);       // density units: aspect ratio only
    out.Word(1);       // X density
    out.Word(1);       // Y density
    out.Byte(0);       // thumbnail width
    out.Byte(0);       // thumbnail height
}

void WriteDqt(Output& out, uint8_t id, const ComponentTables& tables) {
    out.Word(kDqt);
    out.Word(2 + 1 + 64);
    out.Byte(id);  // 8-bit precision, table id
    out.Bytes(tables.quantZigzag.data(), 64);
}

void WriteSof0(Output& out, int width, int height) {
    out.Word(kSof0);
    out.Word(2 + 6 + 3 * 3);
    out.Byte(8);  // sample precision
    out.Word(static_cast<uint16_t>(height));
    out.Word(static_cast<uint16_t>(width));
    out.Byte(3);
    for (uint8_t c = 0; c < 3; ++c) {
        out.Byte(c + 1);
        out.Byte(c == 0 ? 0x22 : 0x11);  // luma sampled 2 x 2 per MCU, chroma 1 x 1: 4:2:0
        out.Byte(kComponentTableSet[c]);
    }
}

void WriteDht(Output& out, uint8_t tableClass, uint8_t id, const HuffmanCounts& counts) {
    out.Word(kDht);
    out.Word(static_cast<uint16_t>(2 + 1 + 16 + counts.symbolCount));
    out.Byte(static_cast<uint8_t>(tableClass << 4 | id));
    out.Bytes(counts.counts.data(), counts.counts.size());
    out.Bytes(counts.symbols, counts.symbolCount);
}

void WriteSos(Output& out) {
    out.Word(kSos);
    out.Word(2 + 1 + 3 * 2 + 3);
    out.Byte(3);
    for (uint8_t c = 0; c < 3; ++c) {
        out.Byte(c + 1);
        out.Byte(static_cast<uint8_t>(kComponentTableSet[c] << 4 | kComponentTableSet[c]));
    }
    out.Byte(0);   // spectral selection start
    out.Byte(63);  // spectral selection end
    out.Byte(0);   // successive approximation
}

void WriteHeaders(Output& out, const Tables& tables, int width, int height) {
    out.Word(kSoi);
    WriteApp0(out);
    WriteDqt(out, 0, tables.luminance);
    WriteDqt(out, 1, tables.chrominance);
    WriteSof0(out, width, height);
    WriteDht(out, 0, 0, *tables.luminance.dcCounts);
    WriteDht(out, 0, 1, *tables.chrominance.dcCounts);
    WriteDht(out, 1, 0, *tables.luminance.acCounts);
    WriteDht(out, 1, 1, *tables.chrominance.acCounts);
    WriteSos(out);
}

// ---- Blocks -----------------------------------------------------------------------------

// One plane in its own samples; blocks reaching past its edge repeat the last column and row.
struct Plane {
    const uint8_t* data;
    int stride;
    int width;
    int height;

    void LoadBlock(int x, int y, Rows& rows) const {
        if (x + 8 <= width && y + 8 <= height) {
            const uint8_t* block = data + static_cast<ptrdiff_t>(y) * stride + x;
#pragma GCC unroll 8
            for (int r = 0; r < 8; ++r) rows[r] = LoadRow(block + static_cast<ptrdiff_t>(r) * stride);
            return;
        }
        uint8_t padded[8];
        for (int r = 0; r < 8; ++r) {
            const uint8_t* row = data + static_cast<ptrdiff_t>(std::min(y + r, height - 1)) * stride;
            for (int c = 0; c < 8; ++c) padded[c] = row[std::min(x + c, width - 1)];
            rows[r] = LoadRow(padded);
        }
    }
};

uint32_t Category(int value) {
    return static_cast<uint32_t>(std::bit_width(static_cast<unsigned>(std::abs(value))));
}

// The category's low bits of the value; a negative value is sent as value + 2^category - 1.
uint32_t MagnitudeBits(int value, uint32_t category) {
    return static_cast<uint32_t>(value < 0 ? value - 1 : value) & ((1u << category) - 1);
}

// Transforms, quantises and codes one block of level-shifted rows.
void EncodeBlock(Output& out, Rows& rows, const ComponentTables& tables, const Quantiser& quantiser,
                 int& previousDc) {
    constexpr uint8_t kEob = 0x00, kZrl = 0xF0;
    ForwardDct(rows);
    Quantise(rows, quantiser);
    const uint64_t nonZero = ZigzagNonZero(rows);
    int16_t coefficients[64];
    std::memcpy(coefficients, rows.data(), sizeof coefficients);

    const int difference = coefficients[0] - previousDc;
    previousDc = coefficients[0];
    const uint32_t dcCategory = Category(difference);
    const HuffmanCode& dc = tables.dc[dcCategory];
    out.Bits(uint32_t{dc.bits} << dcCategory | MagnitudeBits(difference, dcCategory),
             dc.length + static_cast<int>(dcCategory));

    // AC: (run of zeros, category) symbols, a run of 16 zeros as ZRL, EOB after the last value.
    int last = 0;
    for (uint64_t pending = nonZero & ~uint64_t{1}; pending != 0; pending &= pending - 1) {
        const int k = std::countr_zero(pending);
        int run = k - last - 1;
        for (; run >= 16; run -= 16) out.Bits(tables.ac[kZrl].bits, tables.ac[kZrl].length);
        const int value = coefficients[kTransposedZigzag[k]];
        const uint32_t category = Category(value);
        const HuffmanCode& code = tables.ac[run << 4 | category];
        out.Bits(uint32_t{code.bits} << category | MagnitudeBits(value, category),
                 code.length + static_cast<int>(category));
        last = k;
    }
    if (last != 63) out.Bits(tables.ac[kEob].bits, tables.ac[kEob].length);
}

}  // namespace

JpegEncoder::Result JpegEncoder::Encode(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width,
                                        int height, int lumaStride, int chromaStride, Range range,
                                        uint8_t* output, size_t capacity, size_t* length) {
    constexpr int kMaxDimension = 65535;  // the frame header holds 16 bits
    if (length == nullptr) return kBadPicture;
    *length = 0;
    if (y == nullptr || u == nullptr || v == nullptr || output == nullptr || width < 1 || height < 1 ||
        width > kMaxDimension || height > kMaxDimension || lumaStride < width ||
        chromaStride < (width + 1) / 2) {
        return kBadPicture;
    }

    const Tables& tables = EncoderTables();
    Output out(output, capacity);
    WriteHeaders(out, tables, width, height);

    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    const Plane luma = {y, lumaStride, width, height};
    const Plane chroma[2] = {{u, chromaStride, chromaWidth, chromaHeight},
                             {v, chromaStride, chromaWidth, chromaHeight}};
    const int r = static_cast<int>(range);
    const Quantiser& lumaQuantiser = tables.luminance.quantisers[r];
    const Quantiser& chromaQuantiser = tables.chrominance.quantisers[r];
    int previousDc[3] = {0, 0, 0};
    Rows rows;
    // Each MCU: four luma blocks (16 x 16 samples, in rows), then one block of each chroma plane.
    for (int my = 0; my < (height + 15) / 16 && !out.Overflowed(); ++my) {
        for (int mx = 0; mx < (width + 15) / 16; ++mx) {
            for (int b = 0; b < 4; ++b) {
                luma.LoadBlock(mx * 16 + b % 2 * 8, my * 16 + b / 2 * 8, rows);
                EncodeBlock(out, rows, tables.luminance, lumaQuantiser, previousDc[0]);
            }
            for (int c = 0; c < 2; ++c) {
                chroma[c].LoadBlock(mx * 8, my * 8, rows);
                EncodeBlock(out, rows, tables.chrominance, chromaQuantiser, previousDc[1 + c]);
            }
        }
    }
    out.FlushBits();
    out.Word(kEoi);

    if (out.Overflowed()) return kOutputTooSmall;
    *length = out.Size();
    return kOk;
}
