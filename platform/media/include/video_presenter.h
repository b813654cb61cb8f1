// Video presenters: the pictures of one client drawn into one window (the role DirectDraw
// plays on Windows), entirely on the calling thread, so a display thread presents without
// waiting for the window's own thread.
//
// A presenter keeps a picture surface, which holds the last picture in planar YUV 4:2:0 (a
// reference to the decoder's frame when it comes with one, else a copy), and a back surface, a 32-bit bitmap
// of the window's client size. A picture with no overlay to draw and no zoom, in a window wholly visible, is
// scaled by libswscale straight into the window's part of its top-level window's backbuffer, which other
// presenters write at the same time (px::win::DrawIntoClient). Otherwise presenting scales the picture onto
// the back surface, lets the overlay draw on it with GDI (a memory DC over the back surface), and copies the
// back surface - or a part of it stretched to the whole window, for zoom - into what of the window is
// visible, under the window tree's and the backbuffer's locks (px::win::CopyBitmapToClient). The display
// backend then shows it. Every call is serialised by the presenter's own lock: when one returns, no drawing
// of the presenter is under way.
//
// A presenter is its window's video target (win_video_target.h) from Create() to Release():
// when the window is exposed (shown again, painted over by its parent) the window layer asks
// it, on the window's thread, to copy the last picture it showed into the window again, as it
// was composed (overlay and zoom included), so a paused picture is not lost.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "wingdi.h"
#include "winuser.h"

namespace px::media {

// One decoded picture: a luma plane of width x height and two chroma planes of half the width
// and half the height (rounded up), each with its own row stride.
struct YuvPicture {
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    int lumaStride = 0;
    int chromaStride = 0;
    int width = 0;
    int height = 0;
    bool fullRange = false;  // samples 0-255 (JPEG), else video range 16-235
    // Keeps the planes alive (a decoder's reference-counted frame): a presenter then holds the
    // reference instead of copying the picture. Without it the planes are only valid during the
    // call, and the presenter copies them.
    std::shared_ptr<const void> owner;
};

enum class PresentResult {
    kPresented,   // the picture is in the window's visible area
    kNoSurfaces,  // no back surface or no picture: Create() first
    kHidden,      // the window or one of its ancestors is hidden, or its top-level window is minimised
    kResized,     // the window's client size is no longer the back surface's: Create() anew
    kLost,        // the window is gone: the surfaces serve no window until Create() gets another
};

// Told of every picture that reached its window (every present that returns kPresented), on
// the presenting thread while the presenter's lock is held, so it must not call the presenter;
// the picture is the presenter's own copy, valid during the call. It lets a measurement count
// and time the pictures shown (the benchmarks do) without a presenter of its own in between.
// One per process; an empty function removes it.
using PresentObserver = std::function<void(HWND window, const YuvPicture& picture)>;
void SetPresentObserver(PresentObserver observer);

// A window class for windows whose client area belongs to a presenter: no background, and
// WM_PAINT only validates, so a repaint never covers the last picture. Registered at the first
// call; returns its name.
const wchar_t* VideoWindowClass();

class VideoPresenter {
public:
    // Draws on the back surface before it goes to the window; the DC has the window's client
    // size and is only valid during the call.
    using Overlay = std::function<void(HDC backSurface)>;
    // Whether the overlay draws anything on the picture being presented. A picture without an
    // overlay to draw (and without a zoom) is scaled straight into the window, no back surface
    // in between; without this the overlay is taken to draw on every picture.
    using OverlayShows = std::function<bool()>;

    VideoPresenter();
    ~VideoPresenter();
    VideoPresenter(const VideoPresenter&) = delete;
    VideoPresenter& operator=(const VideoPresenter&) = delete;

    // Makes the back surface for the window's client size and, with `full`, the picture surface
    // for pictures of the given size (without, the picture surface and its picture are kept).
    // False, with no surfaces, for no window, a picture size that is not positive, or a window
    // whose client area cannot be read or is empty.
    bool Create(HWND window, int pictureWidth, int pictureHeight, bool full);
    // Releases the back surface, and with `full` the picture surface.
    void Release(bool full);

    // Puts a picture into the picture surface, bottom row first when flipped: a picture with an
    // owner is held by reference, any other is copied. False when there is no picture surface,
    // the picture's size is not its size, or a plane or stride is missing or shorter than a row
    // (then the held picture stays).
    bool CopyPicture(const YuvPicture& picture, bool flip);

    // Presents the picture surface into the window. `source`, when given and not empty, is the
    // part of the back surface (client coordinates, cut to it) that is stretched to the whole
    // window; otherwise the whole back surface goes.
    PresentResult Present(const RECT* source = nullptr);

    void SetOverlay(Overlay overlay, OverlayShows shows = nullptr);

    HWND Window() const;
    bool HasPictureSurface() const;
    bool HasBackSurface() const;
    int PictureWidth() const;
    int PictureHeight() const;

private:
    class Surfaces;
    std::shared_ptr<Surfaces> m_surfaces;  // shared with the window layer's request to present again
};

}  // namespace px::media
