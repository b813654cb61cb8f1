// Writes aac_tables.cpp: the decoder's Huffman lookup tables built from the standard's
// codebooks, and its fixed-point constants (windows, twiddles, |q|^(4/3), TNS coefficients)
// computed from the standard's formulas. A codebook that is not complete, prefix-free and
// canonical stops the build, so a mistyped codeword cannot slip through.
//
//   aac_tablegen OUTPUT.cpp

#include "aac_standard_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kLutBits = 10;  // must match aac::kHuffmanLutBits
constexpr double kPi = 3.14159265358979323846;

FILE* out = nullptr;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "aac_tablegen: %s\n", what.c_str());
    std::exit(1);
}

template <typename T>
void emitArray(const char* type, const std::string& name, const std::vector<T>& values) {
    std::fprintf(out, "const %s %s[%zu] = {", type, name.c_str(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        std::fprintf(out, "%s%lld,", i % 10 == 0 ? "\n    " : " ", static_cast<long long>(values[i]));
    }
    std::fprintf(out, "\n};\n");
}

int32_t toQ(double v, int fractionBits) {
    const double scaled = std::nearbyint(std::ldexp(v, fractionBits));
    if (scaled > 2147483647.0) return INT32_MAX;
    if (scaled < -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

// Checks one codebook and writes its lookup table and canonical decoding tables.
void emitCodebook(int book) {
    const aac_standard::Codebook& cb = aac_standard::kCodebooks[book];
    const std::string tag = "Book" + std::to_string(book);
    int maxLength = 0;
    double kraft = 0;
    for (int i = 0; i < cb.size; ++i) {
        maxLength = std::max<int>(maxLength, cb.lengths[i]);
        kraft += std::ldexp(1.0, -cb.lengths[i]);
        if (cb.codes[i] >> cb.lengths[i]) fail(tag + ": codeword wider than its length");
    }
    if (kraft != 1.0) fail(tag + ": lengths do not form a complete code");

    std::vector<int> order(cb.size);
    for (int i = 0; i < cb.size; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return cb.lengths[a] != cb.lengths[b] ? cb.lengths[a] < cb.lengths[b] : cb.codes[a] < cb.codes[b];
    });
    // Canonical: each codeword follows the previous one in (length, value) order. Together with
    // completeness this also proves the code prefix-free.
    uint32_t expected = 0;
    int previousLength = cb.lengths[order[0]];
    for (size_t k = 0; k < order.size(); ++k) {
        const int len = cb.lengths[order[k]];
        if (k > 0) expected = (expected + 1) << (len - previousLength);
        previousLength = len;
        if (cb.codes[order[k]] != expected) fail(tag + ": codebook is not canonical");
    }

    std::vector<uint16_t> lut(1u << kLutBits, 0);
    for (int i = 0; i < cb.size; ++i) {
        const int len = cb.lengths[i];
        if (len > kLutBits) continue;
        const uint32_t first = cb.codes[i] << (kLutBits - len);
        for (uint32_t j = 0; j < (1u << (kLutBits - len)); ++j)
            lut[first + j] = static_cast<uint16_t>(i << 5 | len);
    }
    std::vector<uint32_t> limit(maxLength + 1, 0);
    std::vector<int32_t> base(maxLength + 1, 0);
    std::vector<uint16_t> symbols(order.begin(), order.end());
    size_t k = 0;
    uint32_t code = 0;  // first canonical codeword of the current length
    for (int len = 1; len <= maxLength; ++len) {
        size_t count = 0;
        while (k + count < order.size() && cb.lengths[order[k + count]] == len) ++count;
        limit[len] = static_cast<uint32_t>((static_cast<uint64_t>(code) + count) << (maxLength - len));
        base[len] = static_cast<int32_t>(k) - static_cast<int32_t>(code);
        code = (code + static_cast<uint32_t>(count)) << 1;
        k += count;
    }

    emitArray("uint16_t", "kLut" + tag, lut);
    emitArray("uint32_t", "kLimit" + tag, limit);
    emitArray("int32_t", "kBase" + tag, base);
    emitArray("uint16_t", "kSymbols" + tag, symbols);
}

double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 200; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < 1e-22 * sum) break;
    }
    return sum;
}

// Rising half of the Kaiser-Bessel-derived window of length n.
std::vector<int32_t> kbdWindow(int n, double alpha) {
    const int half = n / 2;
    std::vector<double> kernel(half + 1);
    double total = 0;
    for (int j = 0; j <= half; ++j) {
        const double r = (j - n / 4.0) / (n / 4.0);
        kernel[j] = besselI0(kPi * alpha * std::sqrt(std::max(0.0, 1.0 - r * r)));
        total += kernel[j];
    }
    std::vector<int32_t> w(half);
    double acc = 0;
    for (int j = 0; j < half; ++j) {
        acc += kernel[j];
        w[j] = toQ(std::sqrt(acc / total), 31);
    }
    return w;
}

std::vector<int32_t> sineWindow(int n) {
    std::vector<int32_t> w(n / 2);
    for (int j = 0; j < n / 2; ++j) w[j] = toQ(std::sin(kPi / n * (j + 0.5)), 31);
    return w;
}

void emitTwiddles(const std::string& name, int count, double step, double offset) {
    std::vector<int32_t> c(count), s(count);
    for (int k = 0; k < count; ++k) {
        const double angle = -step * (k + offset);
        c[k] = toQ(std::cos(angle), 31);
        s[k] = toQ(std::sin(angle), 31);
    }
    emitArray("int32_t", "k" + name + "CosQ31", c);
    emitArray("int32_t", "k" + name + "SinQ31", s);
}

double tnsCoefficient(int resolutionBits, int value) {
    const double iqfac = ((1 << (resolutionBits - 1)) - 0.5) / (kPi / 2);
    const double iqfacNegative = ((1 << (resolutionBits - 1)) + 0.5) / (kPi / 2);
    return std::sin(value / (value >= 0 ? iqfac : iqfacNegative));
}

template <typename T, size_t N>
std::vector<int64_t> asVector(const T (&a)[N]) {
    return std::vector<int64_t>(a, a + N);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fail("usage: aac_tablegen OUTPUT.cpp");
    out = std::fopen(argv[1], "w");
    if (!out) fail(std::string("cannot write ") + argv[1]);

    // Spot checks of the TNS formula against values the standard lists.
    if (std::fabs(tnsCoefficient(3, 1) - 0.4338837391) > 1e-9 ||
        std::fabs(tnsCoefficient(3, -4) + 0.9848077530) > 1e-9 ||
        std::fabs(tnsCoefficient(4, -1) + 0.1837495178) > 1e-9)
        fail("TNS coefficient formula disagrees with the published values");

    std::fprintf(out,
                 "// Generated by aac_tablegen; do not edit.\n#include \"aac_tables.h\"\n\nnamespace aac "
                 "{\nnamespace {\n\n");
    for (int book = 0; book < 12; ++book) emitCodebook(book);
    std::fprintf(out, "\n}  // namespace\n\nconst HuffmanBook kHuffmanBooks[12] = {\n");
    for (int book = 0; book < 12; ++book) {
        const aac_standard::Codebook& cb = aac_standard::kCodebooks[book];
        const int maxLength = *std::max_element(cb.lengths, cb.lengths + cb.size);
        std::fprintf(out, "    {kLutBook%d, %d, kLimitBook%d, kBaseBook%d, kSymbolsBook%d},\n", book,
                     maxLength, book, book, book);
    }
    std::fprintf(out, "};\n\n");

    using namespace aac_standard;
    emitArray("int", "kSampleRates", asVector(kSampleRates));
    std::fprintf(out, "namespace {\n");
    const std::pair<const char*, const uint16_t*> swbNames[] = {
        {"kSwbLong96", kSwbLong96},   {"kSwbLong64", kSwbLong64},   {"kSwbLong48", kSwbLong48},
        {"kSwbLong32", kSwbLong32},   {"kSwbLong24", kSwbLong24},   {"kSwbLong16", kSwbLong16},
        {"kSwbLong8", kSwbLong8},     {"kSwbShort96", kSwbShort96}, {"kSwbShort48", kSwbShort48},
        {"kSwbShort24", kSwbShort24}, {"kSwbShort16", kSwbShort16}, {"kSwbShort8", kSwbShort8}};
    for (const auto& [name, table] : swbNames) {
        const int end = std::string(name).find("Long") != std::string::npos ? 1024 : 128;
        std::vector<int64_t> v;
        for (int i = 0;; ++i) {
            v.push_back(table[i]);
            if (i > 0 && table[i] <= table[i - 1]) fail(std::string(name) + ": offsets not increasing");
            if (table[i] == end) break;
        }
        emitArray("uint16_t", name, v);
    }
    std::fprintf(out, "}  // namespace\n");
    auto emitTablePointers = [&swbNames](const char* name, const uint16_t* const* tables) {
        std::fprintf(out, "const uint16_t* const %s[kNumSampleRates] = {", name);
        for (int i = 0; i < 12; ++i) {
            for (const auto& [n, t] : swbNames)
                if (t == tables[i]) std::fprintf(out, "%s%s", i ? ", " : "", n);
        }
        std::fprintf(out, "};\n");
    };
    emitTablePointers("kSwbLong", kSwbLongByIndex);
    emitTablePointers("kSwbShort", kSwbShortByIndex);
    for (int i = 0; i < 12; ++i) {
        if (kSwbLongByIndex[i][kNumSwbLong[i]] != 1024) fail("long band count disagrees with its table");
        if (kSwbShortByIndex[i][kNumSwbShort[i]] != 128) fail("short band count disagrees with its table");
    }
    emitArray("uint8_t", "kNumSwbLong", asVector(kNumSwbLong));
    emitArray("uint8_t", "kNumSwbShort", asVector(kNumSwbShort));
    emitArray("uint8_t", "kTnsMaxBandsLong", asVector(kTnsMaxBandsLong));
    emitArray("uint8_t", "kTnsMaxBandsShort", asVector(kTnsMaxBandsShort));

    std::vector<int32_t> pow43(8192);
    for (int q = 0; q < 8192; ++q) pow43[q] = toQ(std::pow(static_cast<double>(q), 4.0 / 3.0), 13);
    emitArray("int32_t", "kPow43Q13", pow43);
    std::vector<int32_t> up(4), down(4);
    for (int k = 0; k < 4; ++k) {
        up[k] = toQ(std::pow(2.0, k / 4.0), 30);
        down[k] = toQ(std::pow(2.0, -k / 4.0), 30);
    }
    emitArray("int32_t", "kPow2QuarterQ30", up);
    emitArray("int32_t", "kPow2MinusQuarterQ30", down);

    emitArray("int32_t", "kSineLongQ31", sineWindow(2048));
    emitArray("int32_t", "kKbdLongQ31", kbdWindow(2048, 4.0));
    emitArray("int32_t", "kSineShortQ31", sineWindow(256));
    emitArray("int32_t", "kKbdShortQ31", kbdWindow(256, 6.0));

    emitTwiddles("Fft", 512, 2 * kPi / 512, 0.0);
    emitTwiddles("DctLong", 512, kPi / 1024, 0.125);
    emitTwiddles("DctShort", 64, kPi / 128, 0.125);

    std::fprintf(out, "const int32_t kTnsCoefQ31[2][16] = {\n");
    for (int res = 3; res <= 4; ++res) {
        std::fprintf(out, "    {");
        for (int v = -8; v < 8; ++v) std::fprintf(out, "%d, ", toQ(tnsCoefficient(res, v), 31));
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n\n}  // namespace aac\n");
    if (std::fclose(out) != 0) fail("write failed");
    return 0;
}
