// What the control benchmarks share: a control filled with `count` items, scrolled through one
// line at a time with a paint after each, and repainted whole, timed per operation at a small
// and a large count on the headless backend. Each ratio of the times must stay at or below the
// ratio of the counts (at most linear growth), and near 1 where the work does not depend on the
// count (a scroll step or a repaint draws only the rows shown).
#pragma once

#include <functional>

#include "winuser.h"

namespace bench {

// The control to measure, made and filled: `fill` inserts `count` items into it.
struct ControlUnderTest {
    HWND top = 0;
    HWND control = 0;
    std::function<void(int count)> fill;
    // Lines it can scroll at `count` items: the items less those a page shows.
    std::function<int(int count)> scrollLines;
};

// Measures a control made by `make` with `small` and `large` items (the best of three runs each,
// after a warm-up), prints the table under `title` and answers 0 when every ratio is within
// the limit, 1 otherwise.
int CompareCounts(const char* title, int small, int large, const std::function<ControlUnderTest()>& make);

}  // namespace bench
