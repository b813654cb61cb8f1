// Writes aac_tables.cpp: the decoder's Huffman lookup tables built from the standard's
// codebooks, and its constants (windows, transform twiddles, |q|^(4/3), powers of 2^(1/4), TNS
// coefficients) computed from the standard's formulas in double precision and stored as floats. A codebook
// that is not complete, prefix-free and canonical stops the build, so a mistyped codeword cannot slip
// through.
//
//   aac_tablegen OUTPUT.cpp

#include "aac_standard_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kLutBits = 10;  // must match aac::kHuffmanLutBits
constexpr double kPi = 3.14159265358979323846;

FILE* out = nullptr;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "aac_tablegen: %s\n", what.c_str());
    std::exit(1);
}

template <typename T>
void EmitArray(const char* type, const std::string& name, const std::vector<T>& values) {
    std::fprintf(out, "const %s %s[%zu] = {", type, name.c_str(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        std::fprintf(out, "%s%lld,", i % 10 == 0 ? "\n    " : " ", static_cast<long long>(values[i]));
    }
    std::fprintf(out, "\n};\n");
}

// Rows of floats, printed so that they read back to the same float.
void EmitFloats(const std::string& name, const std::vector<std::vector<double>>& rows) {
    std::fprintf(out, "const float %s", name.c_str());
    if (rows.size() > 1) std::fprintf(out, "[%zu]", rows.size());
    std::fprintf(out, "[%zu] = {", rows[0].size());
    for (const std::vector<double>& row : rows) {
        if (rows.size() > 1) std::fprintf(out, "\n    {");
        for (size_t i = 0; i < row.size(); ++i) {
            char text[40];
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(static_cast<float>(row[i])));
            const char* point = std::strpbrk(text, ".e") ? "" : ".0";  // a float literal, not an int
            std::fprintf(out, "%s%s%sf,", i % 8 == 0 ? "\n    " : " ", text, point);
        }
        if (rows.size() > 1) std::fprintf(out, "\n    },");
    }
    std::fprintf(out, "\n};\n");
}

// Checks one codebook and writes its lookup table and canonical decoding tables.
void EmitCodebook(int book) {
    const aac_standard::Codebook& cb = aac_standard::kCodebooks[book];
    const std::string tag = "Book" + std::to_string(book);
    int maxLength = 0;
    double kraft = 0;
    for (int i = 0; i < cb.size; ++i) {
        maxLength = std::max<int>(maxLength, cb.lengths[i]);
        kraft += std::ldexp(1.0, -cb.lengths[i]);
        if (cb.codes[i] >> cb.lengths[i]) Fail(tag + ": codeword wider than its length");
    }
    if (kraft != 1.0) Fail(tag + ": lengths do not form a complete code");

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
        if (cb.codes[order[k]] != expected) Fail(tag + ": codebook is not canonical");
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

    EmitArray("uint16_t", "kLut" + tag, lut);
    EmitArray("uint32_t", "kLimit" + tag, limit);
    EmitArray("int32_t", "kBase" + tag, base);
    EmitArray("uint16_t", "kSymbols" + tag, symbols);
}

double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 200; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < 1e-22 * sum) break;
    }
    return sum;
}

// Rising half of the Kaiser-Bessel-derived window of length n.
std::vector<double> KbdWindow(int n, double alpha) {
    const int half = n / 2;
    std::vector<double> kernel(half + 1);
    double total = 0;
    for (int j = 0; j <= half; ++j) {
        const double r = (j - n / 4.0) / (n / 4.0);
        kernel[j] = BesselI0(kPi * alpha * std::sqrt(std::max(0.0, 1.0 - r * r)));
        total += kernel[j];
    }
    std::vector<double> w(half);
    double acc = 0;
    for (int j = 0; j < half; ++j) {
        acc += kernel[j];
        w[j] = std::sqrt(acc / total);
    }
    return w;
}

std::vector<double> SineWindow(int n) {
    std::vector<double> w(n / 2);
    for (int j = 0; j < n / 2; ++j) w[j] = std::sin(kPi / n * (j + 0.5));
    return w;
}

std::vector<double> Reversed(std::vector<double> v) {
    std::reverse(v.begin(), v.end());
    return v;
}

// The halves of the long windows by shape (sine, KBD): rising for the first 1024 samples of a
// block, falling (in time order) for the second. The stop sequence rises as a short window
// between 448 and 576, the start sequence falls as one between 1472 and 1600 (448 to 576 of its
// second half).
void EmitWindows() {
    const std::vector<double> longRising[2] = {SineWindow(2048), KbdWindow(2048, 4.0)};
    const std::vector<double> shortRising[2] = {SineWindow(256), KbdWindow(256, 6.0)};
    std::vector<std::vector<double>> rising, falling, stopRising, startFalling, shortUp, shortDown;
    for (int shape = 0; shape < 2; ++shape) {
        rising.push_back(longRising[shape]);
        falling.push_back(Reversed(longRising[shape]));
        std::vector<double> stop(1024, 0.0), start(1024, 0.0);
        for (int n = 0; n < 1024; ++n) {
            stop[n] = n < 448 ? 0.0 : n < 576 ? shortRising[shape][n - 448] : 1.0;
            start[n] = n < 448 ? 1.0 : n < 576 ? shortRising[shape][575 - n] : 0.0;
        }
        stopRising.push_back(stop);
        startFalling.push_back(start);
        shortUp.push_back(shortRising[shape]);
        shortDown.push_back(Reversed(shortRising[shape]));
    }
    EmitFloats("kLongRising", rising);
    EmitFloats("kLongFalling", falling);
    EmitFloats("kStopRising", stopRising);
    EmitFloats("kStartFalling", startFalling);
    EmitFloats("kShortRising", shortUp);
    EmitFloats("kShortFalling", shortDown);
}

// Pre- and post-rotation of the DCT-IV of length m: exp(-i pi (k + 1/8) / m), k < m / 2, as
// cosine and sine rows. The pre-rotation also carries the 1/m of the inverse transform.
void EmitDctRotations(const std::string& name, int m) {
    std::vector<std::vector<double>> pre(2, std::vector<double>(m / 2)), post = pre;
    for (int k = 0; k < m / 2; ++k) {
        const double angle = -kPi / m * (k + 0.125);
        post[0][k] = std::cos(angle);
        post[1][k] = std::sin(angle);
        pre[0][k] = post[0][k] / m;
        pre[1][k] = post[1][k] / m;
    }
    EmitFloats("k" + name + "Pre", pre);
    EmitFloats("k" + name + "Post", post);
}

// Twiddles of a radix-4 stage of length n: w^(k p) for k = 1, 2, 3 and p < n / 4, with
// w = exp(-2 pi i / n), as rows cos k=1, sin k=1, cos k=2, ...
void EmitFftStage(int n) {
    std::vector<std::vector<double>> rows(6, std::vector<double>(n / 4));
    for (int k = 1; k <= 3; ++k) {
        for (int p = 0; p < n / 4; ++p) {
            rows[2 * (k - 1)][p] = std::cos(-2 * kPi * k * p / n);
            rows[2 * (k - 1) + 1][p] = std::sin(-2 * kPi * k * p / n);
        }
    }
    EmitFloats("kFftStage" + std::to_string(n), rows);
}

double TnsCoefficient(int resolutionBits, int value) {
    const double iqfac = ((1 << (resolutionBits - 1)) - 0.5) / (kPi / 2);
    const double iqfacNegative = ((1 << (resolutionBits - 1)) + 0.5) / (kPi / 2);
    return std::sin(value / (value >= 0 ? iqfac : iqfacNegative));
}

template <typename T, size_t N>
std::vector<int64_t> AsVector(const T (&a)[N]) {
    return std::vector<int64_t>(a, a + N);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: aac_tablegen OUTPUT.cpp");
    out = std::fopen(argv[1], "w");
    if (!out) Fail(std::string("cannot write ") + argv[1]);

    // Spot checks of the TNS formula against values the standard lists.
    if (std::fabs(TnsCoefficient(3, 1) - 0.4338837391) > 1e-9 ||
        std::fabs(TnsCoefficient(3, -4) + 0.9848077530) > 1e-9 ||
        std::fabs(TnsCoefficient(4, -1) + 0.1837495178) > 1e-9)
        Fail("TNS coefficient formula disagrees with the published values");

    std::fprintf(out,
                 "// Generated by aac_tablegen; do not edit.\n#include \"aac_tables.h\"\n\nnamespace aac "
                 "{\nnamespace {\n\n");
    for (int book = 0; book < 12; ++book) EmitCodebook(book);
    std::fprintf(out, "\n}  // namespace\n\nconst HuffmanBook kHuffmanBooks[12] = {\n");
    for (int book = 0; book < 12; ++book) {
        const aac_standard::Codebook& cb = aac_standard::kCodebooks[book];
        const int maxLength = *std::max_element(cb.lengths, cb.lengths + cb.size);
        std::fprintf(out, "    {kLutBook%d, %d, kLimitBook%d, kBaseBook%d, kSymbolsBook%d},\n", book,
                     maxLength, book, book, book);
    }
    std::fprintf(out, "};\n\n");

    using namespace aac_standard;
    EmitArray("int", "kSampleRates", AsVector(kSampleRates));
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
            if (i > 0 && table[i] <= table[i - 1]) Fail(std::string(name) + ": offsets not increasing");
            if (table[i] == end) break;
        }
        EmitArray("uint16_t", name, v);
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
        if (kSwbLongByIndex[i][kNumSwbLong[i]] != 1024) Fail("long band count disagrees with its table");
        if (kSwbShortByIndex[i][kNumSwbShort[i]] != 128) Fail("short band count disagrees with its table");
    }
    EmitArray("uint8_t", "kNumSwbLong", AsVector(kNumSwbLong));
    EmitArray("uint8_t", "kNumSwbShort", AsVector(kNumSwbShort));
    EmitArray("uint8_t", "kTnsMaxBandsLong", AsVector(kTnsMaxBandsLong));
    EmitArray("uint8_t", "kTnsMaxBandsShort", AsVector(kTnsMaxBandsShort));

    std::vector<double> pow43(8192);
    for (int q = 0; q < 8192; ++q) pow43[q] = std::pow(static_cast<double>(q), 4.0 / 3.0);
    EmitFloats("kPow43", {pow43});
    std::vector<double> quarters(511);
    for (int k = -255; k <= 255; ++k) quarters[k + 255] = std::pow(2.0, k / 4.0);
    EmitFloats("kPow2Quarters", {quarters});

    EmitWindows();
    EmitDctRotations("DctLong", 1024);
    EmitDctRotations("DctShort", 128);
    for (int n : {512, 128, 32, 8, 64, 16, 4}) EmitFftStage(n);

    std::vector<std::vector<double>> tns(2, std::vector<double>(16));
    for (int res = 3; res <= 4; ++res) {
        for (int v = -8; v < 8; ++v) tns[res - 3][v + 8] = TnsCoefficient(res, v);
    }
    EmitFloats("kTnsCoefficients", tns);
    std::fprintf(out, "\n}  // namespace aac\n");
    if (std::fclose(out) != 0) Fail("write failed");
    return 0;
}
