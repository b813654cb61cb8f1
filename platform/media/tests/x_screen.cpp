/*
 * Opens its own connection to the X server, reads single pixels from the root window and closes
 * the connection on destruction.
 */
#include "x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace px::media::test {

XScreen::XScreen() : m_display(XOpenDisplay(nullptr)) {}

XScreen::~XScreen() {
    if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

// Needs an open display, so callers check Open first.
COLORREF XScreen::ColourAt(int x, int y) const {
    auto* display = static_cast<Display*>(m_display);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFu;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Takes red from the third byte: pixel 0x112233 gives RGB(0x11, 0x22, 0x33).
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

}  // namespace px::media::test
