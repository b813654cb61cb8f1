/*
 * Tests the arithmetic that divides a client area into tiles and a tile into picture and strip,
 * plus hit testing, drag zoom and stream choice. Tables of cases run through free functions on
 * plain values, so no window is needed. TileRects returns rectangles indexed by position, and
 * HitTestPosition searches that same list. Right and bottom edges are exclusive, so neighbouring
 * tiles share an edge but no pixel.
 */
#include "tile_geometry.h"

#include <gtest/gtest.h>

#include <tuple>

// RECT lives in the global namespace, where gtest's lookup finds these.
static bool operator==(const RECT& a, const RECT& b) {
    return std::tie(a.left, a.top, a.right, a.bottom) == std::tie(b.left, b.top, b.right, b.bottom);
}
// gtest finds this by argument type and uses it to print a rectangle when an expectation fails.
static void PrintTo(const RECT& r, std::ostream* out) {
    *out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace liveview {
namespace {

TEST(TileGeometry, GridsAndShownPositionsByLayout) {
    struct Case {
        int count, columns, rows, shown;
    };
    // Positions can be fewer than cells. In layout 6, position 0 covers 2 x 2 of the nine cells,
    // leaving 1 + 5 = 6; in layout 8 it covers 3 x 3 of 16, leaving 1 + 7 = 8. Counts without a
    // grid of their own fall back to 3 x 3: 7 shows seven tiles, 100 is capped at nine, and zero
    // or less shows none.
    const Case cases[] = {{1, 1, 1, 1},   {4, 2, 2, 4},   {6, 3, 3, 6},   {8, 4, 4, 8},   {9, 3, 3, 9},
                          {16, 4, 4, 16}, {20, 5, 4, 20}, {25, 5, 5, 25}, {36, 6, 6, 36}, {72, 9, 8, 36},
                          {7, 3, 3, 7},   {100, 3, 3, 9}, {0, 3, 3, 0},   {-4, 3, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const Grid grid = GridOfLayout(c.count);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_EQ(ShownPositions(c.count), c.shown);
        EXPECT_EQ(TileRects(c.count, 1920, 1080).size(), static_cast<size_t>(c.shown));
    }
}

TEST(TileGeometry, StoredLayoutsOutsideTheOfferedOnesReadAsNine) {
    // A stored value must match a layout exactly. 37 and 73 lie right beside offered ones and
    // still become 9.
    const std::pair<int, int> cases[] = {{1, 1}, {4, 4},  {72, 72}, {36, 36}, {0, 9},
                                         {2, 9}, {37, 9}, {73, 9},  {-9, 9},  {255, 9}};
    for (const auto& [stored, taken] : cases) EXPECT_EQ(OfferedLayoutOr9(stored), taken) << stored;
}

TEST(TileGeometry, RectanglesOfSelectedPositions) {
    struct Case {
        int count, width, height, position;
        RECT rect;
    };
    const Case cases[] = {
        // 301 x 202 in layout 6: cells 100 x 67, margins 0; position 0 spans 2 x 2 cells.
        {6, 301, 202, 0, {0, 0, 200, 134}},
        {6, 301, 202, 1, {200, 0, 300, 67}},
        {6, 301, 202, 2, {200, 67, 300, 134}},
        {6, 301, 202, 3, {0, 134, 100, 201}},
        {6, 301, 202, 5, {200, 134, 300, 201}},
        // Layout 8: 3 x 3 cells, then the right column, then the bottom row.
        {8, 400, 400, 0, {0, 0, 300, 300}},
        {8, 400, 400, 3, {300, 200, 400, 300}},
        {8, 400, 400, 4, {0, 300, 100, 400}},
        {8, 400, 400, 7, {300, 300, 400, 400}},
        // Layout 20 is five columns by four rows.
        {20, 500, 400, 4, {400, 0, 500, 100}},
        {20, 500, 400, 19, {400, 300, 500, 400}},
        // Half of each remainder goes before the grid.
        {9, 305, 302, 0, {1, 1, 102, 101}},
        {9, 305, 302, 8, {203, 201, 304, 301}},
        // Layout 72: its 36 tiles fill the first four rows of the 9 x 8 grid.
        {72, 900, 800, 35, {800, 300, 900, 400}},
        {1, 640, 480, 0, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.count << " at " << c.width << "x" << c.height << " #" << c.position);
        const std::vector<RECT> rects = TileRects(c.count, c.width, c.height);
        // ASSERT returns from the test body, which keeps the next line from indexing past the end.
        ASSERT_LT(c.position, static_cast<int>(rects.size()));
        EXPECT_EQ(rects[c.position], c.rect);
    }
}

TEST(TileGeometry, TinyAndNegativeClientAreasGiveEmptyRectangles) {
    // A width of 2 is less than the six columns of layout 36, so integer division gives cells of
    // size 0. Negative areas must not produce inverted or negative edges either.
    for (const auto& [width, height] : {std::pair{2, 2}, std::pair{0, 0}, std::pair{-50, -20}}) {
        for (const int count : {1, 6, 8, 36, 72}) {
            for (const RECT& r : TileRects(count, width, height)) {
                EXPECT_GE(r.right, r.left);
                EXPECT_GE(r.bottom, r.top);
                EXPECT_GE(r.left, 0);
                EXPECT_GE(r.top, 0);
            }
        }
    }
}

TEST(TileGeometry, HitTestFindsTheFirstShownPositionHoldingThePoint) {
    const std::vector<RECT> rects = TileRects(4, 200, 100);
    // The four tiles measure 100 x 50: x = 99 is the last column of tile 0, x = 100 the first of
    // tile 1, and x = 200 lies outside.
    const std::pair<POINT, int> cases[] = {{{0, 0}, 0},    {{99, 49}, 0},   {{100, 49}, 1},
                                           {{199, 99}, 3}, {{200, 50}, -1}, {{-1, 10}, -1}};
    for (const auto& [point, position] : cases)
        EXPECT_EQ(HitTestPosition(rects, point), position) << point.x << "," << point.y;
    EXPECT_EQ(HitTestPosition({}, POINT{0, 0}), -1);
}

TEST(TileGeometry, TileParts) {
    struct Case {
        const char* name;
        int width, height;
        bool strip, keepAspect;
        int videoWidth, videoHeight;
        RECT picture, bar;
    };
    // A border of 1 pixel and a strip of 20 leave 122 - 2 - 20 = 100 for the picture. The tall
    // video gets a width of 300 * 300 / 600 = 150, so 125 pixels stay free on each side and the
    // strip narrows with the picture. The strip is placed from the bottom edge: at 21 pixels it
    // starts at 0, at 10 it is empty.
    const Case cases[] = {
        {"plain with strip", 102, 122, true, false, 0, 0, {1, 1, 101, 101}, {1, 101, 101, 121}},
        {"plain without strip", 102, 122, false, false, 0, 0, {1, 1, 101, 121}, {}},
        // 1920 x 1080 in 400 x 300: (300 - 400 / (1920 / 1080)) / 2 = 37 above and below.
        {"keep aspect, wide video", 402, 322, true, true, 1920, 1080, {1, 38, 401, 264}, {1, 301, 401, 321}},
        {"keep aspect, tall video", 402, 322, true, true, 300, 600, {126, 1, 276, 301}, {126, 301, 276, 321}},
        {"keep aspect, unknown video size",
         402,
         322,
         true,
         true,
         1920,
         0,
         {1, 1, 401, 301},
         {1, 301, 401, 321}},
        {"keep aspect without the flag",
         402,
         322,
         true,
         false,
         1920,
         1080,
         {1, 1, 401, 301},
         {1, 301, 401, 321}},
        // Below 22 pixels the picture has no height, never a negative one.
        {"21 pixels high", 50, 21, true, true, 1920, 1080, {1, 1, 49, 1}, {1, 0, 49, 20}},
        {"10 pixels", 10, 10, true, true, 1920, 1080, {1, 1, 9, 1}, {}},
        {"1 pixel", 1, 1, false, true, 1920, 1080, {1, 1, 1, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TileParts parts =
            LayTileOut(c.width, c.height, c.strip, c.keepAspect, c.videoWidth, c.videoHeight);
        EXPECT_EQ(parts.picture, c.picture);
        EXPECT_EQ(parts.strip, c.bar);
    }
}

TEST(TileGeometry, ZoomNeedsTwentyOnePixelsRightAndDown) {
    // Both distances must exceed 20 in the positive direction. A long drag to the left or upwards
    // is no zoom.
    const std::pair<POINT, bool> releases[] = {{{121, 121}, true}, {{120, 121}, false}, {{121, 120}, false},
                                               {{400, 300}, true}, {{50, 300}, false},  {{300, 50}, false}};
    for (const auto& [release, zoom] : releases)
        EXPECT_EQ(IsZoomDrag(POINT{100, 100}, release), zoom) << release.x << "," << release.y;
}

TEST(TileGeometry, ZoomRectangleInVideoPixels) {
    // Each axis has its own scale: 1920 / 400 = 4.8 turns x = 100 into 480, and 1080 / 300 = 3.6
    // turns y = 75 into 270.
    EXPECT_EQ(ZoomRectInVideo({100, 75}, {300, 225}, 400, 300, 1920, 1080), (RECT{480, 270, 1440, 810}));
    // Released outside the picture: clipped to its edge.
    EXPECT_EQ(ZoomRectInVideo({200, 150}, {900, 900}, 400, 300, 1920, 1080), (RECT{960, 540, 1920, 1080}));
    // A picture or video without a size has no scale, so the result is an empty rectangle.
    EXPECT_EQ(ZoomRectInVideo({0, 0}, {50, 50}, 0, 300, 1920, 1080), RECT{});
    EXPECT_EQ(ZoomRectInVideo({0, 0}, {50, 50}, 400, 300, 0, 0), RECT{});
}

TEST(TileGeometry, StreamChoice) {
    struct Case {
        int requested, layout, mainLayout, stream;
    };
    // With -1 the layout decides: up to and including mainLayout gives stream 0, more tiles give
    // 1. An explicit request wins over the layout, and 5 is taken as 1.
    const Case cases[] = {{-1, 1, 4, 0}, {-1, 4, 4, 0}, {-1, 6, 4, 1}, {-1, 36, 4, 1},
                          {-1, 9, 9, 0}, {0, 36, 4, 0}, {1, 1, 4, 1},  {5, 1, 4, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ChooseStream(c.requested, c.layout, c.mainLayout), c.stream)
            << c.requested << " " << c.layout << " " << c.mainLayout;
}

}  // namespace
}  // namespace liveview
