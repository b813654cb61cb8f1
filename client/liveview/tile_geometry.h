// The video wall's geometry as plain functions: the grid of each layout and the rectangles of its
// positions, the parts of one tile (picture area and tool strip, with the keep-aspect margins),
// the zoom drag of a maximised tile and the stream a new live view takes.
#pragma once

#include <array>
#include <vector>

#include "core/device.h"
#include "wintypes.h"

namespace liveview {

// A pane holds kTileCount (36) tiles; no layout shows more positions than that.
using ::kTileCount;
// The layout counts the tile menu offers, in menu order.
inline constexpr std::array<int, 10> kOfferedLayouts = {1, 4, 6, 8, 9, 16, 20, 25, 36, 72};
inline constexpr int kDefaultLayout = 9;

struct Grid {
    int columns = 3;
    int rows = 3;
};

// The grid a layout count is laid out on (any count not offered: 3 x 3).
Grid GridOfLayout(int count);

// A stored or requested count that is one of the offered layouts, else the default 9.
int OfferedLayoutOr9(int count);

// The positions a layout shows: the count, but never more than its grid's cells nor the pane's
// tiles (layout 72 shows its first 36 cells and leaves the rest as background).
int ShownPositions(int count);

// The rectangles of positions 0 .. ShownPositions(count) - 1 in a client area of the given size
// (negative sizes count as 0). Cells are width / columns by height / rows; half of each remainder
// goes before the grid, the odd pixel after it. Layout 6 puts position 0 over 2 x 2 cells of the
// 3 x 3 grid, layout 8 over 3 x 3 cells of the 4 x 4 grid.
std::vector<RECT> TileRects(int count, int width, int height);

// The first position whose rectangle holds the point, or -1.
int HitTestPosition(const std::vector<RECT>& rects, POINT point);

// The tool strip's height inside a tile and the tile's frame width.
inline constexpr int kStripHeight = 20;

struct TileParts {
    RECT picture;
    RECT strip;  // empty when the strip is hidden
};

// The picture area and tool strip of a tile with the given client size. With keep-aspect and a
// known video size the picture keeps the video's proportions, centred with margins. A tile too
// small for its frame and strip gets empty, never negative, rectangles.
TileParts LayTileOut(int clientWidth, int clientHeight, bool stripShown, bool keepAspect, int videoWidth,
                     int videoHeight);

// A zoom drag starts only when the release lies at least this far right of and below the press.
inline constexpr int kMinZoomDrag = 21;
bool IsZoomDrag(POINT press, POINT release);

// The dragged rectangle (picture-area coordinates, press to release) in the video's own pixels,
// clipped to the picture. Empty when the picture area or the video has no size.
RECT ZoomRectInVideo(POINT press, POINT release, int areaWidth, int areaHeight, int videoWidth,
                     int videoHeight);

// Stream of a new live view: -1 chooses the main stream (0) while the pane shows at most
// `mainStreamLayout` positions, else the sub stream (1); 0 is main, any other value sub.
int ChooseStream(int requested, int layoutCount, int mainStreamLayout);

}  // namespace liveview
