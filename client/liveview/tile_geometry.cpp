/*
 * Computes the rectangles of tiles, of the picture inside a tile and of a zoom selection, using
 * only its arguments and keeping no state. A layout count is first turned into a grid, which
 * limits the number of positions and sets the cell size. The order of the resulting rectangles
 * defines the position numbers that hit testing returns, so changing that order renumbers the
 * tiles.
 */
#include "tile_geometry.h"

#include <algorithm>
#include <cstdint>

namespace liveview {

namespace {

// Negative sizes become zero, so right and bottom never fall before left and top.
RECT MakeRect(int left, int top, int width, int height) {
    return RECT{left, top, left + std::max(width, 0), top + std::max(height, 0)};
}

}  // namespace

// Layouts 6 and 8 borrow the grids of 9 and 16 because their first tile covers several cells. An
// unknown count gets 3 by 3, so callers can divide by the columns and rows.
Grid GridOfLayout(int count) {
    switch (count) {
        case 1: return {1, 1};
        case 4: return {2, 2};
        case 6:
        case 9: return {3, 3};
        case 8:
        case 16: return {4, 4};
        case 20: return {5, 4};
        case 25: return {5, 5};
        case 36: return {6, 6};
        case 72: return {9, 8};
        default: return {3, 3};
    }
}

int OfferedLayoutOr9(int count) {
    return std::find(kOfferedLayouts.begin(), kOfferedLayouts.end(), count) != kOfferedLayouts.end()
               ? count
               : kDefaultLayout;
}

// An unknown count is cut to its fallback grid, so 12 shows at most 9 positions, and a negative
// count shows none.
int ShownPositions(int count) {
    const Grid grid = GridOfLayout(count);
    return std::clamp(count, 0, std::min(grid.columns * grid.rows, kTileCount));
}

std::vector<RECT> TileRects(int count, int width, int height) {
    const Grid grid = GridOfLayout(count);
    width = std::max(width, 0);
    height = std::max(height, 0);
    const int w = width / grid.columns;
    const int h = height / grid.rows;
    // Pixels left over by the division are split to centre the grid: 1003 pixels over 4 columns
    // give cells of 250 and a left margin of 1, with the other 2 pixels on the right.
    const int left = width % grid.columns / 2;
    const int top = height % grid.rows / 2;
    auto cell = [&](int column, int row, int spanColumns, int spanRows) {
        return MakeRect(left + column * w, top + row * h, spanColumns * w, spanRows * h);
    };

    std::vector<RECT> rects;
    const int shown = ShownPositions(count);
    rects.reserve(shown);
    if (count == 6) {
        rects = {cell(0, 0, 2, 2), cell(2, 0, 1, 1), cell(2, 1, 1, 1),
                 cell(0, 2, 1, 1), cell(1, 2, 1, 1), cell(2, 2, 1, 1)};
    } else if (count == 8) {
        // The large tile takes 3 by 3 cells, then come the right column downwards and the bottom
        // row from the left: 1 + 3 + 4 = 8.
        rects.push_back(cell(0, 0, 3, 3));
        for (int row = 0; row < 3; ++row) rects.push_back(cell(3, row, 1, 1));
        for (int column = 0; column < 4; ++column) rects.push_back(cell(column, 3, 1, 1));
    } else {
        for (int k = 0; k < shown; ++k) rects.push_back(cell(k % grid.columns, k / grid.columns, 1, 1));
    }
    return rects;
}

int HitTestPosition(const std::vector<RECT>& rects, POINT point) {
    for (size_t k = 0; k < rects.size(); ++k) {
        const RECT& r = rects[k];
        // Right and bottom edges are excluded, so a point on the border between two tiles belongs
        // to just one of them.
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return static_cast<int>(k);
    }
    return -1;
}

TileParts LayTileOut(int clientWidth, int clientHeight, bool stripShown, bool keepAspect, int videoWidth,
                     int videoHeight) {
    const int availableWidth = std::max(clientWidth - 2, 0);
    const int availableHeight = std::max(clientHeight - (stripShown ? kStripHeight + 2 : 2), 0);
    int marginX = 0;
    int marginY = 0;
    if (keepAspect && videoWidth > 0 && videoHeight > 0 && availableWidth > 0 && availableHeight > 0) {
        const double ratio = static_cast<double>(videoWidth) / videoHeight;
        // An area wider than the video gets side margins, otherwise the margins go above and
        // below. A square video in a 400 by 200 area has ratio 1 against 2, so each side margin is
        // (400 - 200) / 2 = 100.
        if (static_cast<double>(availableWidth) / availableHeight > ratio)
            marginX = static_cast<int>((availableWidth - availableHeight * ratio) * 0.5);
        else
            marginY = static_cast<int>((availableHeight - availableWidth / ratio) * 0.5);
    }
    TileParts parts;
    parts.picture =
        MakeRect(1 + marginX, 1 + marginY, availableWidth - 2 * marginX, availableHeight - 2 * marginY);
    // A tile too short for the strip and its border gets no strip rectangle. Otherwise the strip
    // takes over the side margins and lines up with the picture.
    if (stripShown && clientHeight >= kStripHeight + 1)
        parts.strip = MakeRect(1 + marginX, clientHeight - kStripHeight - 1, availableWidth - 2 * marginX,
                               kStripHeight);
    return parts;
}

bool IsZoomDrag(POINT press, POINT release) {
    // Only a drag to the right and down, long enough both ways, counts. Widening to 64 bits before
    // subtracting keeps extreme coordinates from overflowing.
    return int64_t{release.x} - press.x >= kMinZoomDrag && int64_t{release.y} - press.y >= kMinZoomDrag;
}

RECT ZoomRectInVideo(POINT press, POINT release, int areaWidth, int areaHeight, int videoWidth,
                     int videoHeight) {
    if (areaWidth <= 0 || areaHeight <= 0 || videoWidth <= 0 || videoHeight <= 0) return RECT{};
    auto scale = [](LONG value, int area, int video) {
        // A drag that leaves the area is cut at its edge. In an area 400 wide showing 1920 pixels,
        // x = 100 maps to 100 * 1920 / 400 = 480.
        const int64_t clipped = std::clamp<int64_t>(value, 0, area);
        return static_cast<LONG>(clipped * video / area);
    };
    return RECT{scale(std::min(press.x, release.x), areaWidth, videoWidth),
                scale(std::min(press.y, release.y), areaHeight, videoHeight),
                scale(std::max(press.x, release.x), areaWidth, videoWidth),
                scale(std::max(press.y, release.y), areaHeight, videoHeight)};
}

int ChooseStream(int requested, int layoutCount, int mainStreamLayout) {
    // A request of -1 lets the layout decide: with a limit of 4, layout 4 gets stream 0 and layout
    // 9 gets stream 1.
    if (requested == -1) return layoutCount <= mainStreamLayout ? 0 : 1;
    return requested == 0 ? 0 : 1;
}

}  // namespace liveview
