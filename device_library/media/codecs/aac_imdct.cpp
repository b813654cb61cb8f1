// Synthesis filter bank: IMDCT as a DCT-IV of length M (1024 or 128) computed with an M/2-point
// complex FFT (radix-4 stages, one radix-2 stage for 512 points), then windowing with the sine
// or KBD shapes of the window sequence and overlap-add with the previous frame.
//
// The spectrum is shifted up to use the full 32 bits before the transform (its guard bits), the
// FFT divides by its length stage by stage so it never overflows, and the result is brought to
// the time format in one rounded shift together with the window multiply.
#include "aac_fixed_point.h"
#include "aac_steps.h"
#include "aac_tables.h"

#include <array>
#include <cstring>
#include <utility>

namespace aac {
namespace {

struct Complex {
    int32_t re;
    int32_t im;
};

// (a * w) / 2^shift for a Q31 twiddle w.
inline Complex rotate(Complex a, int32_t c, int32_t s, int shift) {
    return {static_cast<int32_t>((int64_t{a.re} * c - int64_t{a.im} * s) >> shift),
            static_cast<int32_t>((int64_t{a.re} * s + int64_t{a.im} * c) >> shift)};
}

int log2Of(int n) { return 31 - __builtin_clz(static_cast<unsigned>(n)); }

template <int N>
constexpr std::array<uint16_t, N> bitReversal() {
    std::array<uint16_t, N> table{};
    int bits = 0;
    while ((1 << bits) < N) ++bits;
    for (int i = 0; i < N; ++i) {
        int j = 0;
        for (int b = 0; b < bits; ++b) j |= ((i >> b) & 1) << (bits - 1 - b);
        table[i] = static_cast<uint16_t>(j);
    }
    return table;
}
constexpr std::array<uint16_t, 512> kBitReversal512 = bitReversal<512>();
constexpr std::array<uint16_t, 64> kBitReversal64 = bitReversal<64>();

// In-place forward FFT of n (64 or 512) points in bit-reversed-input form, scaled by 1/n.
void fft(Complex* z, int n) {
    const int bits = log2Of(n);
    const uint16_t* reversal = n == 512 ? kBitReversal512.data() : kBitReversal64.data();
    for (int i = 0; i < n; ++i) {
        const int j = reversal[i];
        if (j > i) std::swap(z[i], z[j]);
    }
    int span = 1;
    if (bits & 1) {
        for (int i = 0; i < n; i += 2) {
            const Complex a = z[i], b = z[i + 1];
            z[i] = {(a.re >> 1) + (b.re >> 1), (a.im >> 1) + (b.im >> 1)};
            z[i + 1] = {(a.re >> 1) - (b.re >> 1), (a.im >> 1) - (b.im >> 1)};
        }
        span = 2;
    }
    // Each radix-4 stage merges the radix-2 stages of span L and 2L; inputs are taken at 1/4.
    for (; span < n; span *= 4) {
        const int stride = 512 / (4 * span);
        for (int start = 0; start < n; start += 4 * span) {
            for (int j = 0; j < span; ++j) {
                Complex* p = z + start + j;
                const int t1 = j * stride, t2 = 2 * j * stride, t3 = 3 * j * stride;
                const Complex a = {p[0].re >> 2, p[0].im >> 2};
                const Complex b = rotate(p[span], kFftCosQ31[t2], kFftSinQ31[t2], 33);
                const Complex c = rotate(p[2 * span], kFftCosQ31[t1], kFftSinQ31[t1], 33);
                const Complex d = rotate(p[3 * span], kFftCosQ31[t3], kFftSinQ31[t3], 33);
                const Complex s0 = {a.re + b.re, a.im + b.im}, s1 = {a.re - b.re, a.im - b.im};
                const Complex s2 = {c.re + d.re, c.im + d.im}, s3 = {c.re - d.re, c.im - d.im};
                p[0] = {s0.re + s2.re, s0.im + s2.im};
                p[2 * span] = {s0.re - s2.re, s0.im - s2.im};
                p[span] = {s1.re + s3.im, s1.im - s3.re};
                p[3 * span] = {s1.re - s3.im, s1.im + s3.re};
            }
        }
    }
}

// In-place DCT-IV of length m, scaled by 2/m. Returns the left shift applied to the input.
int dctIV(int32_t* x, int m, Complex* work) {
    uint32_t peak = 0;
    for (int i = 0; i < m; ++i) peak |= static_cast<uint32_t>(x[i] < 0 ? -x[i] : x[i]);
    if (peak == 0) return 0;
    const int guard = leadingZeros(peak) - 3;  // magnitudes below 2^29 leave room for the rotations
    const int half = m / 2;
    const int32_t* cosTable = m == 1024 ? kDctLongCosQ31 : kDctShortCosQ31;
    const int32_t* sinTable = m == 1024 ? kDctLongSinQ31 : kDctShortSinQ31;
    for (int k = 0; k < half; ++k) {
        const Complex v = {x[2 * k] << guard, x[m - 1 - 2 * k] << guard};
        work[k] = rotate(v, cosTable[k], sinTable[k], 31);
    }
    fft(work, half);
    for (int k = 0; k < half; ++k) {
        const Complex u = rotate(work[k], cosTable[k], sinTable[k], 31);
        x[2 * k] = u.re;
        x[m - 1 - 2 * k] = -u.im;
    }
    return guard;
}

// Rounded v / 2^shift (shift > 0) or v * 2^-shift, saturated to 32 bits.
inline int32_t toTime(int64_t v, int shift) {
    return shift > 0 ? saturate32((v + (int64_t{1} << (shift - 1))) >> shift) : shiftRounded(v, -shift);
}

// Windowed IMDCT of one block into out[0, 2m). With y the DCT-IV, the IMDCT output is
// y[n + m/2] for n < m/2, -y[3m/2 - 1 - n] for n < 3m/2 and -y[n - 3m/2] beyond. window(n) is
// rising[n] in the first half and falling[2m - 1 - n] in the second; null means 1 or 0 as
// given by the sequence (see synthesise).
void windowBlock(const int32_t* y, int m, int shift, const int32_t* rising, const int32_t* falling,
                 int32_t* out) {
    const int q = m / 2;
    for (int n = 0; n < q; ++n) out[n] = toTime(int64_t{y[n + q]} * rising[n], shift);
    for (int n = q; n < m; ++n) out[n] = toTime(-int64_t{y[3 * q - 1 - n]} * rising[n], shift);
    for (int n = m; n < 3 * q; ++n)
        out[n] = toTime(-int64_t{y[3 * q - 1 - n]} * falling[2 * m - 1 - n], shift);
    for (int n = 3 * q; n < 2 * m; ++n)
        out[n] = toTime(-int64_t{y[n - 3 * q]} * falling[2 * m - 1 - n], shift);
}

// Window of ones (Q31) and zeros for the flat parts of the start and stop sequences.
constexpr std::array<int32_t, 1024> kFlat = [] {
    std::array<int32_t, 1024> a{};
    for (int32_t& v : a) v = INT32_MAX;
    return a;
}();

}  // namespace

void synthesise(WorkingState& state, ChannelState& ch) {
    const IcsInfo& ics = ch.ics;
    const int32_t* longPrevious = ch.previousWindowShape ? kKbdLongQ31 : kSineLongQ31;
    const int32_t* longCurrent = ics.windowShape ? kKbdLongQ31 : kSineLongQ31;
    const int32_t* shortPrevious = ch.previousWindowShape ? kKbdShortQ31 : kSineShortQ31;
    const int32_t* shortCurrent = ics.windowShape ? kKbdShortQ31 : kSineShortQ31;
    int32_t* out = state.windowed;
    Complex* work = reinterpret_cast<Complex*>(state.fft);

    if (ics.windowSequence == kEightShort) {
        std::memset(out, 0, sizeof state.windowed);
        int32_t block[256];
        for (int j = 0; j < 8; ++j) {
            int32_t* y = ch.spectrum + 128 * j;
            const int guard = dctIV(y, 128, work);
            windowBlock(y, 128, -(kTimeFractionBits - guard - kSpectrumFractionBits - 1 - 31),
                        j == 0 ? shortPrevious : shortCurrent, shortCurrent, block);
            int32_t* target = out + 448 + 128 * j;
            for (int n = 0; n < 256; ++n) target[n] = saturate32(int64_t{target[n]} + block[n]);
        }
    } else {
        const int guard = dctIV(ch.spectrum, 1024, work);
        const int shift = -(kTimeFractionBits - guard - kSpectrumFractionBits - 1 - 31);
        // The flat parts of the start and stop windows are taken as 1 - 2^-31, far below the
        // time format's resolution.
        windowBlock(ch.spectrum, 1024, shift, ics.windowSequence == kLongStop ? kFlat.data() : longPrevious,
                    ics.windowSequence == kLongStart ? kFlat.data() : longCurrent, out);
        if (ics.windowSequence == kLongStop) {
            std::memset(out, 0, 448 * sizeof *out);
            for (int n = 448; n < 576; ++n)
                out[n] = static_cast<int32_t>((int64_t{out[n]} * shortPrevious[n - 448]) >> 31);
        }
        if (ics.windowSequence == kLongStart) {
            for (int n = 1472; n < 1600; ++n)
                out[n] = static_cast<int32_t>((int64_t{out[n]} * shortCurrent[1599 - n]) >> 31);
            std::memset(out + 1600, 0, 448 * sizeof *out);
        }
    }

    for (int n = 0; n < 1024; ++n) {
        const int64_t sum = int64_t{out[n]} + ch.overlap[n];
        ch.pcm[n] = saturate16(saturate32((sum + (1 << (kTimeFractionBits - 1))) >> kTimeFractionBits));
        ch.overlap[n] = out[1024 + n];
    }
    ch.previousWindowShape = ics.windowShape;
}

}  // namespace aac
