// Internal hub of the window system: the display backend in use and the services the window
// files share. Functions taking a Locked run with the window lock held and never send a
// message; the others take the lock themselves when they need it.
#pragma once

#include <vector>

#include "display/display_backend.h"
#include "window_node.h"

namespace px::win {

DisplayBackend& Backend();

// Shows what was drawn into a top-level window's backbuffer.
void Present(HWND root);
void Present(HWND root, const SurfacePtr& backbuffer);

// Wakes the message loops of threads that have something new to do (after the lock is gone).
void WakeThreads(const std::vector<DWORD>& threads);

// ---- window_tree.cpp ----------------------------------------------------------------------
// Windows a window owns, directly or through other owned windows (owners set through
// GWLP_HWNDPARENT may form a cycle: the walk is bounded).
bool Owns(const Node& owner, const Node& window);
// The top-level window a click on a disabled top-level window activates: the topmost shown and
// enabled window it owns (the modal dialog or message box); null when there is none.
Node* EnabledOwnedPopup(const Locked&, Node& top);
// Keeps the registry of findable windows of other processes up to date for one window.
void UpdatePublication(HWND hwnd);
// The shown window under a screen point (the deepest enabled child, or the top-level window);
// null when none. Input-transparent overlays (WS_EX_TRANSPARENT) let points through.
Node* WindowAt(const Locked&, POINT screen);

// ---- window_pos.cpp -----------------------------------------------------------------------
// Puts a top-level window in front of the others by the z-order rules (topmost ones in front,
// owned ones above their owners), silently; returns the new stacking for the backend.
void RaiseTopLevel(HWND hwnd);
// Tells the backend the stacking of the top-level windows.
void SyncStacking();
// Where a new top-level window goes: on top of its band (topmost or not).
void InsertTopLevel(const Locked&, Node& top);

// ---- painting.cpp -------------------------------------------------------------------------
// The part of a window (client area or whole window) that drawing reaches, in its top-level
// window's coordinates; clipChildren adds WS_CLIPCHILDREN's effect. Cached until the window's
// tree changes shape; empty for windows that are not shown.
RegionPtr VisibleRegion(const Locked&, Node& window, bool client, bool clipChildren);
// What of its top-level window a shown child covers (its rectangle cut to its window region),
// in top-level coordinates; empty for hidden and top-level windows.
Region Coverage(const Locked&, Node& window);
// Marks `area` (top-level coordinates) as needing repaint in every window of the top-level
// window `root` whose visible part it touches: what moving or hiding windows uncovers. Adds
// the threads to wake.
void Expose(const Locked&, Node& root, const Region& area, std::vector<DWORD>& wake);
// Adds `clientArea` (client coordinates; null: all of it) to a window's update region, and to
// the children's that it overlaps when `children`.
void InvalidateClient(const Locked&, Node& window, const Region* clientArea, bool erase, bool children,
                      std::vector<DWORD>& wake);
void InvalidateClient(HWND hwnd, const Region* clientArea, bool erase, bool children);
// The first window of the thread (top-level windows in z-order, each before its children)
// that waits for WM_PAINT; null when none.
Node* NextWindowToPaint(const Locked&, DWORD threadId, HWND filter);
// A top-level window's backbuffer at its new size, keeping what fits of the old pixels.
void ResizeBackbuffer(Node& top);

// ---- def_window_proc.cpp and the default handlers -----------------------------------------
LRESULT DefaultWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The non-client insets of a style (left, top, right, bottom as a RECT of widths), without a
// menu bar.
RECT NonClientInsets(DWORD style, DWORD exStyle);
// Where a top-level window's menu bar lies (window coordinates); empty without one.
RECT MenuBarArea(const Node& n);

// menu/menu_bar.cpp, menu/menu_loop.cpp
// Draws the menu bar of a top-level window into its window DC.
void PaintMenuBar(HWND hwnd, HDC windowDc);
// The menu loop after a press on the menu bar at a screen point.
void TrackMenuBarByMouse(HWND hwnd, POINT screen);
// The menu loop from the keyboard (SC_KEYMENU): Alt or F10 (key 0), or Alt with a letter.
void TrackMenuBarByKey(HWND hwnd, wchar_t key);
// Drops what the menu bar keeps of a window that goes (the window does not own its menu).
void ForgetMenuBar(HWND hwnd);

// ---- drag_loop.cpp ------------------------------------------------------------------------
// A window goes: its drop target's registration with it.
void ForgetDragTarget(HWND hwnd);

// ---- move_size.cpp ------------------------------------------------------------------------
// Caption and sizing-edge hit codes, which start the move and size loop.
bool IsMoveSizeHit(LRESULT hit);
// The loop that moves or sizes a window after a press on its caption or frame at `start`.
void TrackMoveSize(HWND hwnd, LRESULT hit, POINT start);

// ---- scroll_bar.cpp -----------------------------------------------------------------------
// Where a window's standard scroll bar lies (window coordinates); empty without it.
RECT ScrollBarRect(Node& window, int bar);
// The client area with the scroll bars beside it: what a client edge frames.
RECT ScrollBarsArea(const Node& window);
void PaintScrollBars(HWND hwnd, HDC windowDc);
// The loop that follows a press on a scroll bar at a screen point.
void TrackScrollBar(HWND hwnd, int bar, POINT screen);

// ---- input.cpp ----------------------------------------------------------------------------
void DeliverRawInput(const RawInput& input);
bool SynthesizeInput(MSG& msg, HWND filter, UINT min, UINT max, bool remove);
BOOL TranslateKey(const MSG& msg);
// The cursor's screen position (any thread, without the lock).
POINT CursorPosition();
// A window leaves (destroyed): focus, activation, tracking and click memory that point at it
// are dropped. True when it held the capture (released by the caller, without the lock).
bool ForgetInputWindow(const Locked&, HWND hwnd);
// A window was hidden: mouse tracking of it ends with WM_MOUSELEAVE.
void EndTrackingHidden(HWND hwnd);

// ---- hooks.cpp ----------------------------------------------------------------------------
// Runs the calling thread's hook chain of a kind; returns the first hook's result (0 without
// hooks).
LRESULT RunHooks(int kind, int code, WPARAM wParam, LPARAM lParam);

// ---- cross_process.cpp --------------------------------------------------------------------
// Publishes (or withdraws) one window in the registry of findable windows: class and title of
// an unowned top-level window that can be found by name; `std::nullopt` withdraws it. The file
// is written off the calling thread, once for any number of changes in a row.
void PublishWindow(HWND hwnd, const std::wstring& className, std::optional<std::wstring> title);
HWND FindRemoteWindow(LPCWSTR className, LPCWSTR title);
// Requests acting on the window a proxy of FindWindow stands for; null when `proxy` is not a
// proxy, false/0 results when the other window is gone.
std::optional<bool> RemoteShowWindow(HWND proxy, int cmd);
std::optional<bool> RemoteSetForeground(HWND proxy);
std::optional<bool> RemoteIsIconic(HWND proxy);

}  // namespace px::win
