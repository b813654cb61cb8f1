/*
 * Two message loops for tests: one runs until the queue and the idle work are exhausted, the other
 * until a condition holds or time runs out. Both dispatch on the calling thread.
 */
#include "px_ui_testing/pump.h"

#include <gtest/gtest.h>

#include "winclock.h"

namespace px::ui_testing {

bool PumpUntilIdle(const PumpOptions& options) {
    MSG msg;
    bool idleDone = false;  // the idle work runs again only after new messages
    for (int round = 0; round < options.limit; ++round) {
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (!options.preTranslate || !options.preTranslate(msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            idleDone = false;
            continue;
        }
        if (idleDone || !options.onIdle) return true;
        // The idle work is called with 0, 1, 2 and so on until it returns false. Each call that
        // returns true uses up a round, so endless idle work also hits the limit.
        for (LONG count = 0; round < options.limit && options.onIdle(count); ++count) ++round;
        idleDone = true;
    }
    ADD_FAILURE() << "work kept coming after " << options.limit << " rounds";
    return false;
}

bool RunMessagesUntil(const std::function<bool()>& done, DWORD limitMs) {
    constexpr UINT kLookAgainMs = 20;
    // GetMessage blocks on an empty queue; the timer wakes it about every 20 ms so that the
    // condition and the deadline are looked at again.
    const UINT_PTR timer = SetTimer(0, 0, kLookAgainMs, nullptr);
    const DWORD deadline = GetTickCount() + limitMs;
    MSG msg;
    while (!done() && GetTickCount() < deadline && GetMessage(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    KillTimer(0, timer);
    return done();
}

}  // namespace px::ui_testing
