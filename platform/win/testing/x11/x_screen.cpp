/*
 * Reads colours from the X root window, to compare what the screen shows with what a window has
 * drawn. Each XScreen holds its own display connection, and its methods report failure by value
 * when that connection couldn't be opened.
 */
#include "px_ui_testing/x_screen.h"

#include "px_ui_testing/pixel_checks.h"

#include <X11/Xlib.h>  // after the window layer's headers, whose names its macros would replace
#include <X11/Xutil.h>

namespace px::ui_testing {
namespace {

// Takes the pixel as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
COLORREF ColourOf(unsigned long pixel) {
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

}  // namespace

XScreen::XScreen() : display_(XOpenDisplay(nullptr)) {}

XScreen::~XScreen() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

COLORREF XScreen::ColourAt(int x, int y) const {
    auto* display = static_cast<Display*>(display_);
    if (!display) return CLR_INVALID;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return CLR_INVALID;
    const COLORREF colour = ColourOf(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return colour;
}

// Returns -1 when nothing could be compared, so 0 really means that no uncovered pixel differs.
int XScreen::Mismatches(HWND hwnd, const RECT& covered) const {
    auto* display = static_cast<Display*>(display_);
    RECT r;
    if (!display || !GetWindowRect(hwnd, &r)) return -1;
    const Pixels drawn = WindowPixels(hwnd);
    if (drawn.empty()) return -1;
    XImage* image = XGetImage(display, DefaultRootWindow(display), r.left, r.top, drawn.width, drawn.height,
                              AllPlanes, ZPixmap);
    if (!image) return -1;
    int mismatches = 0;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x) {
            // The covered area is in screen coordinates: for a window at (100, 50), pixel (3, 4)
            // is tested as (103, 54).
            if (PtInRect(&covered, POINT{r.left + x, r.top + y})) continue;
            mismatches += ColourOf(XGetPixel(image, x, y)) != drawn.At(x, y);
        }
    XDestroyImage(image);
    return mismatches;
}

}  // namespace px::ui_testing
