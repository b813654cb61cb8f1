// Where a client's decoded pictures go: the presenter puts one 8-bit 4:2:0 picture into a
// window's client area with the overlay drawn over it, and shows the last one again on a repaint.
// The display thread draws; the host's repaint and window change come from other threads, so an
// implementation guards itself.
#pragma once

#include <functional>
#include <memory>

#include "video_decoder.h"
#include "wintypes.h"

namespace pallox {

// Draws the overlay into the presenter's picture (a DC of the client area's size).
using OverlayPainter = std::function<void(HDC dc, int width, int height)>;
// Whether the overlay draws anything on the picture being drawn; a picture without one is
// scaled straight into the window.
using OverlayShown = std::function<bool()>;

class DisplayPresenter {
public:
    virtual ~DisplayPresenter() = default;
    // False when the picture did not reach the window (hidden, zero-sized or gone).
    virtual bool Draw(HWND window, const Picture& picture, bool verticalFlip) = 0;
    // Shows the last picture again; false when there is none or it did not reach the window.
    virtual bool Redraw() = 0;
    // The next picture goes to this window.
    virtual void SetWindow(HWND window) = 0;
};

struct DisplaySettings;

// Presents through the platform's presenter (px::media::VideoPresenter): the picture scaled and
// colour-converted to the window's client area, the overlay painted with GDI, the zoom
// rectangle of `settings` stretched to the window while it is shown.
std::unique_ptr<DisplayPresenter> CreateWindowPresenter(OverlayPainter overlay, OverlayShown shown,
                                                        const DisplaySettings& settings);

}  // namespace pallox
