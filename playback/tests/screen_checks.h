// What the gui tests of the playback windows check on the X screen: a child's place in its
// top-level window, and whether the screen shows what the window layer drew.
#pragma once

#include <chrono>

#include "afxwin.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_ui_testing/x_screen.h"

namespace playback::test {

// `child`'s rectangle in the window coordinates of `window`.
inline RECT Within(HWND window, HWND child) {
    CRect rect, outer;
    ::GetWindowRect(child, &rect);
    ::GetWindowRect(window, &outer);
    rect.OffsetRect(-outer.left, -outer.top);
    return rect;
}

// How many pixels the screen shows otherwise than the layer drew, `covered` (screen
// coordinates) left aside, once the X server has caught up (at most 20 s).
inline int MismatchesOnScreen(const px::ui_testing::XScreen& screen, HWND window, const RECT& covered) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int mismatches = screen.Mismatches(window, covered);
    while (mismatches != 0 && std::chrono::steady_clock::now() < deadline) {
        px::mfc::test::RunUntilIdle();
        mismatches = screen.Mismatches(window, covered);
    }
    return mismatches;
}

}  // namespace playback::test
