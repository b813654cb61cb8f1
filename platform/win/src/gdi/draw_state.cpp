// DrawState: an icon, a bitmap or a line of text drawn as it is, embossed as disabled, or in one
// colour through its shape. Built on the layer's own blits, so it draws wherever they do.
#include <cwchar>
#include <functional>

#include "icon.h"
#include "wingdi.h"
#include "winuser.h"

namespace {

using namespace px::win;

// Ternary raster operation: the brush where the source is black, the destination where white.
constexpr DWORD kBrushWhereSourceBlack = 0x00B8074A;

// The image's shape as a monochrome bitmap, black where the image draws, white elsewhere.
class Shape {
public:
    Shape(HDC like, int width, int height)
        : width_(width),
          height_(height),
          dc_(CreateCompatibleDC(like)),
          bitmap_(CreateBitmap(width, height, 1, 1, nullptr)),
          previous_(SelectObject(dc_, bitmap_)) {
        PatBlt(dc_, 0, 0, width, height, WHITENESS);
    }
    ~Shape() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;

    HDC Dc() const { return dc_; }

    // Paints the brush on `target` through the shape at x, y.
    void Paint(HDC target, int x, int y, HBRUSH brush) const {
        const HGDIOBJ oldBrush = SelectObject(target, brush);
        const COLORREF oldText = SetTextColor(target, RGB(0, 0, 0));
        const COLORREF oldBack = SetBkColor(target, RGB(255, 255, 255));
        BitBlt(target, x, y, width_, height_, dc_, 0, 0, kBrushWhereSourceBlack);
        SetBkColor(target, oldBack);
        SetTextColor(target, oldText);
        SelectObject(target, oldBrush);
    }

private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
};

// What one kind of image needs: its natural size and a way to draw it, either as it is or as
// its shape (black where it draws, on white).
struct StateImage {
    SIZE size{};
    std::function<bool(HDC target, int x, int y, bool shape)> draw;
};

StateImage IconImage(HICON icon, int cx, int cy) {
    auto object = GetIcon(icon);
    if (!object || !object->image) return {};
    const SIZE size{cx > 0 ? cx : object->image->Width(), cy > 0 ? cy : object->image->Height()};
    return {size, [icon, size](HDC target, int x, int y, bool shape) {
                return DrawIconEx(target, x, y, icon, size.cx, size.cy, 0, 0, shape ? DI_MASK : DI_NORMAL) !=
                       0;
            }};
}

StateImage BitmapImage(HDC like, HBITMAP bitmap, int cx, int cy) {
    BITMAP bm;
    if (!GetObject(bitmap, sizeof(bm), &bm)) return {};
    const SIZE size{cx > 0 ? cx : bm.bmWidth, cy > 0 ? cy : bm.bmHeight};
    return {size, [like, bitmap, size](HDC target, int x, int y, bool) {
                const HDC source = CreateCompatibleDC(like);
                const HGDIOBJ previous = SelectObject(source, bitmap);
                // Into the shape, white pixels are background: a colour blit into a monochrome
                // bitmap makes the source's background colour white.
                SetBkColor(source, RGB(255, 255, 255));
                const BOOL drawn = BitBlt(target, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
                SelectObject(source, previous);
                DeleteDC(source);
                return drawn != 0;
            }};
}

StateImage TextImage(HDC like, LPCWSTR text, int length, bool prefix, int cx, int cy) {
    if (length <= 0) length = static_cast<int>(wcslen(text));
    const UINT format = DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOCLIP | (prefix ? 0 : DT_NOPREFIX);
    SIZE size{cx, cy};
    if (cx <= 0 || cy <= 0) {
        RECT extent{0, 0, 0, 0};
        DrawText(like, text, length, &extent, format | DT_CALCRECT);
        size = SIZE{cx > 0 ? cx : extent.right, cy > 0 ? cy : extent.bottom};
    }
    const HGDIOBJ font = GetCurrentObject(like, OBJ_FONT);
    return {size, [text, length, format, size, font](HDC target, int x, int y, bool shape) {
                RECT rect{x, y, x + size.cx, y + size.cy};
                if (!shape) return DrawText(target, text, length, &rect, format) != 0;
                // Black text in the DC's font.
                const HGDIOBJ previousFont = SelectObject(target, font);
                SetBkMode(target, TRANSPARENT);
                SetTextColor(target, RGB(0, 0, 0));
                const int drawn = DrawText(target, text, length, &rect, format);
                SelectObject(target, previousFont);
                return drawn != 0;
            }};
}

StateImage ImageOf(HDC hdc, LPARAM lData, WPARAM wData, int cx, int cy, UINT kind) {
    switch (kind) {
        case DST_TEXT:
        case DST_PREFIXTEXT:
            if (!lData) return {};
            return TextImage(hdc, reinterpret_cast<LPCWSTR>(lData), static_cast<int>(wData),
                             kind == DST_PREFIXTEXT, cx, cy);
        case DST_ICON: return IconImage(static_cast<HICON>(lData), cx, cy);
        case DST_BITMAP: return BitmapImage(hdc, static_cast<HBITMAP>(lData), cx, cy);
        default: return {};
    }
}

}  // namespace

BOOL DrawState(HDC hdc, HBRUSH hbrFore, DRAWSTATEPROC qfnCallBack, LPARAM lData, WPARAM wData, int x, int y,
               int cx, int cy, UINT uFlags) {
    if (qfnCallBack) return FALSE;  // no output functions: nothing the programs draw needs one
    const StateImage image = ImageOf(hdc, lData, wData, cx, cy, uFlags & 0x000F);
    if (!image.draw || image.size.cx <= 0 || image.size.cy <= 0) return FALSE;
    if (!(uFlags & (DSS_DISABLED | DSS_MONO))) return image.draw(hdc, x, y, false) ? TRUE : FALSE;
    const Shape shape(hdc, image.size.cx, image.size.cy);
    if (!image.draw(shape.Dc(), 0, 0, true)) return FALSE;
    if (uFlags & DSS_DISABLED) {
        // Embossed: the highlight one pixel down and right, the shadow on top of it.
        shape.Paint(hdc, x + 1, y + 1, GetSysColorBrush(COLOR_3DHILIGHT));
        shape.Paint(hdc, x, y, GetSysColorBrush(COLOR_3DSHADOW));
    } else {
        shape.Paint(hdc, x, y, hbrFore ? hbrFore : GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    return TRUE;
}
