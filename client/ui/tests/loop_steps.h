// Drives a modal loop (an open pop-up menu, the menu bar's tracking) from inside, as a user
// would: the steps run one after another from a timer of the thread, each once the loop has
// taken everything the one before caused. Virtual time moves on only while the thread waits.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "px_mfc_testing/advancing_clock.h"
#include "win_display.h"
#include "winuser.h"

namespace ui_test {

using LoopStep = std::function<void()>;

namespace detail {

inline std::deque<LoopStep>& PendingSteps() {
    static std::deque<LoopStep> steps;
    return steps;
}

constexpr UINT kStepDelayMs = 10;

inline void StartNextStep();

inline void RunStep(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(0, id);
    if (PendingSteps().empty()) return;
    LoopStep step = std::move(PendingSteps().front());
    PendingSteps().pop_front();
    StartNextStep();  // before the step, which may enter a loop of its own
    step();
}

inline void StartNextStep() {
    if (!PendingSteps().empty()) ::SetTimer(0, 0, kStepDelayMs, &RunStep);
}

}  // namespace detail

// Runs `enter` (which enters the loop) with the steps, then delivers what they left queued;
// `preTranslate` sees each message the thread's own loop takes first (TRUE: taken).
inline void RunLoop(const std::function<void()>& enter, std::vector<LoopStep> steps,
                    const std::function<BOOL(MSG&)>& preTranslate = {}) {
    px::mfc::test::AdvancingClock time;
    detail::PendingSteps().assign(steps.begin(), steps.end());
    detail::StartNextStep();
    enter();
    MSG msg;
    const auto deliver = [&] {
        if (preTranslate && preTranslate(msg)) return;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    };
    while (!detail::PendingSteps().empty() && ::GetMessage(&msg, 0, 0, 0) > 0) deliver();
    while (::PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) deliver();
}

// A key pressed and released; a character typed.
inline LoopStep Key(UINT vk) {
    return [vk] {
        px::win::InjectKey(vk, true);
        px::win::InjectKey(vk, false);
    };
}
inline LoopStep Char(wchar_t ch) {
    return [ch] { px::win::InjectChar(ch); };
}

}  // namespace ui_test
