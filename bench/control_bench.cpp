/*
 * Times filling, line scrolling and whole repaints of a control at two item counts and judges
 * whether the cost per operation grows at most linearly. CompareCounts selects the headless
 * display first, then has Measure build a fresh control for each run through the caller's factory
 * and destroy it afterwards. Best keeps the lowest figures, and their ratios decide both the
 * printed verdict and the exit code.
 */
#include "control_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "win_display.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// Empties the message queue without blocking, so work posted by one step is not charged to the
// next.
void Pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

double Microseconds(Clock::time_point since, int operations) {
    return std::chrono::duration<double, std::micro>(Clock::now() - since).count() / operations;
}

struct Figures {
    double insert;   // per item
    double scroll;   // per line scrolled and painted
    double repaint;  // per whole repaint
};

Figures Measure(int count, const std::function<ControlUnderTest()>& make) {
    const ControlUnderTest subject = make();
    Pump();
    Figures f{};

    auto start = Clock::now();
    subject.fill(count);
    Pump();
    // Paints what is still invalid at once, so the insert figure includes the first paint.
    UpdateWindow(subject.control);
    f.insert = Microseconds(start, count);

    // At least one step, even when all items fit on a page, so the division by `lines` is valid.
    const int lines = std::max(1, subject.scrollLines(count));
    start = Clock::now();
    for (int i = 0; i < lines; ++i) {
        SendMessage(subject.control, WM_VSCROLL, SB_LINEDOWN, 0);
        UpdateWindow(subject.control);
    }
    f.scroll = Microseconds(start, lines);

    constexpr int kRepaints = 100;
    start = Clock::now();
    for (int i = 0; i < kRepaints; ++i)
        RedrawWindow(subject.control, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW);
    f.repaint = Microseconds(start, kRepaints);

    DestroyWindow(subject.top);
    Pump();
    return f;
}

// The best of three runs of each figure: the machine may be shared.
Figures Best(int count, const std::function<ControlUnderTest()>& make) {
    Figures f = Measure(count, make);
    for (int run = 1; run < 3; ++run) {
        const Figures next = Measure(count, make);
        // Each figure takes its own minimum, so the three may come from different runs.
        f.insert = std::min(f.insert, next.insert);
        f.scroll = std::min(f.scroll, next.scroll);
        f.repaint = std::min(f.repaint, next.repaint);
    }
    return f;
}

}  // namespace

int CompareCounts(const char* title, int small, int large, const std::function<ControlUnderTest()>& make) {
    px::win::SelectDisplayBackend("headless");
    Measure(small, make);  // warm up fonts and caches
    const Figures low = Best(small, make);
    const Figures high = Best(large, make);
    // With 100 and 3000 items the limit is 30: an operation may take up to 30 times as long.
    const double limit = static_cast<double>(large) / small;
    std::printf("%s, time per operation (us): %d items | %d items | ratio (limit %g)\n", title, small, large,
                limit);
    const struct {
        const char* name;
        double low, high;
    } rows[] = {{"insert", low.insert, high.insert},
                {"scroll", low.scroll, high.scroll},
                {"repaint", low.repaint, high.repaint}};
    bool linear = true;
    for (const auto& row : rows) {
        std::printf("  %-8s %9.2f | %9.2f | %5.2f\n", row.name, row.low, row.high, row.high / row.low);
        // One ratio above the limit settles the result, but the remaining rows are still printed.
        linear = linear && row.high / row.low <= limit;
    }
    std::printf("%s\n", linear ? "at most linear: yes" : "at most linear: NO");
    return linear ? 0 : 1;
}

}  // namespace bench
