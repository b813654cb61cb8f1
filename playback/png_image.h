// Pictures of the program's "PNG" resources: an image holder owned by the window that loaded
// it, the loader and the drawing routine of the playback windows.
#pragma once

#include <memory>

#include "afxwin.h"
#include "gdiplus.h"

// An image holder: a GDI+ image, or none.
using PngImage = std::unique_ptr<Gdiplus::Image>;

// Loads the "PNG" resource `resourceId` of the program into the holder: 1, or 0 with the
// message box "find resouce error" and the holder left empty when the program has no such
// resource or its bytes are no picture.
int LoadPngResource(PngImage& holder, UINT resourceId);

// Draws the part of the picture that starts at (sourceX, 0), sourceWidth x sourceHeight pixels
// (0 and 0: the whole picture), into the rectangle (x, y, width, height) of the DC. Nothing for
// an empty holder.
void DrawImageEx(const PngImage& holder, HDC dc, int x, int y, int width, int height, int sourceX = 0,
                 int sourceWidth = 0, int sourceHeight = 0);
