/*
 * Looks up window state by handle and works out position and visibility by following parent links
 * upwards. The walks hold the tree lock, which is recursive because ScreenRect calls RootOf and
 * OriginInRoot while holding it. State itself takes no tree lock.
 */
#include "window_state.h"

namespace px::win {

std::recursive_mutex& TreeMutex() {
    static std::recursive_mutex m;
    return m;
}

WindowState* State(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto window = px::windowFromHandle(hwnd);
    if (!window) return nullptr;
    auto* state = dynamic_cast<WindowState*>(window->extension.get());
    return state && !state->destroyed ? state : nullptr;
}

std::vector<HWND>& TopLevelWindows() {
    static std::vector<HWND> list;
    return list;
}

HWND RootOf(HWND hwnd) {
    std::lock_guard lock(TreeMutex());
    WindowState* s = State(hwnd);
    while (s && s->isChild() && s->parent) {
        hwnd = s->parent;
        s = State(hwnd);
    }
    return s ? hwnd : 0;
}

POINT OriginInRoot(HWND hwnd) {
    std::lock_guard lock(TreeMutex());
    POINT p{0, 0};
    WindowState* s = State(hwnd);
    while (s && s->isChild()) {
        p.x += s->rect.left;
        p.y += s->rect.top;
        WindowState* parent = State(s->parent);
        if (!parent) break;
        // A child's rectangle is relative to its parent's client area, so that area's offset
        // counts too: left 10 inside a client area starting at 8 gives 18.
        p.x += parent->clientRect.left;
        p.y += parent->clientRect.top;
        s = parent;
    }
    return p;
}

RECT ScreenRect(HWND hwnd) {
    std::lock_guard lock(TreeMutex());
    WindowState* s = State(hwnd);
    if (!s) return RECT{};
    WindowState* root = State(RootOf(hwnd));
    POINT o = OriginInRoot(hwnd);
    LONG x = root->rect.left + o.x, y = root->rect.top + o.y;
    return RECT{x, y, x + s->width(), y + s->height()};
}

bool IsShown(HWND hwnd) {
    std::lock_guard lock(TreeMutex());
    for (WindowState* s = State(hwnd); s; s = s->isChild() ? State(s->parent) : nullptr) {
        // Being minimised hides a window and its children even where WS_VISIBLE is set.
        if (!(s->style & WS_VISIBLE) || (s->style & WS_MINIMIZE)) return false;
        if (!s->isChild()) return true;
    }
    return false;
}

}  // namespace px::win
