// A region as GDI keeps it: y-x banded, non-overlapping rectangles. Bands are sorted top to
// bottom, rectangles inside a band left to right, and vertically adjacent bands with the same
// spans are merged, so two equal areas always have the same rectangle list.
#pragma once

#include <vector>

#include "wintypes.h"

namespace px::win {

enum class RegionOp { kAnd, kOr, kXor, kDiff };

class Region {
public:
    Region() = default;
    explicit Region(const RECT& r);

    static Region FromRects(const std::vector<RECT>& rects);
    static Region Ellipse(int left, int top, int right, int bottom);
    static Region RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    // fillMode: 1 alternate (even-odd), 2 winding.
    static Region Polygon(const POINT* points, int count, int fillMode);

    static Region Combine(const Region& a, const Region& b, RegionOp op);

    bool empty() const { return rects_.empty(); }
    bool IsRect() const { return rects_.size() == 1; }
    const std::vector<RECT>& Rects() const { return rects_; }
    RECT Bounds() const;
    bool Contains(int x, int y) const;
    bool Intersects(const RECT& r) const;
    void Offset(int dx, int dy);
    bool operator==(const Region& other) const;

private:
    std::vector<RECT> rects_;
};

}  // namespace px::win
