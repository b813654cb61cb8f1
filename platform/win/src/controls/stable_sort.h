// The sort of the list and tree views: comparisons come from the program and need not be an
// order (mixed numbers and texts, cycles, random answers), so the sort must never lose or
// repeat an element whatever they answer; std::sort promises nothing of the kind.
#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

namespace px::win::controls {

// A stable bottom-up merge sort of the positions 0..n-1 by `before(a, b)` (true when b must
// not go before a). Whatever the comparison answers, every position comes out exactly once.
template <typename Before>
std::vector<size_t> StableOrder(size_t n, Before before) {
    std::vector<size_t> order(n), merged(n);
    std::iota(order.begin(), order.end(), 0);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) merged[k++] = before(order[i], order[j]) ? order[i++] : order[j++];
            while (i < mid) merged[k++] = order[i++];
            while (j < hi) merged[k++] = order[j++];
        }
        order.swap(merged);
    }
    return order;
}

}  // namespace px::win::controls
