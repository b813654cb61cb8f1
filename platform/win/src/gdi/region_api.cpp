// Region objects: creation, combination and tests.
#include <algorithm>
#include <array>
#include <mutex>

#include "gdi_object.h"

using namespace px::win;

namespace {

// Maps a region to the GDI result code that the calls below return.
int Complexity(const Region& r) {
    if (r.empty()) return NULLREGION;
    return r.IsRect() ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

// Corners may come in any order. Equal x or y values give an empty region, which is still passed
// to AddRegion.
HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
    return AddRegion(Region(RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : 0;
}

HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2) { return AddRegion(Region::Ellipse(x1, y1, x2, y2)); }

HRGN CreateEllipticRgnIndirect(const RECT* r) {
    return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : 0;
}

HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
    return AddRegion(Region::RoundRect(x1, y1, x2, y2, w, h));
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int mode) {
    // Counts of 0 to 2 pass this test and give an empty region from Polygon, unlike a negative
    // count, which gives no handle.
    if (!pts || count < 0 || (mode != ALTERNATE && mode != WINDING)) return 0;
    return AddRegion(Region::Polygon(pts, count, mode));
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    // Each object is looked up once and read in place under its lock (a region combined into
    // itself, as shapes are built pixel by pixel, is not copied first).
    auto d = GetRegion(dst);
    auto a = GetRegion(src1);
    if (!d || !a) return ERROR;
    // RGN_COPY never looks at src2; a null `b` marks the copy case from here on.
    auto b = mode == RGN_COPY ? nullptr : GetRegion(src2);
    if (mode != RGN_COPY && (!b || mode < RGN_AND || mode > RGN_DIFF)) return ERROR;
    // In the order of the consecutive RGN_AND to RGN_DIFF codes, so the table is indexed by mode -
    // RGN_AND: RGN_XOR, 3, picks entry 2.
    static const RegionOp kOps[] = {RegionOp::kAnd, RegionOp::kOr, RegionOp::kXor, RegionOp::kDiff};
    // A missing `b` is filled in with d's mutex, which the unique below drops again. Handles may
    // repeat, and locking one std::mutex twice on a thread is undefined; with dst equal to src1,
    // two locks remain at most.
    std::array<std::mutex*, 3> mutexes{&d->mutex, &a->mutex, b ? &b->mutex : &d->mutex};
    std::sort(mutexes.begin(), mutexes.end());
    const auto end = std::unique(mutexes.begin(), mutexes.end());
    for (auto m = mutexes.begin(); m != end; ++m)
        (*m)->lock();  // in address order: no two callers wait on each other
    // Computed in full before `d` is written, because `d` may be one of the sources.
    Region result = b ? Region::Combine(a->region, b->region, kOps[mode - RGN_AND]) : a->region;
    // Taken before the move, which empties `result`.
    const int kind = Complexity(result);
    d->region = std::move(result);
    for (auto m = mutexes.begin(); m != end; ++m) (*m)->unlock();
    return kind;
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
    auto rgn = GetRegion(h);
    if (!rgn) return FALSE;
    std::lock_guard lock(rgn->mutex);
    // Replaces the contents in place, so the handle stays the same; the corners are ordered as in
    // CreateRectRgn.
    rgn->region = Region(RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
    return TRUE;
}

int OffsetRgn(HRGN h, int x, int y) {
    auto rgn = GetRegion(h);
    if (!rgn) return ERROR;
    std::lock_guard lock(rgn->mutex);
    rgn->region.Offset(x, y);
    return Complexity(rgn->region);
}

BOOL PtInRegion(HRGN h, int x, int y) {
    auto rgn = GetRegion(h);
    if (!rgn) return FALSE;
    std::lock_guard lock(rgn->mutex);
    return rgn->region.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN h, const RECT* r) {
    auto rgn = GetRegion(h);
    if (!rgn || !r) return FALSE;
    std::lock_guard lock(rgn->mutex);
    return rgn->region.Intersects(*r) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN h1, HRGN h2) {
    // A handle without a region ends the call here, before either side is copied for the
    // comparison.
    if (!GetRegion(h1) || !GetRegion(h2)) return ERROR;
    return CopyRegion(h1) == CopyRegion(h2) ? TRUE : FALSE;
}

int GetRgnBox(HRGN h, LPRECT r) {
    auto rgn = GetRegion(h);
    if (!rgn || !r) return ERROR;
    std::lock_guard lock(rgn->mutex);
    *r = rgn->region.Bounds();
    // An empty region writes an all-zero rectangle and returns NULLREGION, not ERROR. The box and
    // the code are read under one lock, so they describe the same state.
    return Complexity(rgn->region);
}
