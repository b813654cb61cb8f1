// Internal hub of the window system: the display backend in use and the services the window
// files share (painting, presenting, input routing, default non-client metrics).
#pragma once

#include "display/display_backend.h"
#include "window_state.h"

namespace px::win {

DisplayBackend& Backend();

// Shows what was drawn into a top-level window's backbuffer.
void Present(HWND root);

// window_tree.cpp
// Puts a top-level window in front of the others (topmost ones stay in front), silently.
void RaiseTopLevel(HWND hwnd);
// Tells the backend the stacking of the top-level windows.
void SyncStacking();
// The disabled window nearest the top of a window's chain (itself, its parents, its top-level
// window): the one that stands for the chain when input finds it disabled; 0 when all are enabled.
HWND OutermostDisabled(HWND hwnd);
// The top-level window a click on a disabled top-level window activates: the topmost shown and
// enabled window it owns, directly or through other owned windows (the modal dialog or message
// box); 0 when there is none.
HWND EnabledOwnedPopup(HWND root);

// painting.cpp
// The part of a window (client area or whole window) that drawing reaches, in its top-level
// window's coordinates; clipChildren adds WS_CLIPCHILDREN's effect.
Region VisibleRegion(HWND hwnd, bool client, bool clipChildren);
// Marks `area` (top-level coordinates) as needing repaint in every window of the top-level
// window `root` whose visible part it touches: what moving or hiding a window uncovers.
void Expose(HWND root, const Region& area);
// What of its top-level window a shown child covers (its rectangle cut to its window
// region), in top-level coordinates; empty for hidden and top-level windows.
Region Coverage(HWND hwnd);
void InvalidateClient(HWND hwnd, const Region* clientArea, bool erase, bool children);
bool HasPendingPaint(HWND hwnd);
// The first window of the thread (top-level windows in z-order, each before its children)
// that waits for WM_PAINT; 0 when none.
HWND NextWindowToPaint(DWORD threadId, HWND filter);
void ResizeBackbuffer(WindowState& root);

// def_window_proc.cpp
LRESULT DefaultWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The non-client insets of a style (left, top, right, bottom as a RECT of widths), without a
// menu bar.
RECT NonClientInsets(DWORD style, DWORD exStyle);
// Where a top-level window's menu bar lies (window coordinates); empty without one.
RECT MenuBarArea(const WindowState& s);

// menu/menu_bar.cpp, menu/menu_loop.cpp
// Draws the menu bar of a top-level window into its window DC.
void PaintMenuBar(HWND hwnd, HDC windowDc);
// The menu loop after a press on the menu bar at a screen point.
void TrackMenuBarByMouse(HWND hwnd, POINT screen);
// The menu loop from the keyboard (SC_KEYMENU): Alt or F10 (key 0), or Alt with a letter.
void TrackMenuBarByKey(HWND hwnd, wchar_t key);
// Drops what the menu bar keeps of a window that goes (the window does not own its menu).
void ForgetMenuBar(HWND hwnd);

// move_size.cpp
// Caption and sizing-edge hit codes, which start the move and size loop.
bool IsMoveSizeHit(LRESULT hit);
// The loop that moves or sizes a window after a press on its caption or frame at `start`.
void TrackMoveSize(HWND hwnd, LRESULT hit, POINT start);

// scroll_bar.cpp
// Where a window's standard scroll bar lies (window coordinates); empty without it.
RECT ScrollBarRect(const WindowState& s, int bar);
// The client area with the scroll bars beside it: what a client edge frames.
RECT ScrollBarsArea(const WindowState& s);
void PaintScrollBars(HWND hwnd, HDC windowDc);
// The loop that follows a press on a scroll bar at a screen point.
void TrackScrollBar(HWND hwnd, int bar, POINT screen);

// input.cpp
void DeliverRawInput(const RawInput& input);
bool SynthesizeInput(MSG& msg, HWND filter, UINT min, UINT max, bool remove);
BOOL TranslateKey(const MSG& msg);
// A window leaves: capture, focus, activation and tracking that point at it are dropped.
void ForgetInputWindow(HWND hwnd);

// hooks.cpp
// Runs the calling thread's hook chain of a kind; returns the first hook's result (0 without
// hooks).
LRESULT RunHooks(int kind, int code, WPARAM wParam, LPARAM lParam);

// cross_process.cpp
// Keeps this process's entry in the registry of top-level windows up to date.
void PublishTopLevelWindows();
HWND FindRemoteWindow(LPCWSTR className, LPCWSTR title);

}  // namespace px::win
