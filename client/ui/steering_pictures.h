// The PTZ steering window's cursors and icon, made from patterns in code: 32 x 32 monochrome
// cursors with their hot spot at (15, 15) - a small diamond at the centre with four outlined
// arrowheads (no direction) or one solid arrowhead (a direction) - and a 16-colour icon of the
// four arrowheads.
#pragma once

#include "wingdi.h"
#include "wintypes.h"

// 0 none, 1 up, 2 down, 3 left, 4 right. The caller destroys it.
HCURSOR CreateSteeringCursor(int direction);
// The caller destroys it.
HICON CreateSteeringIcon();
