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
void MovePixels(Surface& surface, const Region& moved, POINT d) {
    if (moved.empty()) return;
    std::lock_guard lock(surface.Mutex());
    surface.BeginRaw();
    std::vector<std::vector<uint32_t>> sources;
    for (const RECT& r : moved.Rects())
        for (int y = r.top; y < r.bottom; ++y) {
            const uint32_t* from = surface.Row(y - d.y) + (r.left - d.x);
            sources.emplace_back(from, from + (r.right - r.left));
        }
    size_t next = 0;
    for (const RECT& r : moved.Rects()) {
        for (int y = r.top; y < r.bottom; ++y, ++next)
            std::memcpy(surface.Row(y) + r.left, sources[next].data(),
                        sources[next].size() * sizeof(uint32_t));
        surface.AddDirty(r);
    }
    surface.EndRaw();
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
        Node* n = lock.Find(hWnd);
        if (!n) return ERROR;
        const RECT client{0, 0, n->ClientWidth(), n->ClientHeight()};
        RECT area = client;
        if (prcScroll) IntersectRect(&area, &area, prcScroll);
        Region target(area);
        if (prcClip) target = Region::Combine(target, Region(*prcClip), RegionOp::kAnd);
        // Only pixels that are really this window's can move, and only onto its own pixels;
        // children's pixels move when the children do.
        POINT origin = n->OriginInRoot();
        origin.x += n->ClientRect().left;
        origin.y += n->ClientRect().top;
        Region visible = *VisibleRegion(lock, *n, true, !withChildren && (n->Style() & WS_CLIPCHILDREN));
        visible.Offset(-origin.x, -origin.y);
        Region moved = Region::Combine(Region(area), visible, RegionOp::kAnd);
        moved.Offset(dx, dy);
        moved = Region::Combine(Region::Combine(moved, target, RegionOp::kAnd), visible, RegionOp::kAnd);
        update = Region::Combine(target, moved, RegionOp::kDiff);

        // What was waiting to be painted moves with the pixels.
        Region pending = Region::Combine(n->Update(), Region(area), RegionOp::kAnd);
        pending.Offset(dx, dy);
        n->SetUpdate(Region::Combine(Region::Combine(n->Update(), Region(area), RegionOp::kDiff),
                                     Region::Combine(pending, Region(area), RegionOp::kAnd), RegionOp::kOr));

        root = n->Root().Hwnd();
        backbuffer = n->Root().Backbuffer();
        if (backbuffer) {
            moved.Offset(origin.x, origin.y);
            MovePixels(*backbuffer, moved, POINT{dx, dy});
        }
        if (withChildren)
            for (Node* c = n->FirstChild(); c; c = c->Below()) {
                RECT overlap;
                if (!prcScroll || IntersectRect(&overlap, &c->Rect(), &area))
                    childMoves.emplace_back(c->Hwnd(), c->Rect());
            }
        invalidateChildren = withChildren || !(n->Style() & WS_CLIPCHILDREN);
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
    if (prcUpdate) *prcUpdate = update.Bounds();
    return update.empty() ? NULLREGION : update.IsRect() ? SIMPLEREGION : COMPLEXREGION;
}

BOOL ScrollWindow(HWND hWnd, int xAmount, int yAmount, const RECT* lpRect, const RECT* lpClipRect) {
    const UINT flags = SW_INVALIDATE | SW_ERASE | (lpRect ? 0 : SW_SCROLLCHILDREN);
    return ScrollWindowEx(hWnd, xAmount, yAmount, lpRect, lpClipRect, 0, nullptr, flags) != ERROR ? TRUE
                                                                                                  : FALSE;
}
