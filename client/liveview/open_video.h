// Where a device double-clicked in the device tree opens: the main window's answer to
// WM_DEVICE_OPEN_VIDEO on the current pane's wall.
#pragma once

#include "tile_wall.h"

namespace liveview {

// Walks the shown positions up to the first free one: a tile there that shows the device
// already means nothing is opened (true); otherwise the device goes into that free tile, or into
// the selected tile when none is free (false).
bool OpenDeviceVideo(TileWall& wall, CIDevice* device);

}  // namespace liveview
