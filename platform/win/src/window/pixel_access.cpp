// Pixels made outside GDI: direct access to a bitmap's words, and a copy of a bitmap into a
// window's visible client area from any thread (video presenters).
#include <algorithm>
#include <cstring>

#include "gdi_object.h"
#include "win_display.h"
#include "window_system.h"

namespace px::win {
namespace {

int strideOf(Surface& surface) {
    return surface.height() > 1 ? static_cast<int>(surface.row(1) - surface.row(0)) : surface.width();
}

std::shared_ptr<BitmapObject> colourBitmap(HBITMAP bitmap) {
    auto object = GetBitmap(bitmap);
    return object && object->surface->format() == Surface::Format::Rgb ? object : nullptr;
}

}  // namespace

bool AccessBitmapPixels(HBITMAP bitmap, const std::function<void(uint32_t*, int)>& access) {
    const auto object = colourBitmap(bitmap);
    if (!object) return false;
    Surface& surface = *object->surface;
    std::lock_guard lock(surface.mutex());
    surface.beginRaw();
    access(surface.row(0), strideOf(surface));
    surface.endRaw();
    return true;
}

bool CopyBitmapToClient(HWND hwnd, HBITMAP bitmap) {
    const auto object = colourBitmap(bitmap);
    if (!object) return false;
    Surface& source = *object->surface;
    HWND root;
    {
        std::lock_guard tree(TreeMutex());
        WindowState* s = State(hwnd);
        root = RootOf(hwnd);
        WindowState* r = State(root);
        if (!s || !r || !r->backbuffer || !IsShown(hwnd)) return false;
        POINT o = OriginInRoot(hwnd);
        o.x += s->clientRect.left;
        o.y += s->clientRect.top;
        const Region block(RECT{o.x, o.y, o.x + source.width(), o.y + source.height()});
        const Region visible = Region::combine(VisibleRegion(hwnd, true, (s->style & WS_CLIPCHILDREN) != 0),
                                               block, RegionOp::And);
        Surface& target = *r->backbuffer;
        std::scoped_lock pixels(target.mutex(), source.mutex());
        target.beginRaw();
        source.beginRaw();
        for (const RECT& part : visible.rects()) {
            const size_t bytes = static_cast<size_t>(part.right - part.left) * sizeof(uint32_t);
            for (int y = part.top; y < part.bottom; ++y)
                std::memcpy(target.row(y) + part.left, source.row(y - o.y) + (part.left - o.x), bytes);
            target.addDirty(part);
        }
        target.endRaw();
    }
    Present(root);
    return true;
}

}  // namespace px::win
