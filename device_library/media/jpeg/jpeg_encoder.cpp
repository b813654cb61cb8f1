#include "jpeg_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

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

// Huffman tables of T.81 Annex K.3 to K.6: code counts per length 1..16, then the symbols.
struct HuffmanSpec {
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

constexpr HuffmanSpec kDcLuminance = {
    {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, kDcSymbols, sizeof kDcSymbols};
constexpr HuffmanSpec kDcChrominance = {
    {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, kDcSymbols, sizeof kDcSymbols};
constexpr HuffmanSpec kAcLuminance = {
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}, kAcLuminanceSymbols, sizeof kAcLuminanceSymbols};
constexpr HuffmanSpec kAcChrominance = {
    {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}, kAcChrominanceSymbols, sizeof kAcChrominanceSymbols};

// kZigzag[k] is the natural index of the k-th coefficient in zig-zag order.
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

struct HuffmanCode {
    uint16_t bits = 0;
    uint8_t length = 0;
};
using HuffmanTable = std::array<HuffmanCode, 256>;

// Canonical codes (T.81 Annex C): consecutive values within a length, doubled per length.
HuffmanTable BuildHuffmanTable(const HuffmanSpec& spec) {
    HuffmanTable table{};
    uint16_t code = 0;
    size_t symbol = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < spec.counts[length - 1]; ++i) {
            table[spec.symbols[symbol++]] = {code++, static_cast<uint8_t>(length)};
        }
        code <<= 1;
    }
    return table;
}

struct ComponentTables {
    std::array<uint8_t, 64> quantZigzag;  // as stored in the DQT segment
    std::array<float, 64> divisors;       // natural order, folding in the AAN output scale
    const HuffmanSpec* dcSpec;
    const HuffmanSpec* acSpec;
    HuffmanTable dc;
    HuffmanTable ac;
};

ComponentTables BuildComponentTables(const std::array<uint8_t, 64>& quant, const HuffmanSpec& dc,
                                     const HuffmanSpec& ac) {
    // The forward AAN transform leaves coefficient (u, v) multiplied by 8 * s(u) * s(v).
    static constexpr double kAanScale[8] = {1.0, 1.387039845, 1.306562965, 1.175875602,
                                            1.0, 0.785694958, 0.5411961,   0.275899379};
    ComponentTables t{};
    for (int k = 0; k < 64; ++k) {
        const int scaled = std::clamp((kQuantScale * quant[kZigzag[k]] + 50) / 100, 1, 255);
        t.quantZigzag[k] = static_cast<uint8_t>(scaled);
    }
    for (int k = 0; k < 64; ++k) {
        const int n = kZigzag[k];
        t.divisors[n] =
            static_cast<float>(1.0 / (t.quantZigzag[k] * kAanScale[n / 8] * kAanScale[n % 8] * 8.0));
    }
    t.dcSpec = &dc;
    t.acSpec = &ac;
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
        BuildComponentTables(kLuminanceQuant, kDcLuminance, kAcLuminance),
        BuildComponentTables(kChrominanceQuant, kDcChrominance, kAcChrominance),
    };
    return tables;
}

// ---- Output -----------------------------------------------------------------------------

// Bytes and entropy-coded bits into the caller's buffer. Once the buffer is full every
// further write is dropped and `Overflowed` says so.
class Output {
public:
    Output(uint8_t* data, size_t capacity) : data_(data), capacity_(capacity) {}

    void Byte(uint8_t b) {
        if (position_ < capacity_) {
            data_[position_++] = b;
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

    // Most significant bit first; a 0xFF byte of entropy-coded data is followed by a stuffed 0.
    // `bits` holds no more than `count` (at most 32) significant bits.
    void Bits(uint32_t bits, int count) {
        accumulator_ = (accumulator_ << count) | bits;
        pending_ += count;
        if (pending_ >= 32) EmitWholeBytes();
    }
    // The last partial byte is filled with 1-bits.
    void FlushBits() {
        EmitWholeBytes();
        if (pending_ > 0) {
            Bits((1u << (8 - pending_)) - 1, 8 - pending_);
            EmitWholeBytes();
        }
    }

    bool Overflowed() const { return overflowed_; }
    size_t Size() const { return position_; }

private:
    uint8_t* data_;
    size_t capacity_;
    size_t position_ = 0;
    bool overflowed_ = false;
    uint64_t accumulator_ = 0;  // the low `pending_` bits are not yet written
    int pending_ = 0;

    void EmitWholeBytes() {
        for (; pending_ >= 8; pending_ -= 8) {
            const auto b = static_cast<uint8_t>(accumulator_ >> (pending_ - 8));
            Byte(b);
            if (b == 0xFF) Byte(0);
        }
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
        out.Byte(0x11);  // sampling 1 x 1: chroma at full resolution
        out.Byte(kComponentTableSet[c]);
    }
}

void WriteDht(Output& out, uint8_t tableClass, uint8_t id, const HuffmanSpec& spec) {
    out.Word(kDht);
    out.Word(static_cast<uint16_t>(2 + 1 + 16 + spec.symbolCount));
    out.Byte(static_cast<uint8_t>(tableClass << 4 | id));
    out.Bytes(spec.counts.data(), spec.counts.size());
    out.Bytes(spec.symbols, spec.symbolCount);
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
    WriteDht(out, 0, 0, *tables.luminance.dcSpec);
    WriteDht(out, 0, 1, *tables.chrominance.dcSpec);
    WriteDht(out, 1, 0, *tables.luminance.acSpec);
    WriteDht(out, 1, 1, *tables.chrominance.acSpec);
    WriteSos(out);
}

// ---- Blocks -----------------------------------------------------------------------------

using Block = std::array<float, 64>;

// Eight floating-point forward DCTs side by side, after Arai, Agui and Nakajima: element k of
// transform i is d[k * 8 + i], so that the eight run in vector lanes. Each coefficient comes
// out multiplied by 8 * s(k) (over both passes 8 * s(u) * s(v), which the divisors take out).
void ForwardDctLanes(float* d) {
    for (int i = 0; i < 8; ++i) {
        float* x = d + i;
        const float t0 = x[0] + x[56], t7 = x[0] - x[56];
        const float t1 = x[8] + x[48], t6 = x[8] - x[48];
        const float t2 = x[16] + x[40], t5 = x[16] - x[40];
        const float t3 = x[24] + x[32], t4 = x[24] - x[32];

        const float e10 = t0 + t3, e13 = t0 - t3;
        const float e11 = t1 + t2, e12 = t1 - t2;
        x[0] = e10 + e11;
        x[32] = e10 - e11;
        const float z1 = (e12 + e13) * 0.707106781f;
        x[16] = e13 + z1;
        x[48] = e13 - z1;

        const float o10 = t4 + t5, o11 = t5 + t6, o12 = t6 + t7;
        const float z5 = (o10 - o12) * 0.382683433f;
        const float z2 = 0.541196100f * o10 + z5;
        const float z4 = 1.306562965f * o12 + z5;
        const float z3 = o11 * 0.707106781f;
        const float z11 = t7 + z3, z13 = t7 - z3;
        x[40] = z13 + z2;
        x[24] = z13 - z2;
        x[8] = z11 + z4;
        x[56] = z11 - z4;
    }
}

void Transpose(Block& block) {
    for (int r = 0; r < 8; ++r) {
        for (int c = r + 1; c < 8; ++c) std::swap(block[r * 8 + c], block[c * 8 + r]);
    }
}

// Columns, then rows; the block ends in natural order again.
void ForwardDct(Block& block) {
    ForwardDctLanes(block.data());
    Transpose(block);
    ForwardDctLanes(block.data());
    Transpose(block);
}

// One plane as the encoder sees it: `shift` 0 for luma, 1 for chroma enlarged to luma size.
// Samples beyond the picture repeat its last column and row.
struct PlaneView {
    const uint8_t* data;
    int stride;
    int shift;
    int width;  // of the picture, in luma samples
    int height;

    void LoadBlock(int blockX, int blockY, Block& block) const {
        if (blockX * 8 + 8 <= width && blockY * 8 + 8 <= height) {
            LoadInnerBlock(blockX, blockY, block);
            return;
        }
        int columns[8];
        for (int i = 0; i < 8; ++i) columns[i] = std::min(blockX * 8 + i, width - 1) >> shift;
        for (int j = 0; j < 8; ++j) {
            const int y = std::min(blockY * 8 + j, height - 1) >> shift;
            const uint8_t* row = data + static_cast<ptrdiff_t>(y) * stride;
            for (int i = 0; i < 8; ++i) block[j * 8 + i] = static_cast<float>(row[columns[i]] - 128);
        }
    }

    // A block wholly inside the picture: plain row reads that the compiler vectorises.
    void LoadInnerBlock(int blockX, int blockY, Block& block) const {
        for (int j = 0; j < 8; ++j) {
            const uint8_t* row =
                data + static_cast<ptrdiff_t>((blockY * 8 + j) >> shift) * stride + ((blockX * 8) >> shift);
            if (shift == 0) {
                for (int i = 0; i < 8; ++i) block[j * 8 + i] = static_cast<float>(row[i] - 128);
            } else {
                for (int i = 0; i < 8; ++i) block[j * 8 + i] = static_cast<float>(row[i / 2] - 128);
            }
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

void EncodeBlock(Output& out, Block& block, const ComponentTables& tables, int& previousDc) {
    // Baseline limits: AC values of category 10 at most (and so DC differences of 11).
    constexpr int kLimit = 1023;
    constexpr uint8_t kEob = 0x00, kZrl = 0xF0;

    ForwardDct(block);
    int quantised[64];
    for (int n = 0; n < 64; ++n) {
        // Round half up without depending on the rounding mode: shift to positive, truncate.
        const int q = static_cast<int>(block[n] * tables.divisors[n] + 16384.5f) - 16384;
        quantised[n] = std::clamp(q, -kLimit, kLimit);
    }
    int coefficients[64];
    uint8_t isNonZero[64];
    for (int k = 0; k < 64; ++k) {
        coefficients[k] = quantised[kZigzag[k]];
        isNonZero[k] = coefficients[k] != 0;
    }
    // Bit k: zig-zag coefficient k is not 0. Multiplying eight 0/1 bytes by this constant
    // gathers them, first byte lowest, into the top byte.
    static_assert(std::endian::native == std::endian::little);
    uint64_t nonZero = 0;
    for (int group = 0; group < 8; ++group) {
        uint64_t eight;
        std::memcpy(&eight, isNonZero + group * 8, 8);
        nonZero |= (eight * 0x0102040810204080ull >> 56) << (group * 8);
    }

    const int difference = coefficients[0] - previousDc;
    previousDc = coefficients[0];
    const uint32_t dcCategory = Category(difference);
    const HuffmanCode& dc = tables.dc[dcCategory];
    out.Bits(dc.bits << dcCategory | MagnitudeBits(difference, dcCategory),
             dc.length + static_cast<int>(dcCategory));

    // AC: (run of zeros, category) symbols, a run of 16 zeros as ZRL, EOB after the last value.
    int last = 0;
    for (uint64_t pending = nonZero & ~uint64_t{1}; pending != 0; pending &= pending - 1) {
        const int k = std::countr_zero(pending);
        int run = k - last - 1;
        for (; run >= 16; run -= 16) out.Bits(tables.ac[kZrl].bits, tables.ac[kZrl].length);
        const int value = coefficients[k];
        const uint32_t category = Category(value);
        const HuffmanCode& code = tables.ac[run << 4 | category];
        out.Bits(code.bits << category | MagnitudeBits(value, category),
                 code.length + static_cast<int>(category));
        last = k;
    }
    if (last != 63) out.Bits(tables.ac[kEob].bits, tables.ac[kEob].length);
}

}  // namespace

JpegEncoder::Result JpegEncoder::Encode(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width,
                                        int height, int lumaStride, int chromaStride, uint8_t* output,
                                        size_t capacity, size_t* length) {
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

    const PlaneView planes[3] = {
        {y, lumaStride, 0, width, height},
        {u, chromaStride, 1, width, height},
        {v, chromaStride, 1, width, height},
    };
    const ComponentTables* componentTables[3] = {&tables.luminance, &tables.chrominance, &tables.chrominance};
    int previousDc[3] = {0, 0, 0};
    const int blocksAcross = (width + 7) / 8;
    const int blocksDown = (height + 7) / 8;
    Block block;
    for (int by = 0; by < blocksDown && !out.Overflowed(); ++by) {
        for (int bx = 0; bx < blocksAcross; ++bx) {
            for (int c = 0; c < 3; ++c) {
                planes[c].LoadBlock(bx, by, block);
                EncodeBlock(out, block, *componentTables[c], previousDc[c]);
            }
        }
    }
    out.FlushBits();
    out.Word(kEoi);

    if (out.Overflowed()) return kOutputTooSmall;
    *length = out.Size();
    return kOk;
}
