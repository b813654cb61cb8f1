// The X server's screen (Xvfb in CI) read back, for tests on the sdl backend that check what
// the window layer drew reached the screen. Target px_ui_x_screen.
#pragma once

#include "wingdi.h"
#include "winuser.h"

namespace px::ui_testing {

class XScreen {
public:
    // The display $DISPLAY names.
    XScreen();
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool IsOpen() const { return display_ != nullptr; }
    // The colour of one screen pixel; CLR_INVALID when it cannot be read.
    COLORREF ColourAt(int x, int y) const;
    // How many pixels of the window (its frame included) the screen shows otherwise than the
    // layer drew, skipping those inside `covered` (screen coordinates); -1 when the screen or
    // the window's picture cannot be read.
    int Mismatches(HWND hwnd, const RECT& covered = RECT{}) const;

private:
    void* display_;  // Display*, kept out of the header: X's macros would clash with tests'
};

}  // namespace px::ui_testing
