// A wall of video-tile look-alikes painted with GDI only: a frame per tile (red when
// selected), a picture, a tool strip with five buttons and a caption in Latin and Chinese,
// and connection texts. Shared by the desktop demo and the repaint benchmark.
#pragma once

#include "winuser.h"

namespace desktop_demo {

constexpr int kColumns = 6;
constexpr int kRows = 6;

// Registers the classes (once) and creates the wall as a visible overlapped window.
HWND CreateTileWall(int x, int y, int width, int height);
// A round pop-up over the wall, shaped by an elliptic window region.
HWND CreateRoundBadge(HWND owner, int x, int y, int diameter);
// The tile child windows, row by row.
HWND TileAt(HWND wall, int index);

}  // namespace desktop_demo
