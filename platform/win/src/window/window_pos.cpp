// Positions, sizes, z-order and visibility: SetWindowPos and everything built on it (MoveWindow,
// ShowWindow, deferred batches, placements), and the z-order rules of top-level windows.
//
// A move runs in phases so that a batch (EndDeferWindowPos) is applied whole before anything
// is exposed: WM_WINDOWPOSCHANGING to every window, then every change applied under one lock,
// then WM_NCCALCSIZE and the backend, then one exposure per top-level window of everything the
// batch uncovered or covered, then WM_WINDOWPOSCHANGED to every window.
#include <algorithm>
#include <map>

#include "handle_table.h"
#include "window_system.h"

namespace px::win {
namespace {

// Owner chains are short; a longer walk means a cycle made through GWLP_HWNDPARENT.
constexpr int kMaxPasses = 64;

bool Topmost(const Node& n) { return (n.ExStyle() & WS_EX_TOPMOST) != 0; }

// Links a top-level window on top of its band (topmost windows in front of the others).
void PlaceOnTopOfBand(const Locked& lock, Node& top) {
    Node& desktop = lock.Desktop();
    Node* after = nullptr;  // null: on top of everything
    if (!Topmost(top))
        for (Node* n = desktop.FirstChild(); n && Topmost(*n); n = n->Below())
            if (n != &top) after = n;
    desktop.InsertChild(top, after);
}

void PlaceAtBottomOfBand(const Locked& lock, Node& top) {
    Node& desktop = lock.Desktop();
    Node* after = nullptr;
    for (Node* n = desktop.FirstChild(); n; n = n->Below())
        if (n != &top && (Topmost(*n) || !Topmost(top))) after = n;
    desktop.InsertChild(top, after);
}

// Owned windows stay above their owners: any that fell below is put right above its owner.
void KeepOwnedAbove(const Locked& lock) {
    Node& desktop = lock.Desktop();
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool moved = false;
        for (Node* n = desktop.FirstChild(); n; n = n->Below()) {
            Node* owner = n->Owner();
            if (!owner || !owner->IsTopLevel()) continue;
            bool ownerAbove = false;
            for (Node* m = n->Above(); m && !ownerAbove; m = m->Above()) ownerAbove = m == owner;
            if (!ownerAbove) continue;
            desktop.InsertChild(*n, owner->Above());
            moved = true;
            break;
        }
        if (!moved) return;
    }
}

// A top-level window goes on top of its band, the windows it owns (in their order) above it.
void Raise(const Locked& lock, Node& top) {
    std::vector<Node*> owned;
    for (Node* n = lock.Desktop().FirstChild(); n; n = n->Below())
        if (Owns(top, *n)) owned.push_back(n);
    PlaceOnTopOfBand(lock, top);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) PlaceOnTopOfBand(lock, **it);
    KeepOwnedAbove(lock);
}

// Windows a topmost owner owns are topmost with it, and stop being so with it.
void SetTopmost(const Locked& lock, Node& top, bool on) {
    for (Node* n = lock.Desktop().FirstChild(); n; n = n->Below())
        if (n == &top || Owns(top, *n))
            n->SetExStyle(on ? n->ExStyle() | WS_EX_TOPMOST : n->ExStyle() & ~WS_EX_TOPMOST);
}

std::vector<HWND> Stacking(const Locked& lock) {
    std::vector<HWND> order;
    for (Node* n = lock.Desktop().FirstChild(); n; n = n->Below()) order.push_back(n->Hwnd());
    return order;
}

// One window's part of a move.
struct Move {
    WINDOWPOS wp;
    RECT oldRect{};
    bool wasShown = false;
    bool topLevel = false;
    bool moved = false;
    bool sized = false;
    bool shown = false;
    bool visible = false;
    HWND root = 0;
    Region exposed;  // children: what they covered before and after, in top-level coordinates
    bool valid = false;

    bool Changed() const {
        return moved || sized || (wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)) ||
               !(wp.flags & SWP_NOZORDER);
    }
};

// The request as the window is asked about it (WM_WINDOWPOSCHANGING), without the lock; the
// flags keep the current position and size in what the window is shown.
Move Prepare(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    Move m;
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n) return m;
        m.wp.hwnd = hwnd;
        m.wp.hwndInsertAfter = after;
        m.wp.x = (flags & SWP_NOMOVE) ? n->Rect().left : x;
        m.wp.y = (flags & SWP_NOMOVE) ? n->Rect().top : y;
        m.wp.cx = (flags & SWP_NOSIZE) ? n->Width() : std::max(cx, 0);
        m.wp.cy = (flags & SWP_NOSIZE) ? n->Height() : std::max(cy, 0);
        m.wp.flags = flags;
    }
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&m.wp));
    m.wp.cx = std::max(m.wp.cx, 0);
    m.wp.cy = std::max(m.wp.cy, 0);
    m.valid = true;
    return m;
}

// Settles the request against the window as it is now (the handler of WM_WINDOWPOSCHANGING,
// or another thread, may have moved it since it was asked): what the flags keep (also those the
// handler added) comes from the current rectangle, and what moved is told from it, all under
// the one lock that then makes the change.
void Settle(Node& n, Move& m) {
    m.oldRect = n.Rect();
    if (m.wp.flags & SWP_NOMOVE) {
        m.wp.x = m.oldRect.left;
        m.wp.y = m.oldRect.top;
    }
    if (m.wp.flags & SWP_NOSIZE) {
        m.wp.cx = n.Width();
        m.wp.cy = n.Height();
    }
    m.moved = m.wp.x != m.oldRect.left || m.wp.y != m.oldRect.top;
    m.sized = m.wp.cx != n.Width() || m.wp.cy != n.Height();
    if (!m.moved) m.wp.flags |= SWP_NOMOVE;
    if (!m.sized) m.wp.flags |= SWP_NOSIZE;
}

void ApplyZOrder(const Locked& lock, Node& n, HWND after) {
    if (n.IsTopLevel()) {
        if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) SetTopmost(lock, n, after == HWND_TOPMOST);
        if (after == HWND_BOTTOM) {
            PlaceAtBottomOfBand(lock, n);
        } else if (Node* a = lock.Find(after); a && a->Parent() == n.Parent() && a != &n) {
            lock.Desktop().InsertChild(n, a);
        } else {
            Raise(lock, n);
            return;
        }
        KeepOwnedAbove(lock);
        return;
    }
    Node* parent = n.Parent();
    if (!parent) return;
    if (after == HWND_BOTTOM)
        parent->AppendChild(n);
    else if (Node* a = lock.Find(after); a && a->Parent() == parent && a != &n)
        parent->InsertChild(n, a);
    else
        parent->InsertChild(n, nullptr);
}

// The change itself, under the lock.
void Apply(const Locked& lock, Move& m) {
    Node* n = lock.Find(m.wp.hwnd);
    if (!n) {
        m.valid = false;
        return;
    }
    Settle(*n, m);
    m.wasShown = n->Shown();
    m.topLevel = n->IsTopLevel();
    m.root = n->Root().Hwnd();
    if (!m.topLevel) m.exposed = Coverage(lock, *n);
    n->SetRect(RECT{m.wp.x, m.wp.y, m.wp.x + m.wp.cx, m.wp.y + m.wp.cy});
    // A restored window's rectangle is its normal one.
    if (!(n->Style() & (WS_MINIMIZE | WS_MAXIMIZE))) n->SetNormalRect(n->Rect());
    if (!(m.wp.flags & SWP_NOZORDER)) ApplyZOrder(lock, *n, m.wp.hwndInsertAfter);
    if (m.wp.flags & SWP_SHOWWINDOW) n->SetStyle(n->Style() | WS_VISIBLE);
    if (m.wp.flags & SWP_HIDEWINDOW) n->SetStyle(n->Style() & ~WS_VISIBLE);
    m.visible = n->Visible();
    m.shown = n->Shown();
}

// Asks the window for its client area (WM_NCCALCSIZE with the whole NCCALCSIZE_PARAMS: the new
// and old window rectangles in parent coordinates, the old client rectangle, the move) and
// stores the answer in window coordinates.
void RecalcClient(Move& m) {
    const RECT windowRect{m.wp.x, m.wp.y, m.wp.x + m.wp.cx, m.wp.y + m.wp.cy};
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = windowRect;
    params.rgrc[1] = m.oldRect;
    {
        Locked lock;
        Node* n = lock.Find(m.wp.hwnd);
        if (!n) return;
        params.rgrc[2] = n->ClientRect();
        OffsetRect(&params.rgrc[2], m.oldRect.left, m.oldRect.top);
    }
    params.lppos = &m.wp;
    SendMessage(m.wp.hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    Locked lock;
    if (Node* n = lock.Find(m.wp.hwnd)) {
        RECT c = params.rgrc[0];
        c.right = std::max(c.left, c.right);
        c.bottom = std::max(c.top, c.bottom);
        OffsetRect(&c, -windowRect.left, -windowRect.top);
        n->SetClientRect(c);
    }
}

// The client area, the backbuffer and the backend follow the new rectangle.
void Finish(Move& m, bool& restack) {
    if (m.sized || (m.wp.flags & SWP_FRAMECHANGED)) RecalcClient(m);
    if (!m.topLevel) return;
    bool iconic = false;
    RECT rect{m.wp.x, m.wp.y, m.wp.x + m.wp.cx, m.wp.y + m.wp.cy};
    {
        Locked lock;
        Node* n = lock.Find(m.wp.hwnd);
        if (!n) return;
        if (m.sized) ResizeBackbuffer(*n);
        iconic = (n->Style() & WS_MINIMIZE) != 0;
    }
    Backend().WindowChanged(m.wp.hwnd, rect, m.visible && !iconic);
    restack = restack || !(m.wp.flags & SWP_NOZORDER) || (m.wp.flags & SWP_SHOWWINDOW);
}

// What the batch uncovered and covered is painted again: children expose their old and new
// places in their top-level window (one exposure per top-level window); a top-level window
// shown or resized paints all of itself.
void ExposeAll(std::vector<Move>& moves) {
    std::map<HWND, std::vector<RECT>> areas;
    std::vector<DWORD> wake;
    Locked lock;
    for (Move& m : moves) {
        Node* n = lock.Find(m.wp.hwnd);
        if (!n || !m.Changed() || (m.wp.flags & SWP_NOREDRAW)) continue;
        if (!m.topLevel) {
            auto& rects = areas[m.root];
            const Region after = Coverage(lock, *n);
            rects.insert(rects.end(), m.exposed.Rects().begin(), m.exposed.Rects().end());
            rects.insert(rects.end(), after.Rects().begin(), after.Rects().end());
        } else if (m.shown && (m.sized || !m.wasShown || (m.wp.flags & SWP_FRAMECHANGED))) {
            InvalidateClient(lock, *n, nullptr, true, true, wake);
            n->SetNcPaintNeeded(true);
        }
    }
    for (const auto& [root, rects] : areas)
        if (Node* r = lock.Find(root)) Expose(lock, *r, Region::FromRects(rects), wake);
    lock.Unlock();
    WakeThreads(wake);
}

bool RunMoves(std::vector<Move>& moves) {
    {
        Locked lock;
        for (Move& m : moves)
            if (m.valid) Apply(lock, m);
    }
    bool restack = false;
    for (Move& m : moves)
        if (m.valid) Finish(m, restack);
    if (restack) SyncStacking();
    ExposeAll(moves);
    for (Move& m : moves) {
        if (!m.valid) continue;
        const bool shown = m.shown;
        if (m.wasShown != shown || m.moved || m.sized || (m.wp.flags & SWP_FRAMECHANGED)) {
            WINDOWPOS copy = m.wp;
            SendMessage(m.wp.hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&copy));
        }
        if (m.wasShown && !shown) EndTrackingHidden(m.wp.hwnd);
    }
    return std::any_of(moves.begin(), moves.end(), [](const Move& m) { return m.valid; });
}

struct DeferredMove {
    HWND hwnd;
    HWND after;
    int x, y, cx, cy;
    UINT flags;
};

HandleTable<std::vector<DeferredMove>>& DeferTable() {
    static HandleTable<std::vector<DeferredMove>> table(0x00400000);
    return table;
}

// Where a maximised window goes: its monitor's work area (its parent's client area for a
// child), as WM_GETMINMAXINFO may change it.
RECT MaximizedRect(HWND hwnd, bool topLevel) {
    RECT area{};
    if (topLevel) {
        MONITORINFO mi;
        if (GetMonitorInfo(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi)) area = mi.rcWork;
    } else {
        GetClientRect(GetAncestor(hwnd, GA_PARENT), &area);
    }
    MINMAXINFO info{};
    info.ptMaxSize = POINT{area.right - area.left, area.bottom - area.top};
    info.ptMaxPosition = POINT{area.left, area.top};
    info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
    info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return RECT{info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
                info.ptMaxPosition.y + info.ptMaxSize.y};
}

// Sets the minimised / maximised bits, keeping the normal rectangle of a restored window and
// whether a minimised window comes back maximised.
struct ShowState {
    bool wasVisible = false;
    bool topLevel = false;
    bool wasMinimized = false;
    bool wasMaximized = false;
    bool restoreMaximized = false;
    RECT normal{};
};

bool ReadShowState(HWND hwnd, ShowState& state) {
    Locked lock;
    Node* n = lock.Find(hwnd);
    if (!n) return false;
    state.wasVisible = n->Visible();
    state.topLevel = n->IsTopLevel();
    state.wasMinimized = (n->Style() & WS_MINIMIZE) != 0;
    state.wasMaximized = (n->Style() & WS_MAXIMIZE) != 0;
    state.restoreMaximized = n->RestoreMaximized();
    state.normal = n->NormalRect();
    return true;
}

void SetSizeState(HWND hwnd, DWORD set, DWORD clear) {
    Locked lock;
    if (Node* n = lock.Find(hwnd)) {
        if (!(n->Style() & (WS_MINIMIZE | WS_MAXIMIZE))) n->SetNormalRect(n->Rect());
        n->SetStyle((n->Style() | set) & ~clear);
    }
}

void SendSize(HWND hwnd, WPARAM kind) {
    RECT c{};
    if (kind != SIZE_MINIMIZED) GetClientRect(hwnd, &c);
    SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
}

void SetRestoreMaximized(HWND hwnd, bool maximized) {
    Locked lock;
    if (Node* n = lock.Find(hwnd)) n->SetRestoreMaximized(maximized);
}

}  // namespace

void InsertTopLevel(const Locked& lock, Node& top) {
    PlaceOnTopOfBand(lock, top);
    KeepOwnedAbove(lock);
}

void SyncStacking() {
    std::vector<HWND> order;
    {
        Locked lock;
        order = Stacking(lock);
    }
    Backend().WindowOrder(order);
}

void RaiseTopLevel(HWND hwnd) {
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n || !n->IsTopLevel()) return;
        Raise(lock, *n);
    }
    SyncStacking();
}

}  // namespace px::win

using namespace px::win;

BOOL SetWindowPos(HWND hWnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    std::vector<Move> moves{Prepare(hWnd, after, x, y, cx, cy, flags)};
    if (!moves.front().valid || !RunMoves(moves)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    return SetWindowPos(hWnd, 0, x, y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL ShowWindow(HWND hWnd, int cmd) {
    ShowState state;
    bool proxy = false;
    {
        Locked lock;
        Node* n = lock.Find(hWnd);
        if (!n) return FALSE;
        proxy = n->MessageOnly();
    }
    if (proxy) return RemoteShowWindow(hWnd, cmd).value_or(false) ? TRUE : FALSE;
    if (!ReadShowState(hWnd, state)) return FALSE;
    const UINT quiet = SWP_NOACTIVATE | SWP_NOZORDER;
    const BOOL result = state.wasVisible ? TRUE : FALSE;
    switch (cmd) {
        case SW_HIDE: {
            if (!state.wasVisible) return FALSE;
            SendMessage(hWnd, WM_SHOWWINDOW, FALSE, 0);
            SetWindowPos(hWnd, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | quiet);
            if (state.topLevel && GetActiveWindow() == hWnd) {
                // Activation goes back to the owner (the window a modal dialog was over).
                const HWND owner = GetWindow(hWnd, GW_OWNER);
                const bool takes = owner && IsWindowVisible(owner) && IsWindowEnabled(owner);
                SetActiveWindow(takes ? owner : 0);
            }
            return TRUE;
        }
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE: {
            if (!state.wasMinimized) SetRestoreMaximized(hWnd, state.wasMaximized);
            SetSizeState(hWnd, WS_MINIMIZE, WS_MAXIMIZE);
            if (!state.wasVisible) SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
            SetWindowPos(hWnd, 0, 0, 0, 0, 0,
                         SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | quiet | SWP_FRAMECHANGED);
            SendSize(hWnd, SIZE_MINIMIZED);
            return result;
        }
        case SW_SHOWMAXIMIZED: {
            const RECT r = MaximizedRect(hWnd, state.topLevel);
            SetSizeState(hWnd, WS_MAXIMIZE, WS_MINIMIZE);
            if (!state.wasVisible) SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
            SetWindowPos(hWnd, state.topLevel ? HWND_TOP : 0, r.left, r.top, r.right - r.left,
                         r.bottom - r.top, SWP_SHOWWINDOW | SWP_FRAMECHANGED | (state.topLevel ? 0 : quiet));
            if (state.topLevel) SetActiveWindow(hWnd);
            SendSize(hWnd, SIZE_MAXIMIZED);
            return result;
        }
        default: {
            const bool restore =
                (state.wasMinimized || state.wasMaximized) && (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL);
            if (restore && state.wasMinimized && state.restoreMaximized)
                return ShowWindow(hWnd, SW_SHOWMAXIMIZED);
            if (restore) SetRestoreMaximized(hWnd, false);
            if (restore) SetSizeState(hWnd, 0, WS_MINIMIZE | WS_MAXIMIZE);
            if (!state.wasVisible) SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
            const bool activate = state.topLevel && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE;
            const RECT& r = state.normal;
            if (restore)
                SetWindowPos(hWnd, activate ? HWND_TOP : 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_SHOWWINDOW | SWP_FRAMECHANGED | (activate ? 0 : quiet));
            else if (!state.wasVisible)
                SetWindowPos(hWnd, activate ? HWND_TOP : 0, 0, 0, 0, 0,
                             SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | (activate ? 0 : quiet));
            if (restore) SendSize(hWnd, SIZE_RESTORED);
            if (activate) SetActiveWindow(hWnd);
            return result;
        }
    }
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* placement) {
    if (!placement) return FALSE;
    Locked lock;
    Node* n = lock.Find(hWnd);
    if (!n) return FALSE;
    const DWORD style = n->Style();
    placement->flags = 0;
    placement->showCmd = (style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                         : (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                 : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = (style & (WS_MINIMIZE | WS_MAXIMIZE)) ? n->NormalRect() : n->Rect();
    if ((style & WS_MINIMIZE) && n->RestoreMaximized()) placement->flags |= WPF_RESTORETOMAXIMIZED;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* placement) {
    if (!placement || !IsWindow(hWnd)) return FALSE;
    const RECT& r = placement->rcNormalPosition;
    bool restored;
    {
        Locked lock;
        Node* n = lock.Find(hWnd);
        if (!n) return FALSE;
        n->SetNormalRect(r);
        restored = !(n->Style() & (WS_MINIMIZE | WS_MAXIMIZE));
    }
    if (restored)
        SetWindowPos(hWnd, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (placement->flags & WPF_RESTORETOMAXIMIZED) SetRestoreMaximized(hWnd, true);
    ShowWindow(hWnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

HDWP BeginDeferWindowPos(int nNumWindows) {
    if (nNumWindows < 0) return 0;
    auto list = std::make_shared<std::vector<DeferredMove>>();
    list->reserve(static_cast<size_t>(nNumWindows));
    return DeferTable().Add(std::move(list));
}

HDWP DeferWindowPos(HDWP info, HWND hWnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    auto list = DeferTable().Get(info);
    if (!list || !IsWindow(hWnd)) {
        // As documented, a failure ends the batch: nothing of it is applied.
        DeferTable().Remove(info);
        return 0;
    }
    list->push_back(DeferredMove{hWnd, after, x, y, cx, cy, flags});
    return info;
}

BOOL EndDeferWindowPos(HDWP info) {
    auto list = DeferTable().Remove(info);
    if (!list) return FALSE;
    std::vector<Move> moves;
    moves.reserve(list->size());
    for (const DeferredMove& d : *list)
        moves.push_back(Prepare(d.hwnd, d.after, d.x, d.y, d.cx, d.cy, d.flags));
    RunMoves(moves);
    return TRUE;
}
