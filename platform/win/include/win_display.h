// The display side of the window system: which backend shows the windows, pictures of
// windows, and input injected as if it came from the mouse and keyboard (tests, demos).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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
// Copies a 32-bit bitmap into a window's client area from its top left corner, cut to the
// client area, into only what of it is visible (siblings above it with WS_CLIPSIBLINGS,
// children with WS_CLIPCHILDREN and window regions cut it), then shows it. It holds the window
// tree while copying, so the window cannot move, resize or hide meanwhile. False when the
// window is gone or not shown, or the handle is not a 32-bit bitmap.
bool CopyBitmapToClient(HWND hwnd, HBITMAP bitmap);

}  // namespace px::win
