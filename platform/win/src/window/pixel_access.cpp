// Pixels made outside GDI: direct access to a bitmap's words, and a copy of a bitmap into a
// window's visible client area from any thread (video presenters).
#include <algorithm>
#include <cstring>
#include <shared_mutex>
#include <vector>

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
    std::unique_lock<PixelsMutex> targetLock, sourceLock;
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

ClientDraw DrawIntoClient(HWND hwnd, int width, int height, int spill,
                          const std::function<bool(uint32_t* pixels, int stride)>& draw) {
    HWND root;
    SurfacePtr target;
    RECT block;
    std::shared_lock<PixelsMutex> shared;
    for (;;) {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n || !n->Shown() || !n->Root().Backbuffer() || n->ClientWidth() != width ||
            n->ClientHeight() != height)
            return ClientDraw::kNotWhole;
        root = n->Root().Hwnd();
        target = n->Root().Backbuffer();
        block = ClientInRoot(*n);
        const RegionPtr visible = ClientVisible(lock, *n);
        const RECT whole{0, 0, target->Width(), target->Height()};
        const RECT spilt{block.left, block.top, block.right + spill, block.bottom};
        RECT inside;
        if (visible->Rects().size() != 1 || !EqualRect(&visible->Rects().front(), &block) ||
            !IntersectRect(&inside, &spilt, &whole) || !EqualRect(&inside, &spilt))
            return ClientDraw::kNotWhole;
        // As in CopyBitmapToClient: held before the tree is let go, never waited for under it.
        shared = std::shared_lock(target->Mutex(), std::try_to_lock);
        if (shared.owns_lock()) break;
        lock.Unlock();
        std::shared_lock busy(target->Mutex());
    }
    // What is spilt beyond the rows' ends belongs to the windows there: it is put back.
    const RECT claimed{block.left, block.top, block.right + spill, block.bottom};
    target->ClaimPart(claimed);
    std::vector<uint32_t> beyond(static_cast<size_t>(spill) * height);
    for (int y = 0; y < height && spill > 0; ++y)
        std::copy_n(target->Row(block.top + y) + block.right, spill,
                    beyond.begin() + static_cast<ptrdiff_t>(y) * spill);
    const bool drawn = draw(target->Row(block.top) + block.left, StrideOf(*target));
    for (int y = 0; y < height && spill > 0; ++y)
        std::copy_n(beyond.begin() + static_cast<ptrdiff_t>(y) * spill, spill,
                    target->Row(block.top + y) + block.right);
    target->ReleasePart(claimed);
    if (drawn) target->AddDirty(block);
    shared.unlock();
    if (!drawn) return ClientDraw::kDrawFailed;
    Present(root, target);
    return ClientDraw::kDrawn;
}

}  // namespace px::win
