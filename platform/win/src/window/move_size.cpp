// The move and size loop DefWindowProc runs for a press on a caption or a sizing edge: the
// window follows the mouse until the button is released, Esc puts it back, and losing the
// capture or WM_QUIT ends it where it is. Top-level windows move in screen coordinates,
// child windows in their parent's client coordinates; both honour WM_GETMINMAXINFO.
#include <algorithm>

#include "px_modal_loop.h"
#include "window_system.h"

namespace px::win {
namespace {

bool MovesLeft(LRESULT hit) { return hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT; }
bool MovesRight(LRESULT hit) { return hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT; }
bool MovesTop(LRESULT hit) { return hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT; }
bool MovesBottom(LRESULT hit) { return hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT; }

// The rectangle for a mouse offset from where the drag started, sizes kept within the limits
// with the dragged edges giving way.
RECT TrackedRect(const RECT& original, LRESULT hit, int dx, int dy, const MINMAXINFO& limits) {
    RECT r = original;
    if (hit == HTCAPTION) {
        OffsetRect(&r, dx, dy);
        return r;
    }
    if (MovesLeft(hit)) r.left += dx;
    if (MovesRight(hit)) r.right += dx;
    if (MovesTop(hit)) r.top += dy;
    if (MovesBottom(hit)) r.bottom += dy;
    const int w = std::clamp<int>(r.right - r.left, limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
    const int h = std::clamp<int>(r.bottom - r.top, limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
    if (MovesLeft(hit))
        r.left = r.right - w;
    else
        r.right = r.left + w;
    if (MovesTop(hit))
        r.top = r.bottom - h;
    else
        r.bottom = r.top + h;
    return r;
}

void Place(HWND hwnd, const RECT& r) {
    SetWindowPos(hwnd, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

bool IsMoveSizeHit(LRESULT hit) { return hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT); }

void TrackMoveSize(HWND hwnd, LRESULT hit, POINT start) {
    RECT original;
    if (!GetWindowRect(hwnd, &original)) return;
    // Window rectangles of children are kept in their parent's client coordinates.
    MapWindowPoints(0, GetAncestor(hwnd, GA_PARENT), reinterpret_cast<POINT*>(&original), 2);
    MINMAXINFO limits{};
    limits.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
    limits.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    SetCapture(hwnd);
    bool released = false;
    NestedLoop loop;
    loop.captureWindow = hwnd;
    loop.done = [&] { return released; };
    loop.preTranslate = [&](MSG& msg) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            Place(hwnd, original);
            released = true;
            return true;
        }
        if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) return false;
        if (msg.message == WM_MOUSEMOVE)
            Place(hwnd, TrackedRect(original, hit, msg.pt.x - start.x, msg.pt.y - start.y, limits));
        if (msg.message == WM_LBUTTONUP) released = true;
        return true;  // the loop owns the mouse while it runs
    };
    RunNestedLoop(loop);
    if (GetCapture() == hwnd) ReleaseCapture();
}

}  // namespace px::win
