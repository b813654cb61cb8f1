// The window tree: creation and destruction, parents and owners, z-order, positions and
// sizes, visibility, text, window longs and properties, enumeration.
#include <algorithm>
#include <cstring>
#include <cwctype>

#include "cstring.h"
#include "handle_table.h"
#include "window_system.h"

namespace px::win {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Window extra bytes (cbWndExtra), read and written as LONG_PTR slots at byte offsets.
std::map<HWND, std::vector<uint8_t>>& extraBytes() {
    static std::map<HWND, std::vector<uint8_t>> m;
    return m;
}

std::vector<HWND>& siblingsOf(WindowState& s) {
    if (s.isChild()) {
        if (WindowState* p = State(s.parent)) return p->children;
    }
    return TopLevelWindows();
}

void unlink(WindowState& s) {
    auto& list = siblingsOf(s);
    list.erase(std::remove(list.begin(), list.end(), s.hwnd), list.end());
}

// Top-level windows keep topmost ones in front of the others.
void insertTopLevel(HWND hwnd, bool front) {
    auto& list = TopLevelWindows();
    WindowState* s = State(hwnd);
    bool topmost = s && (s->exStyle & WS_EX_TOPMOST);
    auto firstNormal = std::find_if(list.begin(), list.end(), [](HWND h) {
        WindowState* o = State(h);
        return !o || !(o->exStyle & WS_EX_TOPMOST);
    });
    if (topmost)
        list.insert(front ? list.begin() : firstNormal, hwnd);
    else
        list.insert(front ? firstNormal : list.end(), hwnd);
}

// Default placement of CW_USEDEFAULT windows: cascaded inside the primary work area.
RECT defaultRect(int x, int y, int cx, int cy) {
    RECT work{0, 0, 1024, 768};
    for (const MonitorDesc& m : Backend().monitors())
        if (m.primary) work = m.workArea;
    if (x == CW_USEDEFAULT) {
        x = work.left + 40;
        y = work.top + 40;
    }
    if (cx == CW_USEDEFAULT) {
        cx = (work.right - work.left) * 3 / 4;
        cy = (work.bottom - work.top) * 3 / 4;
    }
    return RECT{x, y, x + cx, y + cy};
}

// Asks the window for its client area (WM_NCCALCSIZE with the whole NCCALCSIZE_PARAMS: the new
// and old window rectangles in parent coordinates, the old client rectangle, the move) and
// stores the answer in window coordinates.
void recalcClient(HWND hwnd, const RECT& oldRect, WINDOWPOS& wp) {
    const RECT windowRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = windowRect;
    params.rgrc[1] = oldRect;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hwnd);
        if (!s) return;
        params.rgrc[2] = s->clientRect;
        OffsetRect(&params.rgrc[2], oldRect.left, oldRect.top);
    }
    params.lppos = &wp;
    SendMessage(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    Lock lock(TreeMutex());
    if (WindowState* s = State(hwnd)) {
        RECT c = params.rgrc[0];
        c.right = std::max(c.left, c.right);
        c.bottom = std::max(c.top, c.bottom);
        OffsetRect(&c, -windowRect.left, -windowRect.top);
        s->clientRect = c;
    }
}

}  // namespace

void SyncStacking() {
    std::vector<HWND> order;
    {
        Lock lock(TreeMutex());
        order = TopLevelWindows();
    }
    Backend().windowOrder(order);
}

void RaiseTopLevel(HWND hwnd) {
    {
        Lock lock(TreeMutex());
        auto& list = TopLevelWindows();
        if (std::find(list.begin(), list.end(), hwnd) == list.end()) return;
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        insertTopLevel(hwnd, true);
    }
    SyncStacking();
}

HWND OutermostDisabled(HWND hwnd) {
    Lock lock(TreeMutex());
    HWND found = 0;
    for (WindowState* s = State(hwnd); s; s = s->isChild() ? State(s->parent) : nullptr)
        if (s->style & WS_DISABLED) found = s->hwnd;
    return found;
}

HWND EnabledOwnedPopup(HWND root) {
    Lock lock(TreeMutex());
    for (HWND h : TopLevelWindows()) {
        WindowState* s = State(h);
        if (!s || h == root || (s->style & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE) continue;
        int depth = 0;  // owners set through GWLP_HWNDPARENT may form a cycle
        for (WindowState* o = State(s->owner); o && depth < 64; o = State(o->owner), ++depth)
            if (o->hwnd == root) return h;
    }
    return 0;
}

bool CreateWindowState(px::Window& window, CREATESTRUCT& cs) {
    auto state = std::make_unique<WindowState>();
    WindowState& s = *state;
    s.hwnd = window.hwnd();
    s.threadId = window.threadId();
    const WNDCLASSEX& info = window.windowClass().info;
    s.classStyle = info.style;
    s.background = info.hbrBackground;
    s.classCursor = info.hCursor;
    s.instance = cs.hInstance;
    s.style = static_cast<DWORD>(cs.style);
    s.exStyle = cs.dwExStyle;
    Lock lock(TreeMutex());
    if (s.isChild()) {
        WindowState* parent = State(cs.hwndParent);
        if (!parent) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        s.parent = cs.hwndParent;
        s.id = static_cast<LONG_PTR>(cs.hMenu);
        s.rect = RECT{cs.x, cs.y, cs.x + std::max(cs.cx, 0), cs.y + std::max(cs.cy, 0)};
    } else if (cs.hwndParent == HWND_MESSAGE) {
        s.messageOnly = true;
        s.style &= ~WS_VISIBLE;
    } else {
        s.owner = RootOf(cs.hwndParent);
        if (cs.hMenu && IsMenu(cs.hMenu)) s.menu = cs.hMenu;
        if (!(s.style & WS_POPUP)) s.style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped windows
        s.rect = (cs.x == CW_USEDEFAULT || cs.cx == CW_USEDEFAULT)
                     ? defaultRect(cs.x, cs.y, cs.cx, cs.cy)
                     : RECT{cs.x, cs.y, cs.x + std::max(cs.cx, 0), cs.y + std::max(cs.cy, 0)};
        s.backbuffer = std::make_shared<Surface>(std::max(1, s.width()), std::max(1, s.height()));
    }
    // Until WM_NCCALCSIZE is answered, the default frame.
    RECT insets = NonClientInsets(s.style, s.exStyle);
    s.clientRect = RECT{insets.left, insets.top, std::max(insets.left, s.width() - insets.right),
                        std::max(insets.top, s.height() - insets.bottom)};
    if (info.cbWndExtra > 0) extraBytes()[s.hwnd].assign(static_cast<size_t>(info.cbWndExtra), 0);
    HWND hwnd = s.hwnd;
    bool child = s.isChild();
    bool messageOnly = s.messageOnly;
    HWND parent = s.parent;
    RECT rect = s.rect;
    window.extension = std::move(state);
    if (messageOnly) {
        // Not part of the tree and never shown.
    } else if (child) {
        State(parent)->children.push_back(hwnd);  // new children go to the bottom of the z-order
    } else {
        insertTopLevel(hwnd, true);
        Backend().windowCreated(hwnd, rect, false);  // shown once creation is complete
    }
    return true;
}

void FinishCreation(px::Window& window) {
    HWND hwnd = window.hwnd();
    RECT rect, client;
    bool visible, child;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hwnd);
        if (!s) return;
        s->created = true;
        rect = s->rect;
        client = s->clientRect;
        visible = (s->style & WS_VISIBLE) != 0;
        child = s->isChild();
        if (s->messageOnly) return;
    }
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(client.right - client.left),
                           static_cast<WORD>(client.bottom - client.top)));
    SendMessage(
        hwnd, WM_MOVE, 0,
        MAKELPARAM(static_cast<WORD>(rect.left + client.left), static_cast<WORD>(rect.top + client.top)));
    if (visible) {
        {
            Lock lock(TreeMutex());
            if (WindowState* s = State(hwnd)) s->style &= ~WS_VISIBLE;
        }
        ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
    }
    if (!child) PublishTopLevelWindows();
}

void DestroyWindowTree(px::Window& window) {
    HWND hwnd = window.hwnd();
    // Windows owned by this one go first.
    std::vector<HWND> owned;
    {
        Lock lock(TreeMutex());
        for (HWND h : TopLevelWindows())
            if (WindowState* o = State(h); o && o->owner == hwnd && h != hwnd) owned.push_back(h);
    }
    for (HWND h : owned) DestroyWindow(h);

    // Collect the subtree, parents before children, and mark it as being destroyed.
    std::vector<HWND> subtree{hwnd};
    {
        Lock lock(TreeMutex());
        for (size_t i = 0; i < subtree.size(); ++i)
            if (WindowState* s = State(subtree[i]))
                subtree.insert(subtree.end(), s->children.begin(), s->children.end());
    }
    for (size_t i = 1; i < subtree.size(); ++i)
        if (auto w = px::windowFromHandle(subtree[i])) w->beginDestroy();

    // What the window covered shows its parent again.
    if (IsShown(hwnd)) ShowWindow(hwnd, SW_HIDE);
    for (HWND h : subtree) ForgetInputWindow(h);
    ForgetMenuBar(hwnd);

    // WM_DESTROY parents first, WM_NCDESTROY children first.
    for (HWND h : subtree)
        if (State(h)) SendMessage(h, WM_DESTROY, 0, 0);
    bool topLevel;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hwnd);
        topLevel = s && !s->isChild() && !s->messageOnly;
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        HWND h = *it;
        if (!State(h)) continue;
        SendMessage(h, WM_NCDESTROY, 0, 0);
        auto w = px::windowFromHandle(h);
        {
            Lock lock(TreeMutex());
            if (WindowState* s = State(h)) {
                unlink(*s);
                s->destroyed = true;
                s->backbuffer.reset();
            }
            extraBytes().erase(h);
        }
        if (w) px::releaseWindow(*w);
    }
    if (topLevel) {
        Backend().windowDestroyed(hwnd);
        PublishTopLevelWindows();
    }
}

bool WindowLong(px::Window& window, int index, LONG_PTR& value, bool set) {
    HWND hwnd = window.hwnd();
    Lock lock(TreeMutex());
    WindowState* s = State(hwnd);
    if (!s) return false;
    LONG_PTR previous;
    switch (index) {
        case GWL_STYLE:
            previous = static_cast<LONG_PTR>(s->style);
            if (set) s->style = static_cast<DWORD>(value);
            break;
        case GWL_EXSTYLE:
            previous = static_cast<LONG_PTR>(s->exStyle);
            if (set) s->exStyle = static_cast<DWORD>(value);
            break;
        case GWLP_ID:
            previous = s->id;
            if (set) s->id = value;
            break;
        case GWLP_HWNDPARENT:
            previous = s->isChild() ? s->parent : s->owner;
            if (set && !s->isChild()) s->owner = static_cast<HWND>(value);
            break;
        case GWLP_HINSTANCE:
            previous = s->instance;
            if (set) s->instance = static_cast<HINSTANCE>(value);
            break;
        default: {
            auto& bytes = extraBytes()[hwnd];
            if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > bytes.size()) return false;
            std::memcpy(&previous, bytes.data() + index, sizeof previous);
            if (set) std::memcpy(bytes.data() + index, &value, sizeof value);
        }
    }
    value = previous;
    return true;
}

}  // namespace px::win

using namespace px::win;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

void sendPosChanged(HWND hwnd, const WINDOWPOS& wp) {
    WINDOWPOS copy = wp;
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&copy));
}

}  // namespace

BOOL SetWindowPos(HWND hWnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    WINDOWPOS wp;
    RECT oldRect;
    bool wasShown;
    HWND root;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hWnd);
        if (!s) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        oldRect = s->rect;
        wp.hwnd = hWnd;
        wp.hwndInsertAfter = after;
        wp.x = (flags & SWP_NOMOVE) ? s->rect.left : x;
        wp.y = (flags & SWP_NOMOVE) ? s->rect.top : y;
        wp.cx = (flags & SWP_NOSIZE) ? s->width() : std::max(cx, 0);
        wp.cy = (flags & SWP_NOSIZE) ? s->height() : std::max(cy, 0);
        wp.flags = flags;
        wasShown = IsShown(hWnd);
        root = RootOf(hWnd);
    }
    Region before = Coverage(hWnd);
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessage(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    // What the handler asked for holds: flags it added (SWP_FRAMECHANGED, SWP_NOMOVE...) too.
    if (wp.flags & SWP_NOMOVE) {
        wp.x = oldRect.left;
        wp.y = oldRect.top;
    }
    if (wp.flags & SWP_NOSIZE) {
        wp.cx = oldRect.right - oldRect.left;
        wp.cy = oldRect.bottom - oldRect.top;
    }
    wp.cx = std::max(wp.cx, 0);
    wp.cy = std::max(wp.cy, 0);
    RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left) ||
                 (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);
    if (!moved) wp.flags |= SWP_NOMOVE;
    if (!sized) wp.flags |= SWP_NOSIZE;
    bool topLevel = false, visible = false;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hWnd);
        if (!s) return FALSE;
        topLevel = !s->isChild();
        s->rect = newRect;
        if (!(wp.flags & SWP_NOZORDER)) {
            auto& list = s->isChild() ? State(s->parent)->children : TopLevelWindows();
            if (topLevel && wp.hwndInsertAfter == HWND_TOPMOST) s->exStyle |= WS_EX_TOPMOST;
            if (topLevel && wp.hwndInsertAfter == HWND_NOTOPMOST) s->exStyle &= ~WS_EX_TOPMOST;
            list.erase(std::remove(list.begin(), list.end(), hWnd), list.end());
            HWND a = wp.hwndInsertAfter;
            auto pos = std::find(list.begin(), list.end(), a);
            if (a == HWND_BOTTOM)
                list.push_back(hWnd);
            else if (a != HWND_TOP && a != HWND_TOPMOST && a != HWND_NOTOPMOST && pos != list.end())
                list.insert(pos + 1, hWnd);
            else if (topLevel)
                insertTopLevel(hWnd, true);
            else
                list.insert(list.begin(), hWnd);
        }
        if (wp.flags & SWP_SHOWWINDOW) s->style |= WS_VISIBLE;
        if (wp.flags & SWP_HIDEWINDOW) s->style &= ~WS_VISIBLE;
        visible = (s->style & WS_VISIBLE) != 0;
    }
    if (sized || (wp.flags & SWP_FRAMECHANGED)) recalcClient(hWnd, oldRect, wp);
    bool shown = IsShown(hWnd);
    if (topLevel) {
        if (sized) {
            Lock lock(TreeMutex());
            if (WindowState* s = State(hWnd)) ResizeBackbuffer(*s);
        }
        Backend().windowChanged(hWnd, newRect, visible && !IsIconic(hWnd));
        if (!(wp.flags & SWP_NOZORDER) || (wp.flags & SWP_SHOWWINDOW)) SyncStacking();
    }
    bool changed = moved || sized || (wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)) ||
                   !(wp.flags & SWP_NOZORDER);
    if (changed && !(wp.flags & SWP_NOREDRAW)) {
        if (!topLevel) {
            Region after = Coverage(hWnd);
            Expose(root, Region::combine(before, after, RegionOp::Or));
        } else if (shown && (sized || !wasShown || (wp.flags & SWP_FRAMECHANGED))) {
            InvalidateClient(hWnd, nullptr, true, true);
            Lock lock(TreeMutex());
            if (WindowState* s = State(hWnd)) s->ncPaintNeeded = true;
        }
    }
    if (wasShown != shown || moved || sized || (wp.flags & SWP_FRAMECHANGED)) sendPosChanged(hWnd, wp);
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    return SetWindowPos(hWnd, 0, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL ShowWindow(HWND hWnd, int cmd) {
    bool wasVisible, topLevel;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hWnd);
        if (!s) return FALSE;
        wasVisible = (s->style & WS_VISIBLE) != 0;
        topLevel = !s->isChild();
    }
    UINT noActivate = SWP_NOACTIVATE | SWP_NOZORDER;
    switch (cmd) {
        case SW_HIDE:
            if (!wasVisible) return FALSE;
            SendMessage(hWnd, WM_SHOWWINDOW, FALSE, 0);
            SetWindowPos(hWnd, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | noActivate);
            if (topLevel && GetActiveWindow() == hWnd) {
                // Activation goes back to the owner (the window a modal dialog was over).
                HWND owner = GetWindow(hWnd, GW_OWNER);
                bool takes = owner && IsWindowVisible(owner) && IsWindowEnabled(owner);
                SetActiveWindow(takes ? owner : 0);
            }
            return TRUE;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE: {
            {
                Lock lock(TreeMutex());
                if (WindowState* s = State(hWnd)) s->style = (s->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            }
            if (!wasVisible) SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
            SetWindowPos(hWnd, 0, 0, 0, 0, 0,
                         SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | noActivate | SWP_FRAMECHANGED);
            SendMessage(hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
            return wasVisible ? TRUE : FALSE;
        }
        case SW_SHOWMAXIMIZED: {
            RECT work{};
            MONITORINFO mi;
            if (GetMonitorInfo(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &mi)) work = mi.rcWork;
            {
                Lock lock(TreeMutex());
                if (WindowState* s = State(hWnd)) s->style = (s->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            }
            if (!wasVisible) SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
            if (topLevel)
                SetWindowPos(hWnd, HWND_TOP, work.left, work.top, work.right - work.left,
                             work.bottom - work.top, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
            else
                SetWindowPos(hWnd, 0, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | noActivate);
            if (topLevel) SetActiveWindow(hWnd);
            RECT c;
            GetClientRect(hWnd, &c);
            SendMessage(hWnd, WM_SIZE, SIZE_MAXIMIZED,
                        MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
            return wasVisible ? TRUE : FALSE;
        }
        default: {
            bool restore = false;
            {
                Lock lock(TreeMutex());
                if (WindowState* s = State(hWnd)) {
                    restore = (s->style & (WS_MINIMIZE | WS_MAXIMIZE)) &&
                              (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL);
                    if (restore) s->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
                }
            }
            if (!wasVisible) SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
            bool activate = topLevel && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE;
            if (!wasVisible || restore)
                SetWindowPos(hWnd, activate ? HWND_TOP : 0, 0, 0, 0, 0,
                             SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | (activate ? 0 : noActivate) |
                                 (restore ? SWP_FRAMECHANGED : 0));
            if (activate) SetActiveWindow(hWnd);
            return wasVisible ? TRUE : FALSE;
        }
    }
}

// ---- deferred positions ---------------------------------------------------------------------

namespace {

struct DeferredMove {
    HWND hwnd;
    HWND after;
    int x, y, cx, cy;
    UINT flags;
};

HandleTable<std::vector<DeferredMove>>& deferTable() {
    static HandleTable<std::vector<DeferredMove>> table(0x00400000);
    return table;
}

}  // namespace

HDWP BeginDeferWindowPos(int nNumWindows) {
    if (nNumWindows < 0) return 0;
    auto list = std::make_shared<std::vector<DeferredMove>>();
    list->reserve(static_cast<size_t>(nNumWindows));
    return deferTable().add(std::move(list));
}

HDWP DeferWindowPos(HDWP info, HWND hWnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    auto list = deferTable().get(info);
    if (!list || !IsWindow(hWnd)) {
        // As documented, a failure ends the batch: nothing of it is applied.
        deferTable().remove(info);
        return 0;
    }
    list->push_back(DeferredMove{hWnd, after, x, y, cx, cy, flags});
    return info;
}

BOOL EndDeferWindowPos(HDWP info) {
    auto list = deferTable().remove(info);
    if (!list) return FALSE;
    for (const DeferredMove& m : *list)
        if (IsWindow(m.hwnd)) SetWindowPos(m.hwnd, m.after, m.x, m.y, m.cx, m.cy, m.flags);
    return TRUE;
}

// ---- geometry -------------------------------------------------------------------------------

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    if (!lpRect || !State(hWnd)) return FALSE;
    *lpRect = ScreenRect(hWnd);
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    Lock lock(TreeMutex());
    WindowState* s = State(hWnd);
    if (!s || !lpRect) return FALSE;
    *lpRect = RECT{0, 0, s->clientRect.right - s->clientRect.left, s->clientRect.bottom - s->clientRect.top};
    return TRUE;
}

namespace {

// Screen position of a window's client origin.
bool clientOrigin(HWND hwnd, POINT& p) {
    Lock lock(TreeMutex());
    WindowState* s = State(hwnd);
    if (!s) return false;
    RECT r = ScreenRect(hwnd);
    p = POINT{r.left + s->clientRect.left, r.top + s->clientRect.top};
    return true;
}

}  // namespace

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    POINT o;
    if (!lpPoint || !clientOrigin(hWnd, o)) return FALSE;
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    POINT o;
    if (!lpPoint || !clientOrigin(hWnd, o)) return FALSE;
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if ((from && !clientOrigin(from, a)) || (to && !clientOrigin(to, b))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; pts && i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    SetLastError(0);
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL AdjustWindowRectEx(LPRECT r, DWORD style, BOOL bMenu, DWORD exStyle) {
    if (!r) return FALSE;
    if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION;
    RECT in = NonClientInsets(style, exStyle);
    if (bMenu) in.top += GetSystemMetrics(SM_CYMENU);
    r->left -= in.left;
    r->top -= in.top;
    r->right += in.right;
    r->bottom += in.bottom;
    return TRUE;
}

// ---- relations ------------------------------------------------------------------------------

HWND GetParent(HWND hWnd) {
    Lock lock(TreeMutex());
    WindowState* s = State(hWnd);
    if (!s) return 0;
    if (s->isChild()) return s->parent;
    return (s->style & WS_POPUP) ? s->owner : 0;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Lock lock(TreeMutex());
    WindowState* s = State(hwnd);
    if (!s) return 0;
    switch (flags) {
        case GA_PARENT: return s->isChild() ? s->parent : 0;
        case GA_ROOT: return RootOf(hwnd);
        case GA_ROOTOWNER: {
            HWND h = RootOf(hwnd);
            while (WindowState* r = State(h)) {
                if (!r->owner) break;
                h = r->owner;
            }
            return h;
        }
        default: return 0;
    }
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
    HWND oldParent, root;
    Region before = Coverage(hWndChild);
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hWndChild);
        WindowState* np = State(hWndNewParent);
        if (!s || (hWndNewParent && !np) || hWndChild == hWndNewParent || IsChild(hWndChild, hWndNewParent)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        root = RootOf(hWndChild);
        oldParent = s->isChild() ? s->parent : 0;
        unlink(*s);
        if (hWndNewParent) {
            if (!s->isChild()) {
                Backend().windowDestroyed(hWndChild);
                s->backbuffer.reset();
                s->style |= WS_CHILD;
                s->style &= ~WS_POPUP;
            }
            s->parent = hWndNewParent;
            np->children.insert(np->children.begin(), hWndChild);
        } else {
            RECT screen = ScreenRect(hWndChild);
            s->style &= ~WS_CHILD;
            s->style |= WS_POPUP;
            s->parent = 0;
            s->rect = screen;
            s->backbuffer = std::make_shared<Surface>(std::max(1, s->width()), std::max(1, s->height()));
            insertTopLevel(hWndChild, true);
            Backend().windowCreated(hWndChild, screen, (s->style & WS_VISIBLE) != 0);
        }
    }
    if (root && root != hWndChild) Expose(root, before);
    InvalidateClient(hWndChild, nullptr, true, true);
    {
        Lock lock(TreeMutex());
        if (WindowState* s = State(hWndChild)) s->ncPaintNeeded = true;
    }
    return oldParent ? oldParent : GetDesktopWindow();
}

HWND GetDesktopWindow() { return 0; }

HWND GetWindow(HWND hWnd, UINT cmd) {
    Lock lock(TreeMutex());
    WindowState* s = State(hWnd);
    if (!s) return 0;
    if (cmd == GW_CHILD) return s->children.empty() ? 0 : s->children.front();
    if (cmd == GW_OWNER) return s->isChild() ? 0 : s->owner;
    const auto& list = s->isChild() ? State(s->parent)->children : TopLevelWindows();
    auto it = std::find(list.begin(), list.end(), hWnd);
    switch (cmd) {
        case GW_HWNDFIRST: return list.empty() ? 0 : list.front();
        case GW_HWNDLAST: return list.empty() ? 0 : list.back();
        case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? 0 : *(it + 1);
        case GW_HWNDPREV: return (it == list.end() || it == list.begin()) ? 0 : *(it - 1);
        default: return 0;
    }
}

HWND GetTopWindow(HWND hWnd) {
    if (!hWnd) {
        Lock lock(TreeMutex());
        return TopLevelWindows().empty() ? 0 : TopLevelWindows().front();
    }
    return GetWindow(hWnd, GW_CHILD);
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    Lock lock(TreeMutex());
    for (WindowState* s = State(hWnd); s && s->isChild(); s = State(s->parent))
        if (s->parent == hWndParent) return TRUE;
    return FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    Lock lock(TreeMutex());
    for (WindowState* s = State(hWnd); s; s = s->isChild() ? State(s->parent) : nullptr) {
        if (!(s->style & WS_VISIBLE)) return FALSE;
        if (!s->isChild()) return TRUE;
    }
    return FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    Lock lock(TreeMutex());
    WindowState* s = State(hWnd);
    return s && !(s->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL enable) {
    bool wasDisabled;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hWnd);
        if (!s) return FALSE;
        wasDisabled = (s->style & WS_DISABLED) != 0;
        if (enable)
            s->style &= ~WS_DISABLED;
        else
            s->style |= WS_DISABLED;
    }
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    if (!enable) {
        // Whatever the window or one of its children was tracking with the mouse stops.
        HWND capture = GetCapture();
        if (capture && (capture == hWnd || IsChild(hWnd, capture))) SendMessage(capture, WM_CANCELMODE, 0, 0);
        HWND focus = GetFocus();
        if (focus && (focus == hWnd || IsChild(hWnd, focus))) SetFocus(0);
    }
    SendMessage(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
    Lock lock(TreeMutex());
    WindowState* s = State(hWnd);
    return s && (s->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd) {
    Lock lock(TreeMutex());
    WindowState* s = State(hWnd);
    return s && (s->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

HWND GetDlgItem(HWND hDlg, int id) {
    Lock lock(TreeMutex());
    WindowState* s = State(hDlg);
    if (!s) return 0;
    for (HWND c : s->children)
        if (WindowState* cs = State(c); cs && cs->id == id) return c;
    return 0;
}

int GetDlgCtrlID(HWND hWnd) {
    Lock lock(TreeMutex());
    WindowState* s = State(hWnd);
    return s && s->isChild() ? static_cast<int>(s->id) : 0;
}

namespace {

bool containsPoint(WindowState& s, POINT inParent) {
    if (!PtInRect(&s.rect, inParent)) return false;
    if (!s.windowRegion) return true;
    return s.windowRegion->contains(inParent.x - s.rect.left, inParent.y - s.rect.top);
}

// The deepest visible, enabled window under a point given in `hwnd`'s client coordinates.
HWND deepestAt(HWND hwnd, POINT p) {
    WindowState* s = State(hwnd);
    if (!s) return 0;
    for (HWND c : s->children) {
        WindowState* cs = State(c);
        if (!cs || !(cs->style & WS_VISIBLE) || (cs->style & WS_DISABLED) || !containsPoint(*cs, p)) continue;
        POINT inner{p.x - cs->rect.left - cs->clientRect.left, p.y - cs->rect.top - cs->clientRect.top};
        if (!PtInRect(&cs->clientRect, POINT{p.x - cs->rect.left, p.y - cs->rect.top})) return c;
        HWND d = deepestAt(c, inner);
        return d ? d : c;
    }
    return 0;
}

}  // namespace

HWND ChildWindowFromPoint(HWND parent, POINT p) {
    Lock lock(TreeMutex());
    WindowState* s = State(parent);
    if (!s) return 0;
    RECT client{0, 0, s->clientRect.right - s->clientRect.left, s->clientRect.bottom - s->clientRect.top};
    if (!PtInRect(&client, p)) return 0;
    for (HWND c : s->children)
        if (WindowState* cs = State(c); cs && containsPoint(*cs, p)) return c;
    return parent;
}

HWND WindowFromPoint(POINT p) {
    Lock lock(TreeMutex());
    for (HWND top : TopLevelWindows()) {
        WindowState* s = State(top);
        if (!s || !(s->style & WS_VISIBLE) || (s->style & WS_MINIMIZE) || !containsPoint(*s, p)) continue;
        POINT inClient{p.x - s->rect.left - s->clientRect.left, p.y - s->rect.top - s->clientRect.top};
        if (!PtInRect(&s->clientRect, POINT{p.x - s->rect.left, p.y - s->rect.top})) return top;
        HWND d = deepestAt(top, inClient);
        return d ? d : top;
    }
    return 0;
}

// ---- longs, class, text, properties ---------------------------------------------------------

LONG GetWindowLong(HWND hWnd, int nIndex) { return static_cast<LONG>(GetWindowLongPtr(hWnd, nIndex)); }
LONG SetWindowLong(HWND hWnd, int nIndex, LONG v) {
    return static_cast<LONG>(SetWindowLongPtr(hWnd, nIndex, v));
}

ULONG_PTR GetClassLongPtr(HWND hWnd, int nIndex) {
    auto window = px::windowFromHandle(hWnd);
    if (!window) return 0;
    const WNDCLASSEX& info = window->windowClass().info;
    switch (nIndex) {
        case GCLP_HCURSOR: return info.hCursor;
        case GCLP_HBRBACKGROUND: return info.hbrBackground;
        case GCL_STYLE: return info.style;
        default: return 0;
    }
}

int GetClassName(HWND hWnd, LPWSTR out, int max) {
    auto window = px::windowFromHandle(hWnd);
    if (!window || !out || max <= 0) return 0;
    const std::wstring& name = window->windowClass().name;
    int n = std::min(static_cast<int>(name.size()), max - 1);
    std::wmemcpy(out, name.data(), static_cast<size_t>(n));
    out[n] = 0;
    return n;
}

int GetWindowText(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    lpString[0] = 0;
    return static_cast<int>(
        SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLength(HWND hWnd) { return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowText(HWND hWnd, LPCWSTR lpString) {
    if (!IsWindow(hWnd)) return FALSE;
    return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : L"")) ? TRUE
                                                                                                 : FALSE;
}

namespace {

// Atom-style names (small integers) are kept by their number.
std::wstring propKey(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
    return CString(name).MakeLower().str();
}

}  // namespace

BOOL SetProp(HWND hWnd, LPCWSTR name, HANDLE data) {
    Lock lock(TreeMutex());
    WindowState* s = State(hWnd);
    if (!s || !name) return FALSE;
    s->props[propKey(name)] = data;
    return TRUE;
}

HANDLE GetProp(HWND hWnd, LPCWSTR name) {
    Lock lock(TreeMutex());
    WindowState* s = State(hWnd);
    if (!s || !name) return 0;
    auto it = s->props.find(propKey(name));
    return it == s->props.end() ? 0 : it->second;
}

HANDLE RemoveProp(HWND hWnd, LPCWSTR name) {
    Lock lock(TreeMutex());
    WindowState* s = State(hWnd);
    if (!s || !name) return 0;
    auto it = s->props.find(propKey(name));
    if (it == s->props.end()) return 0;
    HANDLE v = it->second;
    s->props.erase(it);
    return v;
}

// ---- enumeration ----------------------------------------------------------------------------

namespace {

void collectDescendants(HWND hwnd, std::vector<HWND>& out) {
    WindowState* s = State(hwnd);
    if (!s) return;
    for (HWND c : s->children) {
        out.push_back(c);
        collectDescendants(c, out);
    }
}

// Calls the callback for each window of a snapshot that still exists; FALSE stops.
BOOL enumerate(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam)) break;
    return TRUE;
}

}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    std::vector<HWND> list;
    {
        Lock lock(TreeMutex());
        if (parent)
            collectDescendants(parent, list);
        else
            for (HWND top : TopLevelWindows()) {
                list.push_back(top);
                collectDescendants(top, list);
            }
    }
    return enumerate(list, proc, lParam);
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    std::vector<HWND> list;
    {
        Lock lock(TreeMutex());
        list = TopLevelWindows();
    }
    return enumerate(list, proc, lParam);
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
    std::vector<HWND> list;
    {
        Lock lock(TreeMutex());
        for (HWND h : TopLevelWindows())
            if (WindowState* s = State(h); s && s->threadId == threadId) list.push_back(h);
    }
    return enumerate(list, proc, lParam);
}

HWND FindWindow(LPCWSTR className, LPCWSTR title) {
    std::vector<HWND> list;
    {
        Lock lock(TreeMutex());
        list = TopLevelWindows();
    }
    for (HWND h : list) {
        auto window = px::windowFromHandle(h);
        if (!window) continue;
        if (className && !IS_INTRESOURCE(className) &&
            CString(window->windowClass().name).CompareNoCase(className) != 0)
            continue;
        if (title) {
            Lock lock(TreeMutex());
            WindowState* s = State(h);
            if (!s || s->text != title) continue;
        }
        return h;
    }
    return FindRemoteWindow(className, title);
}
