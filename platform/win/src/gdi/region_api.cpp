// Region objects: creation, combination and tests.
#include <mutex>

#include "gdi_object.h"

using namespace px::win;

namespace {

int complexity(const Region& r) {
    if (r.empty()) return NULLREGION;
    return r.isRect() ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
    return AddRegion(Region(RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : 0;
}

HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2) { return AddRegion(Region::ellipse(x1, y1, x2, y2)); }

HRGN CreateEllipticRgnIndirect(const RECT* r) {
    return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : 0;
}

HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
    return AddRegion(Region::roundRect(x1, y1, x2, y2, w, h));
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int mode) {
    if (!pts || count < 0 || (mode != ALTERNATE && mode != WINDING)) return 0;
    return AddRegion(Region::polygon(pts, count, mode));
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    auto d = GetRegion(dst);
    if (!d || !GetRegion(src1)) return ERROR;
    Region a = CopyRegion(src1);
    Region result;
    if (mode == RGN_COPY) {
        result = a;
    } else {
        if (!GetRegion(src2) || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
        static const RegionOp kOps[] = {RegionOp::And, RegionOp::Or, RegionOp::Xor, RegionOp::Diff};
        result = Region::combine(a, CopyRegion(src2), kOps[mode - RGN_AND]);
    }
    int kind = complexity(result);
    std::lock_guard lock(d->mutex);
    d->region = std::move(result);
    return kind;
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
    auto rgn = GetRegion(h);
    if (!rgn) return FALSE;
    std::lock_guard lock(rgn->mutex);
    rgn->region = Region(RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
    return TRUE;
}

int OffsetRgn(HRGN h, int x, int y) {
    auto rgn = GetRegion(h);
    if (!rgn) return ERROR;
    std::lock_guard lock(rgn->mutex);
    rgn->region.offset(x, y);
    return complexity(rgn->region);
}

BOOL PtInRegion(HRGN h, int x, int y) {
    auto rgn = GetRegion(h);
    if (!rgn) return FALSE;
    std::lock_guard lock(rgn->mutex);
    return rgn->region.contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN h, const RECT* r) {
    auto rgn = GetRegion(h);
    if (!rgn || !r) return FALSE;
    std::lock_guard lock(rgn->mutex);
    return rgn->region.intersects(*r) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN h1, HRGN h2) {
    if (!GetRegion(h1) || !GetRegion(h2)) return ERROR;
    return CopyRegion(h1) == CopyRegion(h2) ? TRUE : FALSE;
}

int GetRgnBox(HRGN h, LPRECT r) {
    auto rgn = GetRegion(h);
    if (!rgn || !r) return ERROR;
    std::lock_guard lock(rgn->mutex);
    *r = rgn->region.bounds();
    return complexity(rgn->region);
}
