// Temporal noise shaping: each filter's reflection coefficients become a direct-form
// predictor, run as an all-pole filter along the spectrum of its bands.
#include "aac_fixed_point.h"
#include "aac_steps.h"
#include "aac_tables.h"

#include <algorithm>

namespace aac {
namespace {

constexpr int kLpcFractionBits = 20;  // |a[i]| <= C(12, 6) < 2^10, so order * |a| * |x| < 2^63

// Step-up recursion from reflection to predictor coefficients a[1..order] (a[0] = 1).
void toPredictor(const TnsFilter& filter, int resolution, int32_t (&a)[kMaxTnsOrderLong + 1]) {
    int32_t previous[kMaxTnsOrderLong + 1];
    for (int m = 1; m <= filter.order; ++m) {
        const int32_t k = kTnsCoefQ31[resolution][filter.coef[m - 1] + 8];
        std::copy(a, a + m, previous);
        for (int i = 1; i < m; ++i)
            a[i] = saturate32(int64_t{previous[i]} + ((int64_t{k} * previous[m - i]) >> 31));
        a[m] = k >> (31 - kLpcFractionBits);
    }
}

void filterBand(int32_t* x, int count, int step, const int32_t* a, int order) {
    int32_t history[kMaxTnsOrderLong] = {};  // history[0] is the latest output
    for (int n = 0; n < count; ++n, x += step) {
        int64_t acc = int64_t{*x} << kLpcFractionBits;
        for (int i = 0; i < order; ++i) acc -= int64_t{a[i + 1]} * history[i];
        const int32_t y = clampToSpectrum((acc + (int64_t{1} << (kLpcFractionBits - 1))) >> kLpcFractionBits);
        for (int i = order - 1; i > 0; --i) history[i] = history[i - 1];
        history[0] = y;
        *x = y;
    }
}

}  // namespace

void applyTns(ChannelState& ch) {
    if (!ch.tns.present) return;
    const IcsInfo& ics = ch.ics;
    const int limit = std::min<int>(ics.tnsMaxBands, ics.maxSfb);
    for (int w = 0; w < ics.numWindows; ++w) {
        int bottom = ics.numSwb;
        for (int f = 0; f < ch.tns.numFilters[w]; ++f) {
            const TnsFilter& filter = ch.tns.filters[w][f];
            const int top = bottom;
            bottom = std::max(top - filter.length, 0);
            if (filter.order == 0) continue;
            const int start = ics.swbOffset[std::min(bottom, limit)];
            const int end = ics.swbOffset[std::min(top, limit)];
            if (end <= start) continue;
            int32_t a[kMaxTnsOrderLong + 1] = {int32_t{1} << kLpcFractionBits};
            toPredictor(filter, ch.tns.resolution[w], a);
            int32_t* x = ch.spectrum + w * 128;
            if (filter.downward) {
                filterBand(x + end - 1, end - start, -1, a, filter.order);
            } else {
                filterBand(x + start, end - start, 1, a, filter.order);
            }
        }
    }
}

}  // namespace aac
