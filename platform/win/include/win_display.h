// The display side of the window system: which backend shows the windows, pictures of
// windows, and input injected as if it came from the mouse and keyboard (tests, demos).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "winuser.h"

namespace px::win {

// "headless" (memory only) or "sdl" (real windows). Call before the first window exists;
// without a call the backend comes from PX_DISPLAY, else sdl when a display is reachable and
// headless otherwise. Returns false for an unknown name or when sdl cannot start.
bool SelectDisplayBackend(const std::string& name);
std::string DisplayBackendName();

// Returns once the backend shows everything drawn and presented so far.
void FlushDisplay();

// The window as it is drawn (the window rectangle of its top-level window's backbuffer).
bool SaveWindowPng(HWND hwnd, const std::string& path);

// Returns once other processes find this process's windows as they are now (their registry is
// written off the calling thread, a little after a findable window appears, goes or is retitled).
void WaitForPublishedWindows();

// Input at a point in a window's client coordinates: message is WM_MOUSEMOVE,
// WM_[LRM]BUTTONDOWN/UP or WM_MOUSEWHEEL (wheelDelta). It goes through the same path as real
// input: hit testing, capture, hooks, double clicks. Processed by the window's thread when it
// next reads its queue.
void InjectMouse(HWND hwnd, int x, int y, UINT message, int wheelDelta = 0);
// A key going down or up (to the focus window), and a typed character.
void InjectKey(UINT vk, bool down);
void InjectChar(wchar_t ch);

// Pictures made outside GDI (video presenters), drawn from the presenting thread.
//
// Runs `access` on a 32-bit bitmap's pixels (0x00RRGGBB words, `stride` words from one row to
// the next, top row first) under the bitmap's lock, so that a picture scaled elsewhere can be
// written into a bitmap that GDI then draws on. False for a handle that is not a 32-bit bitmap.
bool AccessBitmapPixels(HBITMAP bitmap, const std::function<void(uint32_t* pixels, int stride)>& access);
// What a presenter needs to know of its window, taken in one look at the window tree that
// costs the same whatever the number of windows (visible regions are kept between changes).
struct PresentTarget {
    enum class State { kGone, kHidden, kShown };
    State state = State::kGone;  // kHidden: the window or a parent hidden, or minimised
    int clientWidth = 0;
    int clientHeight = 0;
    // The client area in its top-level window's coordinates, and the parts of it that show
    // (siblings above it with WS_CLIPSIBLINGS, children with WS_CLIPCHILDREN and window regions
    // cut it), sorted top to bottom, left to right; shared, not copied.
    RECT client{};
    std::shared_ptr<const std::vector<RECT>> visible;
};
PresentTarget GetPresentTarget(HWND hwnd);

// Copies a 32-bit bitmap into a window's client area from its top left corner, cut to the
// client area, into only what of it is visible, then shows it. The window tree is held only
// to find the target (constant work); the pixels are copied under the backbuffer's lock, taken
// before the tree is let go, so a move or hide that comes meanwhile repaints after the copy.
// False when the window is gone or not shown, or the handle is not a 32-bit bitmap.
bool CopyBitmapToClient(HWND hwnd, HBITMAP bitmap);

// Lets `draw` write a window's whole client area straight into its top-level window's
// backbuffer (`pixels` is the client's top left word, `stride` words from one row to the next),
// then shows it; `draw` returns false when it wrote nothing. `draw` may write up to `spill`
// words beyond each row's end (vector code finishing a row in whole blocks), which are put back
// as they were; a client whose spill would leave the backbuffer's row is not drawn here. Several windows draw
// at once, each holding only its own part of the backbuffer (parts that overlap wait for each other), while
// whatever draws or reads the whole backbuffer waits for them. Done only while the client area
// is `width` x `height` and wholly visible; otherwise (covered in part, hidden, gone, another
// size) nothing is drawn and kNotWhole tells the caller to compose elsewhere and copy.
enum class ClientDraw { kDrawn, kNotWhole, kDrawFailed };
ClientDraw DrawIntoClient(HWND hwnd, int width, int height, int spill,
                          const std::function<bool(uint32_t* pixels, int stride)>& draw);

}  // namespace px::win
