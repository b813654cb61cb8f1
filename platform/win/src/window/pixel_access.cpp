// Pixels made outside GDI: direct access to a bitmap's words, and a copy of a bitmap into a
// window's visible client area from any thread (video presenters).
#include <algorithm>
#include <cstring>

#include "gdi_object.h"
#include "win_display.h"
#include "window_system.h"

namespace px::win {
namespace {

int StrideOf(Surface& surface) {
    return surface.Height() > 1 ? static_cast<int>(surface.Row(1) - surface.Row(0)) : surface.Width();
}

std::shared_ptr<BitmapObject> ColourBitmap(HBITMAP bitmap) {
    auto object = GetBitmap(bitmap);
    return object && object->surface->PixelFormat() == Surface::Format::kRgb ? object : nullptr;
}

// The client's visible region of a shown window (WS_CLIPCHILDREN as its style says).
RegionPtr ClientVisible(const Locked& lock, Node& n) {
    return VisibleRegion(lock, n, true, (n.Style() & WS_CLIPCHILDREN) != 0);
}

RECT ClientInRoot(const Node& n) {
    const POINT o = n.OriginInRoot();
    RECT c = n.ClientRect();
    OffsetRect(&c, o.x, o.y);
    return c;
}

}  // namespace

bool AccessBitmapPixels(HBITMAP bitmap, const std::function<void(uint32_t*, int)>& access) {
    const auto object = ColourBitmap(bitmap);
    if (!object) return false;
    Surface& surface = *object->surface;
    std::lock_guard lock(surface.Mutex());
    surface.BeginRaw();
    access(surface.Row(0), StrideOf(surface));
    surface.EndRaw();
    return true;
}

PresentTarget GetPresentTarget(HWND hwnd) {
    PresentTarget target;
    Locked lock;
    Node* n = lock.Find(hwnd);
    if (!n) return target;
    target.clientWidth = n->ClientWidth();
    target.clientHeight = n->ClientHeight();
    if (!n->Shown()) {
        target.state = PresentTarget::State::kHidden;
        return target;
    }
    target.state = PresentTarget::State::kShown;
    target.client = ClientInRoot(*n);
    const RegionPtr visible = ClientVisible(lock, *n);
    target.visible = std::shared_ptr<const std::vector<RECT>>(visible, &visible->Rects());
    return target;
}

bool CopyBitmapToClient(HWND hwnd, HBITMAP bitmap) {
    const auto object = ColourBitmap(bitmap);
    if (!object) return false;
    Surface& source = *object->surface;
    HWND root;
    SurfacePtr target;
    RegionPtr visible;
    POINT o;
    std::unique_lock<std::mutex> targetLock, sourceLock;
    for (;;) {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n || !n->Shown() || !n->Root().Backbuffer()) return false;
        root = n->Root().Hwnd();
        target = n->Root().Backbuffer();
        visible = ClientVisible(lock, *n);
        const RECT c = ClientInRoot(*n);
        o = POINT{c.left, c.top};
        // The pixels' locks are taken before the tree's is given up, so whatever moves the window
        // next draws after this copy. They are not waited for under the tree's lock: when one
        // is busy, the tree is let go while it is, and looked at again.
        if (std::try_lock(target->Mutex(), source.Mutex()) == -1) {
            targetLock = std::unique_lock(target->Mutex(), std::adopt_lock);
            sourceLock = std::unique_lock(source.Mutex(), std::adopt_lock);
            break;
        }
        lock.Unlock();
        std::scoped_lock busy(target->Mutex(), source.Mutex());
    }
    const RECT block{o.x, o.y, o.x + source.Width(), o.y + source.Height()};
    target->BeginRaw();
    source.BeginRaw();
    for (RECT part : visible->Rects()) {
        if (!IntersectRect(&part, &part, &block)) continue;
        const size_t bytes = static_cast<size_t>(part.right - part.left) * sizeof(uint32_t);
        for (int y = part.top; y < part.bottom; ++y)
            std::memcpy(target->Row(y) + part.left, source.Row(y - o.y) + (part.left - o.x), bytes);
        target->AddDirty(part);
    }
    target->EndRaw();
    sourceLock.unlock();
    targetLock.unlock();
    Present(root, target);
    return true;
}

}  // namespace px::win
