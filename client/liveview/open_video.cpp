/*
 * Scans positions in order and stops at the first free tile: with A at 0, 1 free and B at 2,
 * opening B starts it at 1.
 */
#include "open_video.h"

namespace liveview {

bool OpenDeviceVideo(TileWall& wall, CIDevice* device) {
    if (!device) return false;
    for (int position = 0; position < ShownPositions(wall.Layout()); ++position) {
        const CIDevice* current = wall.Current(wall.TileAt(position));
        if (current == device) return true;
        if (!current) {
            wall.StartViewAt(device, position);
            return false;
        }
    }
    wall.StartViewAt(device, -1);
    return false;
}

}  // namespace liveview
