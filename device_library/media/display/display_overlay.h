// The overlay drawn over every picture: the zoom rectangle's green frame, "REC" while the client
// records normally and "ALARM" while it records an alarm.
#pragma once

#include "wintypes.h"

namespace pallox {

struct DisplaySettings;

struct OverlayMarks {
    bool recording = false;
    bool alarm = false;
};

// Whether DrawOverlay draws anything with these settings and marks.
bool OverlayDraws(const DisplaySettings& settings, OverlayMarks marks);
// The GDI objects are made once per process. Zoom coordinates are the window's.
void DrawOverlay(HDC dc, int width, const DisplaySettings& settings, OverlayMarks marks);

}  // namespace pallox
