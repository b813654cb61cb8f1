// Double-buffered painting for the playback windows: they draw into a memory bitmap the size
// of their client area, kept between paints and made anew when the size changes, and copy it
// to the screen in one block transfer.
#pragma once

#include "afxwin.h"

class PaintBuffer {
public:
    PaintBuffer() = default;
    PaintBuffer(const PaintBuffer&) = delete;
    PaintBuffer& operator=(const PaintBuffer&) = delete;

    // A memory DC over the bitmap, sized to `size`, compatible with `screen`.
    CDC& Begin(CDC& screen, CSize size);
    // Copies the picture to (0, 0) of `screen` and lets the bitmap go from the memory DC.
    void End(CDC& screen);

private:
    CBitmap bitmap_;
    CSize size_;
    CDC dc_;
    HGDIOBJ previous_ = 0;
};
