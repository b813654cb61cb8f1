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

// In-place forward FFT of n (64 or 512) points in bit-reversed-input form, scaled by 1/n.
void fft(Complex* z, int n) {
    const int bits = log2Of(n);
    for (int i = 0; i < n; ++i) {
        int j = 0;
        for (int b = 0; b < bits; ++b) j |= ((i >> b) & 1) << (bits - 1 - b);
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

// Sample n (0 <= n < 2m) of the IMDCT output, from the DCT-IV y by the transform's symmetries.
inline int32_t unfold(const int32_t* y, int m, int n) {
    if (n < m / 2) return y[n + m / 2];
    if (n < 3 * m / 2) return -y[3 * m / 2 - 1 - n];
    return -y[n - 3 * m / 2];
}

constexpr int64_t kUnityQ31 = int64_t{1} << 31;

// Windowed IMDCT of one block into out[0, 2m): out[n] (+)= unfold(n) * window(n).
void windowBlock(const int32_t* y, int m, int guard, const int32_t* rising, const int32_t* falling, int32_t* out,
                 bool accumulate) {
    const int shift = kTimeFractionBits - guard - kSpectrumFractionBits - 1 - 31;
    for (int n = 0; n < 2 * m; ++n) {
        const int64_t w = n < m ? rising[n] : falling[2 * m - 1 - n];
        const int32_t v = shiftRounded(unfold(y, m, n) * w, shift);
        out[n] = accumulate ? saturate32(int64_t{out[n]} + v) : v;
    }
}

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
        for (int j = 0; j < 8; ++j) {
            int32_t* y = ch.spectrum + 128 * j;
            const int guard = dctIV(y, 128, work);
            windowBlock(y, 128, guard, j == 0 ? shortPrevious : shortCurrent, shortCurrent, out + 448 + 128 * j, true);
        }
    } else {
        const int guard = dctIV(ch.spectrum, 1024, work);
        const int shift = kTimeFractionBits - guard - kSpectrumFractionBits - 1 - 31;
        const int32_t* y = ch.spectrum;
        for (int n = 0; n < 2048; ++n) {
            int64_t w;
            if (n < 1024) {
                if (ics.windowSequence != kLongStop) {
                    w = longPrevious[n];
                } else {
                    w = n < 448 ? 0 : n < 576 ? shortPrevious[n - 448] : kUnityQ31;
                }
            } else if (ics.windowSequence != kLongStart) {
                w = longCurrent[2047 - n];
            } else {
                w = n < 1472 ? kUnityQ31 : n < 1600 ? shortCurrent[1599 - n] : 0;
            }
            out[n] = w == 0 ? 0 : shiftRounded(unfold(y, 1024, n) * w, shift);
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
