// ScrollWindowEx: moves what is drawn in a client area instead of drawing it again, moves the
// child windows with it when asked, and invalidates only what the move uncovered.
#include <cstring>
#include <vector>

#include "gdi_object.h"
#include "window_system.h"

namespace px::win {
namespace {

// Copies the pixels of `moved` (backbuffer coordinates of their new place) from where they
// were, `d` away. The sources are read before anything is written, so overlapping moves are
// safe.
void movePixels(Surface& surface, const Region& moved, POINT d) {
    if (moved.empty()) return;
    std::lock_guard lock(surface.mutex());
    surface.beginRaw();
    std::vector<std::vector<uint32_t>> sources;
    for (const RECT& r : moved.rects())
        for (int y = r.top; y < r.bottom; ++y) {
            const uint32_t* from = surface.row(y - d.y) + (r.left - d.x);
            sources.emplace_back(from, from + (r.right - r.left));
        }
    size_t next = 0;
    for (const RECT& r : moved.rects()) {
        for (int y = r.top; y < r.bottom; ++y, ++next)
            std::memcpy(surface.row(y) + r.left, sources[next].data(),
                        sources[next].size() * sizeof(uint32_t));
        surface.addDirty(r);
    }
    surface.endRaw();
}

}  // namespace

}  // namespace px::win

using namespace px::win;

int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                   LPRECT prcUpdate, UINT flags) {
    const bool withChildren = (flags & SW_SCROLLCHILDREN) != 0;
    Region update;
    HWND root;
    SurfacePtr backbuffer;
    std::vector<std::pair<HWND, RECT>> childMoves;
    bool invalidateChildren;
    {
        Locked lock;
        Node* n = lock.find(hWnd);
        if (!n) return ERROR;
        const RECT client{0, 0, n->clientWidth(), n->clientHeight()};
        RECT area = client;
        if (prcScroll) IntersectRect(&area, &area, prcScroll);
        Region target(area);
        if (prcClip) target = Region::combine(target, Region(*prcClip), RegionOp::And);
        // Only pixels that are really this window's can move, and only onto its own pixels;
        // children's pixels move when the children do.
        POINT origin = n->originInRoot();
        origin.x += n->clientRect().left;
        origin.y += n->clientRect().top;
        Region visible = *VisibleRegion(lock, *n, true, !withChildren && (n->style() & WS_CLIPCHILDREN));
        visible.offset(-origin.x, -origin.y);
        Region moved = Region::combine(Region(area), visible, RegionOp::And);
        moved.offset(dx, dy);
        moved = Region::combine(Region::combine(moved, target, RegionOp::And), visible, RegionOp::And);
        update = Region::combine(target, moved, RegionOp::Diff);

        // What was waiting to be painted moves with the pixels.
        Region pending = Region::combine(n->update(), Region(area), RegionOp::And);
        pending.offset(dx, dy);
        n->setUpdate(Region::combine(Region::combine(n->update(), Region(area), RegionOp::Diff),
                                     Region::combine(pending, Region(area), RegionOp::And), RegionOp::Or));

        root = n->root().hwnd();
        backbuffer = n->root().backbuffer();
        if (backbuffer) {
            moved.offset(origin.x, origin.y);
            movePixels(*backbuffer, moved, POINT{dx, dy});
        }
        if (withChildren)
            for (Node* c = n->firstChild(); c; c = c->below()) {
                RECT overlap;
                if (!prcScroll || IntersectRect(&overlap, &c->rect(), &area))
                    childMoves.emplace_back(c->hwnd(), c->rect());
            }
        invalidateChildren = withChildren || !(n->style() & WS_CLIPCHILDREN);
    }
    // The children's pixels moved with the parent's: they move without being drawn again.
    for (const auto& [child, rect] : childMoves)
        SetWindowPos(child, 0, rect.left + dx, rect.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    if ((flags & SW_INVALIDATE) && !update.empty())
        InvalidateClient(hWnd, &update, (flags & SW_ERASE) != 0, invalidateChildren);
    Present(root, backbuffer);
    if (auto region = GetRegion(hrgnUpdate)) {
        std::lock_guard regionLock(region->mutex);
        region->region = update;
    }
    if (prcUpdate) *prcUpdate = update.bounds();
    return update.empty() ? NULLREGION : update.isRect() ? SIMPLEREGION : COMPLEXREGION;
}

BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect) {
    const UINT flags = SW_INVALIDATE | SW_ERASE | (lpRect ? 0 : SW_SCROLLCHILDREN);
    return ScrollWindowEx(hWnd, XAmount, YAmount, lpRect, lpClipRect, 0, nullptr, flags) != ERROR ? TRUE
                                                                                                  : FALSE;
}
