// What the benchmarks that run in rounds report: the median of the rounds, and the machine's
// load beside it (a shared machine's load explains a round that stands apart).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace bench {

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The one-minute load average, 0 when the system does not tell.
inline double Load() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

}  // namespace bench
