// The window tree: creation and destruction, parents and owners, relations, geometry queries,
// hit testing, window longs, text and properties, enumeration and FindWindow.
#include <algorithm>
#include <cstring>
#include <cwctype>

#include "cstring.h"
#include "window_system.h"

namespace px::win {
namespace {

// Owner chains are short; a longer walk means a cycle made through GWLP_HWNDPARENT.
constexpr int kMaxOwnerDepth = 64;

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

// Classes of the layer itself (dialogs, menus, controls' pop-ups): their untitled windows are
// never looked for by name from another process.
bool isLayerClass(const std::wstring& name) {
    static const wchar_t* const kClasses[] = {
        L"ComboLBox", L"tooltips_class32", L"SysListView32", L"SysTreeView32", L"SysHeader32",
        L"Button",    L"Static",           L"Edit",          L"ComboBox"};
    if (!name.empty() && name[0] == L'#') return true;
    return std::any_of(std::begin(kClasses), std::end(kClasses),
                       [&](const wchar_t* c) { return CString(name).CompareNoCase(c) == 0; });
}

// The window at a point given in `parent`'s client coordinates among its shown, enabled
// children (the deepest one), or null.
Node* deepestAt(Node& parent, POINT p);

bool containsPoint(const Node& n, POINT inParent) {
    if (!PtInRect(&n.rect(), inParent)) return false;
    if (!n.windowRegion()) return true;
    return n.windowRegion()->contains(inParent.x - n.rect().left, inParent.y - n.rect().top);
}

Node* deepestAt(Node& parent, POINT p) {
    for (Node* c = parent.firstChild(); c; c = c->below()) {
        if (!c->visible() || (c->style() & WS_DISABLED) || !containsPoint(*c, p)) continue;
        const POINT inWindow{p.x - c->rect().left, p.y - c->rect().top};
        if (!PtInRect(&c->clientRect(), inWindow)) return c;
        const POINT inClient{inWindow.x - c->clientRect().left, inWindow.y - c->clientRect().top};
        Node* d = deepestAt(*c, inClient);
        return d ? d : c;
    }
    return nullptr;
}

void collectDescendants(Node& n, std::vector<HWND>& out) {
    for (Node* c = n.firstChild(); c; c = c->below()) {
        out.push_back(c->hwnd());
        collectDescendants(*c, out);
    }
}

// Calls the callback for each window of a snapshot that still exists; FALSE stops.
BOOL enumerate(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam)) break;
    return TRUE;
}

// Atom-style names (small integers) are kept by their number.
std::wstring propKey(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
    return CString(name).MakeLower().Str();
}

}  // namespace

bool Owns(const Node& owner, const Node& window) {
    int depth = 0;
    for (const Node* o = window.owner(); o && depth < kMaxOwnerDepth; o = o->owner(), ++depth)
        if (o == &owner) return true;
    return false;
}

Node* EnabledOwnedPopup(const Locked& lock, Node& top) {
    for (Node* n = lock.desktop().firstChild(); n; n = n->below())
        if (n != &top && n->visible() && !(n->style() & WS_DISABLED) && Owns(top, *n)) return n;
    return nullptr;
}

void UpdatePublication(HWND hwnd) {
    const auto window = px::WindowFromHandle(hwnd);
    if (!window) return;
    const std::wstring& className = window->Class().name;
    std::optional<std::wstring> as;
    {
        Locked lock;
        Node* n = lock.find(hwnd);
        if (!n) return;
        // Findable: an unowned top-level window with a title, or of a program's own class.
        if (n->isTopLevel() && !n->owner() && n->created() &&
            (!n->text().empty() || !isLayerClass(className)))
            as = n->text();
        if (as == n->published()) return;
        n->published() = as;
    }
    PublishWindow(hwnd, className, std::move(as));
}

bool CreateWindowState(px::Window& window, CREATESTRUCT& cs) {
    const WNDCLASSEX& info = window.Class().info;
    const bool child = (static_cast<DWORD>(cs.style) & WS_CHILD) != 0;
    const bool messageOnly = !child && cs.hwndParent == HWND_MESSAGE;
    const bool topLevel = !child && !messageOnly;
    RECT rect{cs.x, cs.y, cs.x + std::max(cs.cx, 0), cs.y + std::max(cs.cy, 0)};
    if (topLevel && (cs.x == CW_USEDEFAULT || cs.cx == CW_USEDEFAULT))
        rect = defaultRect(cs.x, cs.y, cs.cx, cs.cy);
    auto node = std::make_unique<Node>(window.Hwnd(), window.ThreadId());
    node->setClass(info);
    node->setInstance(cs.hInstance);
    DWORD style = static_cast<DWORD>(cs.style);
    if (topLevel && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped windows
    if (messageOnly) style &= ~WS_VISIBLE;
    node->setStyle(style);
    node->setExStyle(cs.dwExStyle);
    if (info.cbWndExtra > 0) node->extraBytes().assign(static_cast<size_t>(info.cbWndExtra), 0);
    node->setRect(rect);
    node->setNormalRect(rect);
    // Until WM_NCCALCSIZE is answered, the default frame.
    const RECT insets = NonClientInsets(style, cs.dwExStyle);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    node->setClientRect(RECT{insets.left, insets.top, std::max<int>(insets.left, w - insets.right),
                             std::max<int>(insets.top, h - insets.bottom)});
    if (topLevel) node->setBackbuffer(std::make_shared<Surface>(std::max(1, w), std::max(1, h)));
    HWND owner = 0;
    const HMENU menuBar = !child && cs.hMenu && IsMenu(cs.hMenu) ? cs.hMenu : HMENU{};
    {
        Locked lock;
        if (child) {
            Node* parent = lock.find(cs.hwndParent);
            if (!parent) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            node->setId(static_cast<LONG_PTR>(cs.hMenu));
            parent->appendChild(*node);  // new children go to the bottom of the z-order
        } else if (messageOnly) {
            node->setMessageOnly();
        } else {
            node->setMenu(menuBar);
            if (Node* parent = lock.find(cs.hwndParent)) {
                Node& ownerNode = parent->root();
                node->setOwner(&ownerNode);
                owner = ownerNode.hwnd();
                // Owned windows of a topmost window are topmost too, so they stay above it.
                if (ownerNode.exStyle() & WS_EX_TOPMOST) node->setExStyle(node->exStyle() | WS_EX_TOPMOST);
            }
            InsertTopLevel(lock, *node);
        }
        node->enter(lock);
        window.SetExtension(std::move(node));
    }
    if (topLevel) {
        Backend().windowCreated(window.Hwnd(), rect, false);  // shown once creation is complete
        if (owner) Backend().windowOwner(window.Hwnd(), owner);
    }
    return true;
}

void FinishCreation(px::Window& window) {
    const HWND hwnd = window.Hwnd();
    RECT rect, client;
    bool visible, child;
    {
        Locked lock;
        Node* n = lock.find(hwnd);
        if (!n) return;
        n->setCreated();
        if (n->messageOnly()) return;
        rect = n->rect();
        client = n->clientRect();
        visible = n->visible();
        child = n->isChild();
        if (visible) n->setStyle(n->style() & ~WS_VISIBLE);  // ShowWindow below makes it visible
    }
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(client.right - client.left),
                           static_cast<WORD>(client.bottom - client.top)));
    SendMessage(
        hwnd, WM_MOVE, 0,
        MAKELPARAM(static_cast<WORD>(rect.left + client.left), static_cast<WORD>(rect.top + client.top)));
    if (visible) ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
    if (!child) UpdatePublication(hwnd);
}

void DestroyWindowTree(px::Window& window) {
    const HWND hwnd = window.Hwnd();
    // Windows owned by this one go first.
    std::vector<HWND> owned;
    {
        Locked lock;
        Node* n = lock.find(hwnd);
        for (Node* o = lock.desktop().firstChild(); n && o; o = o->below())
            if (o->owner() == n) owned.push_back(o->hwnd());
    }
    for (HWND h : owned) DestroyWindow(h);

    // The subtree, parents before children, marked as being destroyed.
    std::vector<HWND> subtree{hwnd};
    bool shown = false, topLevel = false;
    {
        Locked lock;
        if (Node* n = lock.find(hwnd)) {
            collectDescendants(*n, subtree);
            shown = n->shown();
            topLevel = n->isTopLevel();
        }
    }
    for (size_t i = 1; i < subtree.size(); ++i)
        if (auto w = px::WindowFromHandle(subtree[i])) w->BeginDestroy();

    // What the window covered shows its parent again; activation goes back to its owner.
    if (shown) ShowWindow(hwnd, SW_HIDE);
    bool hadCapture = false;
    {
        Locked lock;
        for (HWND h : subtree) hadCapture = ForgetInputWindow(lock, h) || hadCapture;
    }
    if (hadCapture) ReleaseCapture();
    ForgetMenuBar(hwnd);
    for (HWND h : subtree) ForgetDragTarget(h);

    // WM_DESTROY parents first, WM_NCDESTROY children first.
    for (HWND h : subtree)
        if (IsWindow(h)) SendMessage(h, WM_DESTROY, 0, 0);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        const HWND h = *it;
        auto w = px::WindowFromHandle(h);
        if (!w) continue;
        SendMessage(h, WM_NCDESTROY, 0, 0);
        {
            Locked lock;
            if (Node* n = lock.find(h)) n->leave(lock);
        }
        px::ReleaseWindow(*w);
    }
    if (topLevel) {
        Backend().windowDestroyed(hwnd);
        PublishWindow(hwnd, {}, std::nullopt);
    }
}

bool WindowLong(px::Window& window, int index, LONG_PTR& value, bool set) {
    const HWND hwnd = window.Hwnd();
    bool ownerChanged = false;
    LONG_PTR previous;
    {
        Locked lock;
        Node* n = lock.find(hwnd);
        if (!n) return false;
        switch (index) {
            case GWL_STYLE:
                previous = static_cast<LONG_PTR>(n->style());
                if (set) n->setStyle(static_cast<DWORD>(value));
                break;
            case GWL_EXSTYLE:
                previous = static_cast<LONG_PTR>(n->exStyle());
                if (set) n->setExStyle(static_cast<DWORD>(value));
                break;
            case GWLP_ID:
                previous = n->id();
                if (set) n->setId(value);
                break;
            case GWLP_HWNDPARENT:
                previous = n->isChild() ? n->parentHwnd() : (n->owner() ? n->owner()->hwnd() : 0);
                if (set && !n->isChild()) {
                    Node* owner = lock.find(static_cast<HWND>(value));
                    n->setOwner(owner && owner != n ? &owner->root() : nullptr);
                    ownerChanged = true;
                }
                break;
            case GWLP_HINSTANCE:
                previous = n->instance();
                if (set) n->setInstance(static_cast<HINSTANCE>(value));
                break;
            default: {
                auto& bytes = n->extraBytes();
                if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > bytes.size()) return false;
                std::memcpy(&previous, bytes.data() + index, sizeof previous);
                if (set) std::memcpy(bytes.data() + index, &value, sizeof value);
            }
        }
    }
    if (ownerChanged) {
        Backend().windowOwner(hwnd, static_cast<HWND>(GetWindowLongPtr(hwnd, GWLP_HWNDPARENT)));
        UpdatePublication(hwnd);
    }
    value = previous;
    return true;
}

}  // namespace px::win

using namespace px::win;

// ---- geometry -------------------------------------------------------------------------------

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    Locked lock;
    Node* n = lock.find(hWnd);
    if (!n || !lpRect) return FALSE;
    *lpRect = n->screenRect();
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    Locked lock;
    Node* n = lock.find(hWnd);
    if (!n || !lpRect) return FALSE;
    *lpRect = RECT{0, 0, n->clientWidth(), n->clientHeight()};
    return TRUE;
}

namespace {

// Screen position of a window's client origin.
bool clientOrigin(HWND hwnd, POINT& p) {
    Locked lock;
    Node* n = lock.find(hwnd);
    if (!n) return false;
    const RECT r = n->screenRect();
    p = POINT{r.left + n->clientRect().left, r.top + n->clientRect().top};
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
    const int dx = a.x - b.x, dy = a.y - b.y;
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
    Locked lock;
    Node* n = lock.find(hWnd);
    if (!n) return 0;
    if (n->isChild()) return n->parentHwnd();
    return (n->style() & WS_POPUP) && n->owner() ? n->owner()->hwnd() : 0;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Locked lock;
    Node* n = lock.find(hwnd);
    if (!n) return 0;
    switch (flags) {
        case GA_PARENT: return n->isChild() ? n->parentHwnd() : 0;
        case GA_ROOT: return n->root().hwnd();
        case GA_ROOTOWNER: {
            Node* r = &n->root();
            for (int depth = 0; r->owner() && depth < 64; ++depth) r = r->owner();
            return r->hwnd();
        }
        default: return 0;
    }
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
    HWND oldParent;
    bool becameTopLevel = false, leftTopLevel = false;
    RECT screen{};
    bool visible = false;
    std::vector<DWORD> wake;
    {
        Locked lock;
        Node* n = lock.find(hWndChild);
        Node* parent = lock.find(hWndNewParent);
        if (!n || n->messageOnly() || (hWndNewParent && !parent) || n == parent ||
            (parent && n->isAncestorOf(*parent))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        oldParent = n->isChild() ? n->parentHwnd() : 0;
        Node& oldRoot = n->root();
        const Region before = Coverage(lock, *n);
        if (n->isChild() && n->shown()) Expose(lock, oldRoot, before, wake);
        if (parent) {
            leftTopLevel = n->isTopLevel();
            if (leftTopLevel) {
                n->setBackbuffer(nullptr);
                n->setOwner(nullptr);
            }
            n->setStyle((n->style() | WS_CHILD) & ~WS_POPUP);
            parent->insertChild(*n, nullptr);
        } else {
            screen = n->screenRect();
            n->unlink();
            n->setStyle((n->style() & ~WS_CHILD) | WS_POPUP);
            n->setRect(screen);
            n->setBackbuffer(std::make_shared<Surface>(std::max(1, n->width()), std::max(1, n->height())));
            InsertTopLevel(lock, *n);
            becameTopLevel = true;
            visible = n->visible();
        }
        InvalidateClient(lock, *n, nullptr, true, true, wake);
        n->setNcPaintNeeded(true);
    }
    if (leftTopLevel) Backend().windowDestroyed(hWndChild);
    if (becameTopLevel) {
        Backend().windowCreated(hWndChild, screen, visible);
        SyncStacking();
    }
    if (leftTopLevel || becameTopLevel) UpdatePublication(hWndChild);
    WakeThreads(wake);
    return oldParent ? oldParent : GetDesktopWindow();
}

HWND GetDesktopWindow() { return 0; }

HWND GetWindow(HWND hWnd, UINT cmd) {
    Locked lock;
    Node* n = lock.find(hWnd);
    if (!n) return 0;
    auto id = [](const Node* m) { return m ? m->hwnd() : 0; };
    if (cmd == GW_CHILD) return id(n->firstChild());
    if (cmd == GW_OWNER) return !n->isChild() && n->owner() ? n->owner()->hwnd() : 0;
    if (!n->parent()) return 0;  // message-only windows have no siblings
    switch (cmd) {
        case GW_HWNDFIRST: return id(n->parent()->firstChild());
        case GW_HWNDLAST: return id(n->parent()->lastChild());
        case GW_HWNDNEXT: return id(n->below());
        case GW_HWNDPREV: return id(n->above());
        default: return 0;
    }
}

HWND GetTopWindow(HWND hWnd) {
    if (hWnd) return GetWindow(hWnd, GW_CHILD);
    Locked lock;
    Node* top = lock.desktop().firstChild();
    return top ? top->hwnd() : 0;
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    Locked lock;
    Node* parent = lock.find(hWndParent);
    Node* n = lock.find(hWnd);
    if (!parent || !n) return FALSE;
    for (Node* p = n; p->isChild() && p->parent(); p = p->parent())
        if (p->parent() == parent) return TRUE;
    return FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    Locked lock;
    for (Node* n = lock.find(hWnd); n && !n->isDesktop(); n = n->parent()) {
        if (!n->visible()) return FALSE;
        if (!n->isChild()) return TRUE;
    }
    return FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    Locked lock;
    Node* n = lock.find(hWnd);
    return n && !(n->style() & WS_DISABLED) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL enable) {
    bool wasDisabled;
    {
        Locked lock;
        Node* n = lock.find(hWnd);
        if (!n) return FALSE;
        wasDisabled = (n->style() & WS_DISABLED) != 0;
        n->setStyle(enable ? n->style() & ~WS_DISABLED : n->style() | WS_DISABLED);
    }
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    if (!enable) {
        // Whatever the window or one of its children was tracking with the mouse stops.
        const HWND capture = GetCapture();
        if (capture && (capture == hWnd || IsChild(hWnd, capture))) SendMessage(capture, WM_CANCELMODE, 0, 0);
        const HWND focus = GetFocus();
        if (focus && (focus == hWnd || IsChild(hWnd, focus))) SetFocus(0);
    }
    SendMessage(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
    bool proxy;
    {
        Locked lock;
        Node* n = lock.find(hWnd);
        if (!n) return FALSE;
        if (!n->messageOnly()) return (n->style() & WS_MINIMIZE) ? TRUE : FALSE;
        proxy = true;
    }
    const auto remote = proxy ? RemoteIsIconic(hWnd) : std::nullopt;
    return remote.value_or(false) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd) {
    Locked lock;
    Node* n = lock.find(hWnd);
    return n && (n->style() & WS_MAXIMIZE) ? TRUE : FALSE;
}

HWND GetDlgItem(HWND hDlg, int id) {
    Locked lock;
    Node* n = lock.find(hDlg);
    for (Node* c = n ? n->firstChild() : nullptr; c; c = c->below())
        if (c->id() == id) return c->hwnd();
    return 0;
}

int GetDlgCtrlID(HWND hWnd) {
    Locked lock;
    Node* n = lock.find(hWnd);
    return n && n->isChild() ? static_cast<int>(n->id()) : 0;
}

HWND ChildWindowFromPoint(HWND parent, POINT p) {
    Locked lock;
    Node* n = lock.find(parent);
    if (!n) return 0;
    const RECT client{0, 0, n->clientWidth(), n->clientHeight()};
    if (!PtInRect(&client, p)) return 0;
    for (Node* c = n->firstChild(); c; c = c->below())
        if (containsPoint(*c, p)) return c->hwnd();
    return parent;
}

HWND WindowFromPoint(POINT p) {
    Locked lock;
    Node* n = WindowAt(lock, p);
    return n ? n->hwnd() : 0;
}

namespace px::win {

Node* WindowAt(const Locked& lock, POINT p) {
    for (Node* top = lock.desktop().firstChild(); top; top = top->below()) {
        // Input-transparent overlays (WS_EX_TRANSPARENT) let the mouse through.
        if (!top->visible() || (top->style() & WS_MINIMIZE) || (top->exStyle() & WS_EX_TRANSPARENT) ||
            !containsPoint(*top, p))
            continue;
        const POINT inWindow{p.x - top->rect().left, p.y - top->rect().top};
        if (!PtInRect(&top->clientRect(), inWindow)) return top;
        const POINT inClient{inWindow.x - top->clientRect().left, inWindow.y - top->clientRect().top};
        Node* d = deepestAt(*top, inClient);
        return d ? d : top;
    }
    return nullptr;
}

}  // namespace px::win

// ---- longs, class, text, properties ---------------------------------------------------------

LONG GetWindowLong(HWND hWnd, int nIndex) { return static_cast<LONG>(GetWindowLongPtr(hWnd, nIndex)); }
LONG SetWindowLong(HWND hWnd, int nIndex, LONG v) {
    return static_cast<LONG>(SetWindowLongPtr(hWnd, nIndex, v));
}

ULONG_PTR GetClassLongPtr(HWND hWnd, int nIndex) {
    auto window = px::WindowFromHandle(hWnd);
    if (!window) return 0;
    const WNDCLASSEX& info = window->Class().info;
    switch (nIndex) {
        case GCLP_HCURSOR: return info.hCursor;
        case GCLP_HBRBACKGROUND: return info.hbrBackground;
        case GCL_STYLE: return info.style;
        default: return 0;
    }
}

int GetClassName(HWND hWnd, LPWSTR out, int max) {
    auto window = px::WindowFromHandle(hWnd);
    if (!window || !out || max <= 0) return 0;
    const std::wstring& name = window->Class().name;
    const int n = std::min(static_cast<int>(name.size()), max - 1);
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

BOOL SetProp(HWND hWnd, LPCWSTR name, HANDLE data) {
    Locked lock;
    Node* n = lock.find(hWnd);
    if (!n || !name) return FALSE;
    n->props()[propKey(name)] = data;
    return TRUE;
}

HANDLE GetProp(HWND hWnd, LPCWSTR name) {
    Locked lock;
    Node* n = lock.find(hWnd);
    if (!n || !name) return 0;
    const auto it = n->props().find(propKey(name));
    return it == n->props().end() ? 0 : it->second;
}

HANDLE RemoveProp(HWND hWnd, LPCWSTR name) {
    Locked lock;
    Node* n = lock.find(hWnd);
    if (!n || !name) return 0;
    const auto it = n->props().find(propKey(name));
    if (it == n->props().end()) return 0;
    const HANDLE v = it->second;
    n->props().erase(it);
    return v;
}

BOOL ChangeWindowMessageFilterEx(HWND hwnd, UINT message, DWORD action, PCHANGEFILTERSTRUCT info) {
    if (info) info->ExtStatus = MSGFLTINFO_NONE;
    Locked lock;
    Node* n = lock.find(hwnd);
    if (!n || action > MSGFLT_DISALLOW) {
        SetLastError(n ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (action == MSGFLT_RESET)
        n->resetAcceptedMessages();
    else
        n->acceptFromOtherProcesses(message, action == MSGFLT_ALLOW);
    return TRUE;
}

// ---- enumeration ----------------------------------------------------------------------------

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    std::vector<HWND> list;
    {
        Locked lock;
        if (!parent) {
            for (Node* top = lock.desktop().firstChild(); top; top = top->below()) {
                list.push_back(top->hwnd());
                collectDescendants(*top, list);
            }
        } else if (Node* n = lock.find(parent)) {
            collectDescendants(*n, list);
        }
    }
    return enumerate(list, proc, lParam);
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    std::vector<HWND> list;
    {
        Locked lock;
        for (Node* top = lock.desktop().firstChild(); top; top = top->below()) list.push_back(top->hwnd());
    }
    return enumerate(list, proc, lParam);
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
    std::vector<HWND> list;
    {
        Locked lock;
        for (Node* top = lock.desktop().firstChild(); top; top = top->below())
            if (top->threadId() == threadId) list.push_back(top->hwnd());
    }
    return enumerate(list, proc, lParam);
}

HWND FindWindow(LPCWSTR className, LPCWSTR title) {
    std::vector<std::pair<HWND, std::wstring>> tops;
    {
        Locked lock;
        for (Node* top = lock.desktop().firstChild(); top; top = top->below())
            tops.emplace_back(top->hwnd(), top->text());
    }
    for (const auto& [h, text] : tops) {
        auto window = px::WindowFromHandle(h);
        if (!window) continue;
        if (className && !IS_INTRESOURCE(className) &&
            CString(window->Class().name).CompareNoCase(className) != 0)
            continue;
        if (title && text != title) continue;
        return h;
    }
    return FindRemoteWindow(className, title);
}
