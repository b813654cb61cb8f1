// Pixel checks for tests: what a window shows, copied from its top-level window's backbuffer
// (with GDI, from the window's DC), and comparisons with golden pictures (PNG files kept beside the tests)
// that skip masked rectangles - text, whose pixels depend on the fonts installed.
//
// Goldens are written only on request: with PX_UPDATE_GOLDENS=1 in the environment a check
// (re)writes its PNG from the window and passes; without it a missing golden fails the check.
// A mismatch leaves the window's picture in "golden-diffs/" under the working folder.
#pragma once

#include <string>
#include <vector>

#include "wingdi.h"
#include "wintypes.h"

namespace px::ui_testing {

// A rectangle of pixels, rows top first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> colours;

    bool empty() const { return colours.empty(); }
    COLORREF At(int x, int y) const { return colours[static_cast<size_t>(y) * width + x]; }
    // How many pixels of the rectangle (relative to this one) have the colour.
    int Count(COLORREF colour, const RECT& area) const;
    int Count(COLORREF colour) const { return Count(colour, RECT{0, 0, width, height}); }
};

// Window coordinates: (0, 0) is the window's top-left corner, its frame included; the pixels are
// what its top-level window's backbuffer holds there (for a child, siblings drawn over it
// included). CLR_INVALID for a point outside the window or a window that is gone.
COLORREF WindowPixel(HWND window, int x, int y);
// The part of `area` inside the window; empty when none is.
Pixels WindowPixels(HWND window, const RECT& area);
Pixels WindowPixels(HWND window);

struct GoldenCheck {
    bool matches = false;
    std::string message;  // what differs, or that the golden was written
};
// Compares the whole window with the PNG at `goldenPath`, skipping the `mask` rectangles
// (window coordinates).
GoldenCheck CheckGolden(HWND window, const std::string& goldenPath, const std::vector<RECT>& mask = {});

}  // namespace px::ui_testing
