// Synthesis filter bank: the inverse MDCT as a DCT-IV of length M (1024, or 128 for each short
// block) computed with an M/2-point complex FFT between a pre- and a post-rotation, then the
// window of the sequence and the overlap-add with the previous frame in one pass, and the
// 16-bit output.
//
// The FFT is a Stockham autosort transform (no bit reversal) on split real and imaginary
// arrays: radix-4 stages, then one radix-2 stage for 512 points. Every loop has a length known
// at compile time and runs over contiguous floats, so the compiler vectorises it.
#include "aac_steps.h"
#include "aac_tables.h"

#include <algorithm>
#include <cmath>

namespace aac {
namespace {

// Split complex arrays of one stage's input or output.
struct Split {
    float* re;
    float* im;
};

template <int N>
constexpr const float (*StageTwiddles())[N / 4] {
    if constexpr (N == 512) return kFftStage512;
    if constexpr (N == 128) return kFftStage128;
    if constexpr (N == 32) return kFftStage32;
    if constexpr (N == 8) return kFftStage8;
    if constexpr (N == 64) return kFftStage64;
    if constexpr (N == 16) return kFftStage16;
    if constexpr (N == 4) return kFftStage4;
}

// One radix-4 decimation-in-frequency stage: S interleaved transforms of length N (input
// element p of transform q at q + S p) become 4 S transforms of length N / 4.
template <int N, int S>
[[gnu::always_inline]] inline void Radix4Stage(const float* __restrict xr, const float* __restrict xi,
                                               float* __restrict yr, float* __restrict yi) {
    constexpr int kQuarter = N / 4;
    const auto* w = StageTwiddles<N>();
    for (int p = 0; p < kQuarter; ++p) {
        for (int q = 0; q < S; ++q) {
            const int i = q + S * p;
            const float ar = xr[i], ai = xi[i];
            const float br = xr[i + S * kQuarter], bi = xi[i + S * kQuarter];
            const float cr = xr[i + 2 * S * kQuarter], ci = xi[i + 2 * S * kQuarter];
            const float dr = xr[i + 3 * S * kQuarter], di = xi[i + 3 * S * kQuarter];
            const float sumAcR = ar + cr, sumAcI = ai + ci, diffAcR = ar - cr, diffAcI = ai - ci;
            const float sumBdR = br + dr, sumBdI = bi + di;
            const float rotBdR = di - bi, rotBdI = br - dr;  // i (b - d)
            const int o = q + 4 * S * p;
            yr[o] = sumAcR + sumBdR;
            yi[o] = sumAcI + sumBdI;
            const float r1 = diffAcR - rotBdR, i1 = diffAcI - rotBdI;
            yr[o + S] = r1 * w[0][p] - i1 * w[1][p];
            yi[o + S] = r1 * w[1][p] + i1 * w[0][p];
            const float r2 = sumAcR - sumBdR, i2 = sumAcI - sumBdI;
            yr[o + 2 * S] = r2 * w[2][p] - i2 * w[3][p];
            yi[o + 2 * S] = r2 * w[3][p] + i2 * w[2][p];
            const float r3 = diffAcR + rotBdR, i3 = diffAcI + rotBdI;
            yr[o + 3 * S] = r3 * w[4][p] - i3 * w[5][p];
            yi[o + 3 * S] = r3 * w[5][p] + i3 * w[4][p];
        }
    }
}

// The last stage of a length that is not a power of 4: S transforms of length 2.
template <int S>
[[gnu::always_inline]] inline void Radix2Stage(const float* __restrict xr, const float* __restrict xi,
                                               float* __restrict yr, float* __restrict yi) {
    for (int q = 0; q < S; ++q) {
        const float ar = xr[q], ai = xi[q], br = xr[q + S], bi = xi[q + S];
        yr[q] = ar + br;
        yi[q] = ai + bi;
        yr[q + S] = ar - br;
        yi[q + S] = ai - bi;
    }
}

// Forward FFT (unnormalised) of the N points in x; returns x or y, whichever holds the result.
template <int N, int S = 1>
[[gnu::always_inline]] inline Split Fft(Split x, Split y) {
    if constexpr (N == 1) {
        return x;
    } else if constexpr (N == 2) {
        Radix2Stage<S>(x.re, x.im, y.re, y.im);
        return y;
    } else {
        Radix4Stage<N, S>(x.re, x.im, y.re, y.im);
        return Fft<N / 4, 4 * S>(y, x);
    }
}

template <int M>
constexpr const float (*DctRotation(bool pre))[M / 2] {
    if constexpr (M == 1024) return pre ? kDctLongPre : kDctLongPost;
    if constexpr (M == 128) return pre ? kDctShortPre : kDctShortPost;
}

// DCT-IV of length M, times 1/M (the inverse MDCT's scale, carried by the pre-rotation): the
// M/2-point FFT of (x[2k] + i x[M - 1 - 2k]) rotated before and after. The result u is left in
// split form: y[2k] = u.re[k], y[M - 1 - 2k] = -u.im[k].
template <int M>
Split DctIV(const float* x, float (&work)[4][512]) {
    constexpr int kHalf = M / 2;
    const auto* pre = DctRotation<M>(true);
    const auto* post = DctRotation<M>(false);
    const Split in = {work[0], work[1]};
    // The even samples forward, the odd ones backward, each loop over contiguous data.
    for (int k = 0; k < kHalf; ++k) {
        in.re[k] = x[2 * k] * pre[0][k];
        in.im[k] = x[2 * k] * pre[1][k];
    }
    for (int t = 0; t < kHalf; ++t) {
        const int k = kHalf - 1 - t;
        in.re[k] -= x[2 * t + 1] * pre[1][k];
        in.im[k] += x[2 * t + 1] * pre[0][k];
    }
    const Split z = Fft<kHalf>(in, {work[2], work[3]});
    const Split u = z.re == work[0] ? Split{work[2], work[3]} : Split{work[0], work[1]};
    for (int k = 0; k < kHalf; ++k) {
        const float re = z.re[k], im = z.im[k];
        u.re[k] = re * post[0][k] - im * post[1][k];
        u.im[k] = re * post[1][k] + im * post[0][k];
    }
    return u;
}

// The windowed output of one block of length M comes in two halves of M samples. With y the
// DCT-IV, it is y[n + M/2] for n < M/2, -y[3M/2 - 1 - n] up to 3M/2 and -y[n - 3M/2] beyond,
// times the rising window in the first half and the falling one in the second. In terms of u,
// each quarter takes its even samples from one part of u forward and its odd ones from another
// backward: sink(n, v) receives samples `from` to `from` + M/4 of a half.
template <int M, int EvenSign, int OddSign, typename Sink>
[[gnu::always_inline]] inline void Quarter(const float* even, const float* oddFromEnd, const float* window,
                                           int from, Sink sink) {
    for (int t = 0; t < M / 4; ++t) {
        sink(from + 2 * t, EvenSign * even[t] * window[from + 2 * t]);
        sink(from + 2 * t + 1, OddSign * oddFromEnd[-t] * window[from + 2 * t + 1]);
    }
}

template <int M, typename Sink>
[[gnu::always_inline]] inline void FirstHalf(Split u, const float* rising, Sink sink) {
    constexpr int kHalf = M / 2, kQuarter = M / 4;
    Quarter<M, 1, -1>(u.re + kQuarter, u.im + kQuarter - 1, rising, 0, sink);
    Quarter<M, 1, -1>(u.im, u.re + kHalf - 1, rising, kHalf, sink);
}

template <int M, typename Sink>
[[gnu::always_inline]] inline void SecondHalf(Split u, const float* falling, Sink sink) {
    constexpr int kHalf = M / 2, kQuarter = M / 4;
    Quarter<M, 1, -1>(u.im + kQuarter, u.re + kQuarter - 1, falling, 0, sink);
    Quarter<M, -1, 1>(u.re, u.im + kHalf - 1, falling, kHalf, sink);
}

// Rounded (half away from zero) and saturated to 16 bits. Time samples stay far inside the
// 32-bit range: spectral values are at most 2^25, a block's output at most that, and a sample
// sums at most four of them.
inline int16_t ToPcm(float v) {
    const int32_t rounded = static_cast<int32_t>(v + std::copysign(0.5f, v));
    return static_cast<int16_t>(std::clamp(rounded, -32768, 32767));
}

}  // namespace

void Synthesise(WorkingState& state, ChannelState& ch) {
    const IcsInfo& ics = ch.ics;
    const int previous = ch.previousWindowShape, current = ics.windowShape;
    float* overlap = ch.overlap;
    int16_t* pcm = ch.pcm;

    if (ics.windowSequence == kEightShort) {
        // Eight blocks of 256 samples, 128 apart from 448 on; the first rises with the previous
        // frame's window shape.
        float* frame = state.shortBlocks;
        std::fill(frame, frame + 2048, 0.0f);
        for (int j = 0; j < 8; ++j) {
            const Split u = DctIV<128>(ch.spectrum + 128 * j, state.fft);
            float* block = frame + 448 + 128 * j;
            FirstHalf<128>(u, kShortRising[j == 0 ? previous : current],
                           [block](int n, float v) { block[n] += v; });
            SecondHalf<128>(u, kShortFalling[current], [block](int n, float v) { block[128 + n] += v; });
        }
        for (int n = 0; n < 1024; ++n) {
            pcm[n] = ToPcm(overlap[n] + frame[n]);
            overlap[n] = frame[1024 + n];
        }
    } else {
        const Split u = DctIV<1024>(ch.spectrum, state.fft);
        const float* rising = ics.windowSequence == kLongStop ? kStopRising[previous] : kLongRising[previous];
        const float* falling =
            ics.windowSequence == kLongStart ? kStartFalling[current] : kLongFalling[current];
        // Overlap-add in the window's pass, then the 16-bit samples: a loop that wrote them
        // while reading u backwards would not vectorise.
        FirstHalf<1024>(u, rising, [overlap](int n, float v) { overlap[n] += v; });
        for (int n = 0; n < 1024; ++n) pcm[n] = ToPcm(overlap[n]);
        SecondHalf<1024>(u, falling, [overlap](int n, float v) { overlap[n] = v; });
    }
    ch.previousWindowShape = ics.windowShape;
}

}  // namespace aac
