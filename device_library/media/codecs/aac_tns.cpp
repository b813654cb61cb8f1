// Temporal noise shaping: each filter's reflection coefficients become a direct-form
// predictor, run as an all-pole filter along the spectrum of its bands.
#include "aac_steps.h"
#include "aac_tables.h"

#include <algorithm>

namespace aac {
namespace {

// Step-up recursion from reflection to predictor coefficients a[1..order] (a[0] = 1).
void ToPredictor(const TnsFilter& filter, int resolution, float (&a)[kMaxTnsOrderLong + 1]) {
    float previous[kMaxTnsOrderLong + 1];
    for (int m = 1; m <= filter.order; ++m) {
        const float k = kTnsCoefficients[resolution][filter.coef[m - 1] + 8];
        std::copy(a, a + m, previous);
        for (int i = 1; i < m; ++i) a[i] = previous[i] + k * previous[m - i];
        a[m] = k;
    }
}

// The filter is stable (every |k| < 1) but its gain can be huge: each output is held within the
// spectrum's limit.
void FilterBand(float* x, int count, int step, const float* a, int order) {
    float history[kMaxTnsOrderLong] = {};  // history[0] is the latest output
    for (int n = 0; n < count; ++n, x += step) {
        float y = *x;
        for (int i = 0; i < order; ++i) y -= a[i + 1] * history[i];
        y = ClampSpectrum(y);
        for (int i = order - 1; i > 0; --i) history[i] = history[i - 1];
        history[0] = y;
        *x = y;
    }
}

}  // namespace

void ApplyTns(ChannelState& ch) {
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
            float a[kMaxTnsOrderLong + 1] = {1.0f};
            ToPredictor(filter, ch.tns.resolution[w], a);
            float* x = ch.spectrum + w * 128;
            if (filter.downward) {
                FilterBand(x + end - 1, end - start, -1, a, filter.order);
            } else {
                FilterBand(x + start, end - start, 1, a, filter.order);
            }
        }
    }
}

}  // namespace aac
