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

// The client's visible region of a shown window (WS_CLIPCHILDREN as its style says).
RegionPtr clientVisible(const Locked& lock, Node& n) {
    return VisibleRegion(lock, n, true, (n.style() & WS_CLIPCHILDREN) != 0);
}

RECT clientInRoot(const Node& n) {
    const POINT o = n.originInRoot();
    RECT c = n.clientRect();
    OffsetRect(&c, o.x, o.y);
    return c;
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

PresentTarget GetPresentTarget(HWND hwnd) {
    PresentTarget target;
    Locked lock;
    Node* n = lock.find(hwnd);
    if (!n) return target;
    target.clientWidth = n->clientWidth();
    target.clientHeight = n->clientHeight();
    if (!n->shown()) {
        target.state = PresentTarget::State::kHidden;
        return target;
    }
    target.state = PresentTarget::State::kShown;
    target.client = clientInRoot(*n);
    const RegionPtr visible = clientVisible(lock, *n);
    target.visible = std::shared_ptr<const std::vector<RECT>>(visible, &visible->rects());
    return target;
}

bool CopyBitmapToClient(HWND hwnd, HBITMAP bitmap) {
    const auto object = colourBitmap(bitmap);
    if (!object) return false;
    Surface& source = *object->surface;
    HWND root;
    SurfacePtr target;
    RegionPtr visible;
    POINT o;
    std::unique_lock<std::mutex> targetLock, sourceLock;
    for (;;) {
        Locked lock;
        Node* n = lock.find(hwnd);
        if (!n || !n->shown() || !n->root().backbuffer()) return false;
        root = n->root().hwnd();
        target = n->root().backbuffer();
        visible = clientVisible(lock, *n);
        const RECT c = clientInRoot(*n);
        o = POINT{c.left, c.top};
        // The pixels' locks are taken before the tree's is given up, so whatever moves the window
        // next draws after this copy. They are not waited for under the tree's lock: when one
        // is busy, the tree is let go while it is, and looked at again.
        if (std::try_lock(target->mutex(), source.mutex()) == -1) {
            targetLock = std::unique_lock(target->mutex(), std::adopt_lock);
            sourceLock = std::unique_lock(source.mutex(), std::adopt_lock);
            break;
        }
        lock.unlock();
        std::scoped_lock busy(target->mutex(), source.mutex());
    }
    const RECT block{o.x, o.y, o.x + source.width(), o.y + source.height()};
    target->beginRaw();
    source.beginRaw();
    for (RECT part : visible->rects()) {
        if (!IntersectRect(&part, &part, &block)) continue;
        const size_t bytes = static_cast<size_t>(part.right - part.left) * sizeof(uint32_t);
        for (int y = part.top; y < part.bottom; ++y)
            std::memcpy(target->row(y) + part.left, source.row(y - o.y) + (part.left - o.x), bytes);
        target->addDirty(part);
    }
    target->endRaw();
    sourceLock.unlock();
    targetLock.unlock();
    Present(root, target);
    return true;
}

}  // namespace px::win
