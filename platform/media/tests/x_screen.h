// The X server's screen, read back (X headers kept out of the tests: their macros clash).
#pragma once

#include "wintypes.h"

namespace px::media::test {

class XScreen {
public:
    XScreen();
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool Open() const { return m_display != nullptr; }
    // The colour at a point of the screen; 0xFFFFFFFF when it cannot be read.
    COLORREF ColourAt(int x, int y) const;

private:
    void* m_display;
};

}  // namespace px::media::test
