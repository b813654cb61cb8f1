// The menu bar of top-level windows: one row of the window's menu under the caption, in the
// non-client area. Its items are laid out when drawn and hit; owner-drawn items are measured
// once until the bar changes (SetMenu, DrawMenuBar).
#include <map>
#include <mutex>

#include "controls/control_drawing.h"
#include "menu_bar.h"
#include "menu_drawing.h"
#include "window/window_system.h"

namespace px::win::menus {
namespace {

// What a window's bar keeps between paints: the owner's measured sizes, the highlighted item (-1
// for none) and whether that item is drawn pressed in.
struct BarState {
    MeasureCache measured;
    int hot = -1;
    bool open = false;
};

std::mutex& BarMutex() {
    static std::mutex m;
    return m;
}

std::map<HWND, BarState>& Bars() {
    static std::map<HWND, BarState> b;
    return b;
}

struct Bar {
    HMENU menu = 0;
    RECT area{};     // window coordinates
    POINT origin{};  // of the window, on the screen
};

// Reads under the window lock and returns copies, so callers can draw and send messages without
// holding it. An unknown window and a child window both give a null menu.
Bar BarOf(HWND hwnd) {
    Locked lock;
    Node* n = lock.Find(hwnd);
    if (!n) return {};
    const RECT screen = n->ScreenRect();
    return Bar{n->IsChild() ? HMENU{} : n->Menu(), MenuBarArea(*n), POINT{screen.left, screen.top}};
}

// The bar's items and their rectangles in window coordinates.
std::vector<RECT> Layout(HWND hwnd, const Bar& bar, const std::vector<ItemView>& items) {
    // The cache is copied out, filled and stored back, because LayoutBar may send WM_MEASUREITEM
    // and the owner's handler may call DrawMenuBar or SetMenu, which lock the same non-recursive
    // mutex.
    MeasureCache measured;
    {
        std::lock_guard lock(BarMutex());
        measured = Bars()[hwnd].measured;
    }
    std::vector<RECT> rects = LayoutBar(hwnd, bar.menu, items, bar.area, measured);
    std::lock_guard lock(BarMutex());
    Bars()[hwnd].measured = std::move(measured);
    return rects;
}

void Forget(HWND hwnd) {
    std::lock_guard lock(BarMutex());
    Bars().erase(hwnd);
}

}  // namespace

std::vector<RECT> BarItemRects(HWND hwnd, std::vector<ItemView>& items) {
    const Bar bar = BarOf(hwnd);
    items = Items(bar.menu);
    std::vector<RECT> rects = Layout(hwnd, bar, items);
    // From window to screen coordinates: in a window at (100, 50), an item starting at x 4 ends up
    // at 104.
    for (RECT& r : rects) OffsetRect(&r, bar.origin.x, bar.origin.y);
    return rects;
}

void SetBarHighlight(HWND hwnd, int hot, bool open) {
    {
        // The lock ends with this block because PaintMenuBar takes it again. An unchanged state
        // returns early and saves the repaint.
        std::lock_guard lock(BarMutex());
        BarState& state = Bars()[hwnd];
        if (state.hot == hot && state.open == open) return;
        state.hot = hot;
        state.open = open;
    }
    HDC dc = GetWindowDC(hwnd);
    PaintMenuBar(hwnd, dc);
    ReleaseDC(hwnd, dc);
}

}  // namespace px::win::menus

namespace px::win {

void ForgetMenuBar(HWND hwnd) { menus::Forget(hwnd); }

void PaintMenuBar(HWND hwnd, HDC windowDc) {
    using namespace menus;
    const Bar bar = BarOf(hwnd);
    if (!bar.menu) return;
    const std::vector<ItemView> items = Items(bar.menu);
    const std::vector<RECT> rects = Layout(hwnd, bar, items);
    int hot = -1;
    bool open = false;
    {
        std::lock_guard lock(BarMutex());
        const BarState& state = Bars()[hwnd];
        hot = state.hot;
        open = state.open;
    }
    const int saved = SaveDC(windowDc);
    // LayoutBar lets items run past the right edge, and this clip cuts them off; RestoreDC takes
    // it away again for the caller.
    IntersectClipRect(windowDc, bar.area.left, bar.area.top, bar.area.right, bar.area.bottom);
    controls::FillSolidRect(windowDc, bar.area, GetSysColor(COLOR_MENU));
    for (size_t i = 0; i < items.size(); ++i) {
        // The open flag counts for the hot item alone; the others are drawn plain.
        const BarLook look = static_cast<int>(i) != hot ? BarLook::kPlain
                             : open                     ? BarLook::kOpen
                                                        : BarLook::kHot;
        DrawBarItem(windowDc, hwnd, bar.menu, items[i], rects[i], look, ODA_DRAWENTIRE);
    }
    RestoreDC(windowDc, saved);
}

}  // namespace px::win

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
    using namespace px::win;
    // A null menu passes and removes the bar.
    if (hMenu && !IsMenu(hMenu)) return FALSE;
    {
        Locked lock;
        Node* n = lock.Find(hWnd);
        if (!n || n->IsChild()) return FALSE;
        n->SetMenu(hMenu);
    }
    // Sizes and highlight belong to the old menu. SWP_FRAMECHANGED then has the non-client area
    // computed anew, since the bar's row may appear or vanish; both run after the window lock is
    // released.
    menus::Forget(hWnd);
    SetWindowPos(hWnd, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

HMENU GetMenu(HWND hWnd) {
    using namespace px::win;
    Locked lock;
    const Node* n = lock.Find(hWnd);
    return n && !n->IsChild() ? n->Menu() : HMENU{};
}

BOOL DrawMenuBar(HWND hWnd) {
    if (!GetMenu(hWnd)) return FALSE;
    {
        std::lock_guard lock(px::win::menus::BarMutex());
        // Drops the measured sizes but keeps hot and open, so a bar redrawn while its menu is in
        // use keeps its highlight.
        px::win::menus::Bars()[hWnd].measured.clear();
    }
    RedrawWindow(hWnd, nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
    return TRUE;
}
