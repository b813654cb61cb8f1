/*
 * Begin lends a memory DC and End copies it out and deletes it, so the two are called in pairs.
 */
#include "paint_buffer.h"

CDC& PaintBuffer::Begin(CDC& screen, CSize size) {
    if (!bitmap_.GetSafeHandle() || size != size_) {
        bitmap_.DeleteObject();
        // A zero side would give a 1 by 1 monochrome bitmap instead.
        bitmap_.CreateCompatibleBitmap(&screen, std::max(1, static_cast<int>(size.cx)),
                                       std::max(1, static_cast<int>(size.cy)));
        size_ = size;
    }
    dc_.CreateCompatibleDC(&screen);
    previous_ = ::SelectObject(dc_.GetSafeHdc(), bitmap_.GetSafeHandle());
    return dc_;
}

void PaintBuffer::End(CDC& screen) {
    screen.BitBlt(0, 0, size_.cx, size_.cy, &dc_, 0, 0, SRCCOPY);
    ::SelectObject(dc_.GetSafeHdc(), previous_);
    dc_.DeleteDC();
}
