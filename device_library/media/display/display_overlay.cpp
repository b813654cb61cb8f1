/*
 * Paints the zoom frame and the recording marks with GDI, and maps stream rates to automatic
 * latencies. OverlayDraws repeats the conditions of DrawOverlay, so the two must change together
 * or a mark could be left undrawn.
 */
#include "display_overlay.h"

#include "display_settings.h"
#include "wingdi.h"

namespace pallox {

namespace {

struct OverlayObjects {
    HFONT font = CreateFont(20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    HBRUSH green = CreateSolidBrush(RGB(0, 0xFF, 0));
};

const OverlayObjects& Objects() {
    // Initialisation of a local static is thread-safe, so several display threads may arrive here
    // first at once.
    static const OverlayObjects objects;  // they live as long as the process
    return objects;
}

}  // namespace

int AutomaticLatencyMs(uint32_t streamRate) {
    // The bounds are inclusive: 0x200000 gives 500 ms, 0x200001 gives 750.
    if (streamRate <= 0x100000) return 300;
    if (streamRate <= 0x200000) return 500;
    if (streamRate <= 0x400000) return 750;
    if (streamRate <= 0x800000) return 1100;
    return 1500;
}

bool OverlayDraws(const DisplaySettings& settings, OverlayMarks marks) {
    return (settings.zoomWidth.load() > 0 && settings.zoomHeight.load() > 0) || marks.recording ||
           marks.alarm;
}

void DrawOverlay(HDC dc, int width, const DisplaySettings& settings, OverlayMarks marks) {
    const OverlayObjects& objects = Objects();
    if (!dc || !objects.font || !objects.green) return;
    const int zoomWidth = settings.zoomWidth.load(), zoomHeight = settings.zoomHeight.load();
    if (zoomWidth > 0 && zoomHeight > 0) {
        const RECT frame{settings.zoomX.load(), settings.zoomY.load(), settings.zoomX.load() + zoomWidth,
                         settings.zoomY.load() + zoomHeight};
        FrameRect(dc, &frame, objects.green);
    }
    if (!marks.recording && !marks.alarm) return;
    const HGDIOBJ oldFont = SelectObject(dc, objects.font);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0xFF, 0, 0));
    // Placed from the right edge: at width 640, REC starts at 605 and ALARM at 545.
    if (marks.recording) TextOut(dc, width - 35, 0, L"REC", 3);
    if (marks.alarm) TextOut(dc, width - 95, 0, L"ALARM", 5);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

}  // namespace pallox
