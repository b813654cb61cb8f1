// The display side of the window system: which backend shows the windows, pictures of
// windows, and input injected as if it came from the mouse and keyboard (tests, demos).
#pragma once

#include <string>

#include "winuser.h"

namespace px::win {

// "headless" (memory only) or "sdl" (real windows). Call before the first window exists;
// without a call the backend comes from PX_DISPLAY, else sdl when a display is reachable and
// headless otherwise. Returns false for an unknown name or when sdl cannot start.
bool SelectDisplayBackend(const std::string& name);
std::string DisplayBackendName();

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

}  // namespace px::win
