// A memory DC with a white bitmap, for checking GDI output pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include "wingdi.h"

namespace px::win::test {

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h) {
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(w, h, 1, 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        clear(RGB(255, 255, 255));
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    HBITMAP Bitmap() const { return bitmap_; }
    int Width() const { return w_; }
    int Height() const { return h_; }

    void clear(COLORREF c) {
        SaveDC(dc_);
        SelectClipRgn(dc_, 0);
        SetViewportOrgEx(dc_, 0, 0, nullptr);
        SetWindowOrgEx(dc_, 0, 0, nullptr);
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, w_, h_};
        FillRect(dc_, &r, b);
        DeleteObject(b);
        RestoreDC(dc_, -1);
    }

    // Reads through a second DC so that the drawing DC's clip and origins do not matter.
    COLORREF At(int x, int y) const {
        HDC probe = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(probe, bitmap_);
        COLORREF c = GetPixel(probe, x, y);
        SelectObject(probe, old);
        DeleteDC(probe);
        return c;
    }

    // The box of pixels that differ from `background` (empty when none).
    RECT InkBox(COLORREF background = RGB(255, 255, 255)) const {
        RECT box{w_, h_, 0, 0};
        HDC probe = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(probe, bitmap_);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (GetPixel(probe, x, y) != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        SelectObject(probe, old);
        DeleteDC(probe);
        if (box.left >= box.right) return RECT{};
        return box;
    }

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

}  // namespace px::win::test
