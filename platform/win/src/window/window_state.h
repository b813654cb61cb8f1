// The window system's per-window state (the extension of the core's window record) and the
// tree they form. One lock guards the whole tree: it is held only while reading or changing
// state, never while a window procedure runs.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "region.h"
#include "surface.h"
#include "winmsg.h"
#include "winuser.h"

namespace px::win {

// A standard scroll bar of a window (SB_HORZ, SB_VERT): Windows's default range is 0..100.
struct ScrollBarState {
    int min = 0;
    int max = 100;
    int page = 0;
    int pos = 0;
    int trackPos = 0;         // while the thumb is dragged
    bool tracking = false;    // the thumb is being dragged
    UINT disabledArrows = 0;  // ESB_DISABLE_LTUP | ESB_DISABLE_RTDN
};

class WindowState : public px::WindowExtension {
public:
    HWND hwnd = 0;
    DWORD threadId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT classStyle = 0;
    HBRUSH background = 0;
    HCURSOR classCursor = 0;
    HINSTANCE instance = 0;
    LONG_PTR id = 0;             // control id of a child (the hMenu argument)
    HWND parent = 0;             // children only
    HWND owner = 0;              // top-level windows only
    HMENU menu = 0;              // the menu bar of a top-level window
    std::vector<HWND> children;  // z-order, topmost first

    RECT rect{};        // window rectangle: parent client coordinates (children), screen (top-level)
    RECT clientRect{};  // client area in window coordinates
    std::wstring text;
    std::map<std::wstring, HANDLE> props;
    std::optional<Region> windowRegion;  // window coordinates

    Region update;  // client coordinates
    bool eraseNeeded = false;
    bool ncPaintNeeded = false;
    bool redrawEnabled = true;  // WM_SETREDRAW
    bool created = false;       // WM_CREATE has returned
    bool messageOnly = false;   // created with HWND_MESSAGE: no tree, no pixels
    bool destroyed = false;

    ScrollBarState scrollBars[2];  // SB_HORZ, SB_VERT

    // Top-level windows only: what they and their children draw into.
    SurfacePtr backbuffer;

    bool isChild() const { return (style & WS_CHILD) != 0; }
    int width() const { return rect.right - rect.left; }
    int height() const { return rect.bottom - rect.top; }
};

using StatePtr = std::shared_ptr<WindowState>;

std::recursive_mutex& TreeMutex();
// The state of a live window (null for 0, unknown or destroyed ids). Call with the tree lock
// held when the result is used beyond one read.
WindowState* State(HWND hwnd);
// Top-level windows in z-order, topmost first.
std::vector<HWND>& TopLevelWindows();

// The top-level window that holds a window (itself for a top-level one).
HWND RootOf(HWND hwnd);
// Offset of a window's origin in its top-level window's coordinates.
POINT OriginInRoot(HWND hwnd);
// Window rectangle in screen coordinates.
RECT ScreenRect(HWND hwnd);
// Visible: WS_VISIBLE on the window and every ancestor.
bool IsShown(HWND hwnd);

}  // namespace px::win
