// Regions: banded combination, shapes, hit tests and the GDI region calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "region.h"
#include "wingdi.h"

using px::win::Region;
using px::win::RegionOp;

namespace {

int Area(const Region& r) {
    int a = 0;
    for (const RECT& x : r.Rects()) a += (x.right - x.left) * (x.bottom - x.top);
    return a;
}

// Brute force: a region as the set of pixels of a 40 x 40 grid.
std::vector<bool> Pixels(const Region& r) {
    std::vector<bool> out(40 * 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) out[y * 40 + x] = r.Contains(x, y);
    return out;
}

}  // namespace

TEST(Region, CombineMatchesPixelLogic) {
    Region a(RECT{2, 2, 20, 20});
    Region b = Region::Combine(Region(RECT{10, 5, 30, 12}), Region(RECT{5, 15, 12, 35}), RegionOp::kOr);
    struct Case {
        RegionOp op;
        bool (*rule)(bool, bool);
    } cases[] = {
        {RegionOp::kAnd, [](bool x, bool y) { return x && y; }},
        {RegionOp::kOr, [](bool x, bool y) { return x || y; }},
        {RegionOp::kXor, [](bool x, bool y) { return x != y; }},
        {RegionOp::kDiff, [](bool x, bool y) { return x && !y; }},
    };
    auto pa = Pixels(a), pb = Pixels(b);
    for (const Case& c : cases) {
        Region r = Region::Combine(a, b, c.op);
        auto pr = Pixels(r);
        for (size_t i = 0; i < pr.size(); ++i) ASSERT_EQ(pr[i], c.rule(pa[i], pb[i])) << "pixel " << i;
        // Banded and non-overlapping: the rectangle areas add up to the pixel count.
        int count = 0;
        for (bool p : pr) count += p;
        EXPECT_EQ(Area(r), count);
    }
}

TEST(Region, EqualAreasHaveEqualRectangles) {
    // Built in two different orders, the same area gives the same banded list.
    Region left = Region::Combine(Region(RECT{0, 0, 10, 10}), Region(RECT{10, 0, 20, 10}), RegionOp::kOr);
    Region whole(RECT{0, 0, 20, 10});
    EXPECT_TRUE(left == whole);
    EXPECT_EQ(left.Rects().size(), 1u);
    Region stacked = Region::Combine(Region(RECT{0, 0, 20, 5}), Region(RECT{0, 5, 20, 10}), RegionOp::kOr);
    EXPECT_TRUE(stacked == whole);
}

TEST(Region, ManyRectanglesAndPixelByPixelBuildsMatchPixelLogic) {
    // Rectangles that overlap, touch and nest, given in any order, make one banded region.
    const std::vector<RECT> rects{{30, 0, 38, 6}, {0, 0, 10, 10},  {5, 5, 15, 15},
                                  {10, 0, 20, 4}, {2, 2, 4, 4},    {0, 20, 40, 22},
                                  {18, 3, 25, 9}, {-5, 30, 3, 45}, {6, 6, 6, 9}};
    Region byCombining;
    for (const RECT& r : rects) byCombining = Region::Combine(byCombining, Region(r), RegionOp::kOr);
    const Region swept = Region::FromRects(rects);
    EXPECT_TRUE(swept == byCombining);
    std::vector<bool> expected(40 * 40);
    for (const RECT& r : rects)
        for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, 40); ++y)
            for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, 40); ++x)
                expected[y * 40 + x] = true;
    EXPECT_EQ(Pixels(swept), expected);

    // A shape cut out of a square one pixel at a time, as a program makes a region from a
    // bitmap's transparent pixels: a ring.
    Region ring(RECT{0, 0, 40, 40});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const int dx = 2 * x - 39, dy = 2 * y - 39;
            const bool keep = dx * dx + dy * dy <= 39 * 39 && dx * dx + dy * dy >= 20 * 20;
            if (!keep) ring = Region::Combine(ring, Region(RECT{x, y, x + 1, y + 1}), RegionOp::kDiff);
            expected[y * 40 + x] = keep;
        }
    EXPECT_EQ(Pixels(ring), expected);
    int count = 0;
    for (bool p : expected) count += p;
    EXPECT_EQ(Area(ring), count);  // banded without overlaps
}

TEST(Region, EllipseIsSymmetricAndInscribed) {
    Region e = Region::Ellipse(0, 0, 36, 36);
    RECT b = e.Bounds();
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.right, 36);
    EXPECT_EQ(b.bottom, 36);
    EXPECT_TRUE(e.Contains(18, 18));
    EXPECT_FALSE(e.Contains(0, 0));
    EXPECT_FALSE(e.Contains(35, 35));
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x) ASSERT_EQ(e.Contains(x, y), e.Contains(35 - x, 35 - y)) << x << "," << y;
}

TEST(Region, PolygonEvenOddAndWinding) {
    // A five-pointed star: its centre is outside with even-odd and inside with winding.
    POINT star[] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
    Region alternate = Region::Polygon(star, 5, ALTERNATE);
    Region winding = Region::Polygon(star, 5, WINDING);
    EXPECT_FALSE(alternate.Contains(20, 20));
    EXPECT_TRUE(winding.Contains(20, 20));
    EXPECT_TRUE(alternate.Contains(20, 5));
    EXPECT_FALSE(winding.Contains(1, 1));
}

TEST(RegionCalls, CombineOffsetAndHitTest) {
    HRGN a = CreateRectRgn(0, 0, 100, 50);
    HRGN hole = CreateEllipticRgn(20, 10, 40, 30);
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out, a, hole, RGN_DIFF), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(out, 5, 5));
    EXPECT_FALSE(PtInRegion(out, 30, 20));
    EXPECT_EQ(OffsetRgn(out, 10, 10), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(out, 30, 20));  // the hole moved on to (40, 30)
    EXPECT_FALSE(PtInRegion(out, 40, 30));
    RECT box;
    EXPECT_EQ(GetRgnBox(out, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.bottom, 60);
    RECT probe{45, 35, 47, 37};
    EXPECT_FALSE(RectInRegion(out, &probe));
    EXPECT_EQ(CombineRgn(out, a, a, RGN_XOR), NULLREGION);
    EXPECT_EQ(CombineRgn(out, a, 0, RGN_COPY), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(out, a));
    EXPECT_EQ(CombineRgn(out, a, 0xDEAD, RGN_AND), ERROR);
    for (HRGN h : {a, hole, out}) EXPECT_TRUE(DeleteObject(h));
    EXPECT_FALSE(PtInRegion(a, 5, 5));  // deleted handles find nothing
}
