// What the playback core's benchmarks share: timing an operation (the best of several runs,
// after a warm-up) and the side-by-side table of a measure at a small and a large size, whose
// ratio must stay within a limit; the headless set-up of the window benchmarks.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>

#include "gdiplus.h"
#include "win_display.h"
#include "winuser.h"

namespace bench {

// Microseconds per operation of `run`, which does `operations` of them; the best of `rounds`.
inline double BestMicroseconds(int rounds, int operations, const std::function<void()>& run) {
    double best = 0;
    run();  // warm-up
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
            operations;
        if (i == 0 || us < best) best = us;
    }
    return best;
}

// One row of the table: the measure at both sizes and their ratio; false when over `limit`.
inline bool Report(const char* measure, double small, double large, double limit) {
    const double ratio = small > 0 ? large / small : 0;
    const bool within = ratio <= limit;
    std::printf("  %-34s %12.2f us %12.2f us %8.2f %s\n", measure, small, large, ratio,
                within ? "ok" : "OVER");
    return within;
}

inline void Header(const char* title, const char* small, const char* large) {
    std::printf("%s\n  %-34s %15s %15s %8s\n", title, "measure", small, large, "ratio");
}

// Runs `measure` on the headless backend with GDI+ started (the windows draw PNG pictures);
// its answer (every ratio within its limit) becomes the exit code.
inline int RunHeadless(const std::function<bool()>& measure) {
    if (!px::win::SelectDisplayBackend("headless")) return 1;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    const bool ok = measure();
    Gdiplus::GdiplusShutdown(token);
    return ok ? 0 : 1;
}

inline void Pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

}  // namespace bench
