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
RECT DefaultRect(int x, int y, int cx, int cy) {
    // Fallback work area, used when the backend reports no primary monitor.
    RECT work{0, 0, 1024, 768};
    for (const MonitorDesc& m : Backend().Monitors())
        if (m.primary) work = m.workArea;
    // The horizontal value alone decides: when x is CW_USEDEFAULT, y is replaced too, whatever it
    // holds. Position and size are defaulted independently, so a window may keep its own position
    // and get only a default size.
    if (x == CW_USEDEFAULT) {
        x = work.left + 40;
        y = work.top + 40;
    }
    if (cx == CW_USEDEFAULT) {
        // Three quarters of the work area: with the fallback area the size is 768 by 576, so a
        // fully defaulted window gets the rectangle (40, 40, 808, 616).
        cx = (work.right - work.left) * 3 / 4;
        cy = (work.bottom - work.top) * 3 / 4;
    }
    return RECT{x, y, x + cx, y + cy};
}

// Classes of the layer itself (dialogs, menus, controls' pop-ups): their untitled windows are
// never looked for by name from another process.
bool IsLayerClass(const std::wstring& name) {
    static const wchar_t* const kClasses[] = {
        L"ComboLBox", L"tooltips_class32", L"SysListView32", L"SysTreeView32", L"SysHeader32",
        L"Button",    L"Static",           L"Edit",          L"ComboBox"};
    // System classes named after an atom number, such as #32770 for dialogs.
    if (!name.empty() && name[0] == L'#') return true;
    // Class names compare without regard to case, as they do in FindWindow.
    return std::any_of(std::begin(kClasses), std::end(kClasses),
                       [&](const wchar_t* c) { return CString(name).CompareNoCase(c) == 0; });
}

// The window at a point given in `parent`'s client coordinates among its shown, enabled
// children (the deepest one), or null.
Node* DeepestAt(Node& parent, POINT p);

// `inParent` uses the same coordinates as the window's rectangle: the parent's client area for a
// child, the screen for a top-level window. PtInRect leaves out the right and bottom edges. A
// window region is relative to the window's own corner, hence the shift before asking it.
bool ContainsPoint(const Node& n, POINT inParent) {
    if (!PtInRect(&n.Rect(), inParent)) return false;
    if (!n.WindowRegion()) return true;
    return n.WindowRegion()->Contains(inParent.x - n.Rect().left, inParent.y - n.Rect().top);
}

// Walks the children front to back and commits to the first one that holds the point; windows
// behind it are not tried even if nothing deeper is hit. Hidden or disabled children are skipped
// with their whole subtree, so the point falls to a sibling behind them or to the parent. The
// caller holds the window lock.
Node* DeepestAt(Node& parent, POINT p) {
    for (Node* c = parent.FirstChild(); c; c = c->Below()) {
        if (!c->Visible() || (c->Style() & WS_DISABLED) || !ContainsPoint(*c, p)) continue;
        const POINT inWindow{p.x - c->Rect().left, p.y - c->Rect().top};
        // A point on the child's frame or scroll bars belongs to the child itself, because its
        // children lie in its client area.
        if (!PtInRect(&c->ClientRect(), inWindow)) return c;
        // Two shifts per level: for a child at (10, 10) whose client area starts at (2, 2), the
        // point (30, 25) becomes (20, 15) in the window and (18, 13) in its client area.
        const POINT inClient{inWindow.x - c->ClientRect().left, inWindow.y - c->ClientRect().top};
        Node* d = DeepestAt(*c, inClient);
        return d ? d : c;
    }
    return nullptr;
}

// Adds each window before its own children, front to back, and leaves out `n` itself.
// DestroyWindowTree depends on this order for its message sequence. The walk follows live links,
// so the lock must be held.
void CollectDescendants(Node& n, std::vector<HWND>& out) {
    for (Node* c = n.FirstChild(); c; c = c->Below()) {
        out.push_back(c->Hwnd());
        CollectDescendants(*c, out);
    }
}

// Calls the callback for each window of a snapshot that still exists; FALSE stops.
BOOL Enumerate(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM lParam) {
    // Runs without the lock, since the callback may create, destroy or message windows. That is
    // why the callers pass a list of handles instead of walking the tree, and why each handle is
    // checked again right before its call.
    if (!proc) return FALSE;
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam)) break;
    return TRUE;
}

// Atom-style names (small integers) are kept by their number.
std::wstring PropKey(LPCWSTR name) {
    // The number 5 becomes "#5", the same key that the string "#5" gives. A null name would count
    // as the number 0, so the property functions reject null before they come here.
    if (IS_INTRESOURCE(name)) return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
    // Lower case makes property names match without regard to case.
    return CString(name).MakeLower().Str();
}

}  // namespace

bool Owns(const Node& owner, const Node& window) {
    int depth = 0;
    // Starts at the window's owner, so a window does not count as owning itself unless its owner
    // chain leads back to it.
    for (const Node* o = window.Owner(); o && depth < kMaxOwnerDepth; o = o->Owner(), ++depth)
        if (o == &owner) return true;
    return false;
}

Node* EnabledOwnedPopup(const Locked& lock, Node& top) {
    // Top-level windows are linked front to back, so the first match is the topmost one.
    for (Node* n = lock.Desktop().FirstChild(); n; n = n->Below())
        if (n != &top && n->Visible() && !(n->Style() & WS_DISABLED) && Owns(top, *n)) return n;
    return nullptr;
}

// Decides under the lock what should be published, remembers it in the node, and calls
// PublishWindow only after the lock is released. Call it after a change of title, owner or
// top-level state. Before SetCreated has run nothing counts as findable.
void UpdatePublication(HWND hwnd) {
    const auto window = px::WindowFromHandle(hwnd);
    if (!window) return;
    const std::wstring& className = window->Class().name;
    // Null means not findable, which withdraws the window. An empty string is different: it
    // publishes a window of a program's own class that has no title.
    std::optional<std::wstring> as;
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n) return;
        // Findable: an unowned top-level window with a title, or of a program's own class.
        if (n->IsTopLevel() && !n->Owner() && n->Created() &&
            (!n->Text().empty() || !IsLayerClass(className)))
            as = n->Text();
        // Nothing changed since the last call, so the registry is left alone.
        if (as == n->Published()) return;
        n->Published() = as;
    }
    PublishWindow(hwnd, className, std::move(as));
}

// Builds the node completely while no other thread can reach it, then links it into the tree under
// the lock and hands it to the window. The backend hears of a top-level window only after that,
// without the lock. It fails only for a child whose parent does not exist; the node is then still
// unlinked and is freed on return.
bool CreateWindowState(px::Window& window, CREATESTRUCT& cs) {
    const WNDCLASSEX& info = window.Class().info;
    const bool child = (static_cast<DWORD>(cs.style) & WS_CHILD) != 0;
    const bool messageOnly = !child && cs.hwndParent == HWND_MESSAGE;
    const bool topLevel = !child && !messageOnly;
    // Negative sizes count as zero, so the rectangle is not inverted.
    RECT rect{cs.x, cs.y, cs.x + std::max(cs.cx, 0), cs.y + std::max(cs.cy, 0)};
    if (topLevel && (cs.x == CW_USEDEFAULT || cs.cx == CW_USEDEFAULT))
        rect = DefaultRect(cs.x, cs.y, cs.cx, cs.cy);
    auto node = std::make_unique<Node>(window.Hwnd(), window.ThreadId());
    node->SetClass(info);
    node->SetInstance(cs.hInstance);
    DWORD style = static_cast<DWORD>(cs.style);
    if (topLevel && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped windows
    // Message-only windows are not shown, so the visible bit must not survive from the caller's
    // style.
    if (messageOnly) style &= ~WS_VISIBLE;
    node->SetStyle(style);
    node->SetExStyle(cs.dwExStyle);
    // The size set here is the limit WindowLong checks offsets against; the bytes start as zero.
    if (info.cbWndExtra > 0) node->ExtraBytes().assign(static_cast<size_t>(info.cbWndExtra), 0);
    node->SetRect(rect);
    node->SetNormalRect(rect);
    // Until WM_NCCALCSIZE is answered, the default frame.
    const RECT insets = NonClientInsets(style, cs.dwExStyle);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The client area may shrink to nothing but not below: with a width of 5 and insets of 8 on
    // both sides, left is 8 and right becomes max(8, -3) = 8.
    node->SetClientRect(RECT{insets.left, insets.top, std::max<int>(insets.left, w - insets.right),
                             std::max<int>(insets.top, h - insets.bottom)});
    // Children draw into their top-level window's surface, so only top-level windows get one. It
    // is at least 1 by 1 even for a window of zero size.
    if (topLevel) node->SetBackbuffer(std::make_shared<Surface>(std::max(1, w), std::max(1, h)));
    HWND owner = 0;
    // For a child this field carries the control's id and not a menu, so it is only tested as a
    // menu handle for the other kinds.
    const HMENU menuBar = !child && cs.hMenu && IsMenu(cs.hMenu) ? cs.hMenu : HMENU{};
    {
        Locked lock;
        if (child) {
            Node* parent = lock.Find(cs.hwndParent);
            if (!parent) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            node->SetId(static_cast<LONG_PTR>(cs.hMenu));
            parent->AppendChild(*node);  // new children go to the bottom of the z-order
        } else if (messageOnly) {
            node->SetMessageOnly();
        } else {
            node->SetMenu(menuBar);
            if (Node* parent = lock.Find(cs.hwndParent)) {
                // Only top-level windows act as owners: a child given as the parent stands for the
                // top-level window it lies in. An unknown handle simply leaves the new window
                // unowned.
                Node& ownerNode = parent->Root();
                node->SetOwner(&ownerNode);
                owner = ownerNode.Hwnd();
                // Owned windows of a topmost window are topmost too, so they stay above it.
                if (ownerNode.ExStyle() & WS_EX_TOPMOST) node->SetExStyle(node->ExStyle() | WS_EX_TOPMOST);
            }
            // Comes after the owner and the topmost bit are settled, because the band the window
            // is placed in depends on them.
            InsertTopLevel(lock, *node);
        }
        node->Enter(lock);
        // Moving the pointer does not move the node, so the tree links made above stay valid. From
        // here on the window owns it.
        window.SetExtension(std::move(node));
    }
    if (topLevel) {
        Backend().WindowCreated(window.Hwnd(), rect, false);  // shown once creation is complete
        if (owner) Backend().WindowOwner(window.Hwnd(), owner);
    }
    return true;
}

// Second half of creation: marks the window as created, sends the first WM_SIZE and WM_MOVE, shows
// it if its style asked for that, and publishes it. Call it without the lock, since it sends
// messages. Message-only windows are just marked.
void FinishCreation(px::Window& window) {
    const HWND hwnd = window.Hwnd();
    RECT rect, client;
    bool visible, child;
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n) return;
        // Must precede UpdatePublication below, which ignores windows that are not yet created.
        n->SetCreated();
        if (n->MessageOnly()) return;
        rect = n->Rect();
        client = n->ClientRect();
        visible = n->Visible();
        child = n->IsChild();
        if (visible) n->SetStyle(n->Style() & ~WS_VISIBLE);  // ShowWindow below makes it visible
    }
    // The rectangles were copied under the lock, so both messages report the geometry as it was
    // before any handler ran.
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(client.right - client.left),
                           static_cast<WORD>(client.bottom - client.top)));
    // WM_MOVE carries the corner of the client area, not of the window. Each coordinate is cut to
    // 16 bits, so -5 travels as 0xFFFB and the receiver must read it back as signed.
    SendMessage(
        hwnd, WM_MOVE, 0,
        MAKELPARAM(static_cast<WORD>(rect.left + client.left), static_cast<WORD>(rect.top + client.top)));
    // A child is shown without being activated.
    if (visible) ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
    if (!child) UpdatePublication(hwnd);
}

// Takes a window down in stages: the windows it owns, hiding, input and drag state, WM_DESTROY
// downwards, WM_NCDESTROY upwards, and last the backend and the registry. Messages go out between
// the stages, so handlers can change the tree; each stage therefore works on handles and looks
// them up again. Call it without the lock.
void DestroyWindowTree(px::Window& window) {
    const HWND hwnd = window.Hwnd();
    // Windows owned by this one go first.
    std::vector<HWND> owned;
    {
        // Collected first and destroyed afterwards, because destroying a window changes the list
        // walked here and needs the lock free.
        Locked lock;
        Node* n = lock.Find(hwnd);
        for (Node* o = lock.Desktop().FirstChild(); n && o; o = o->Below())
            if (o->Owner() == n) owned.push_back(o->Hwnd());
    }
    for (HWND h : owned) DestroyWindow(h);

    // The subtree, parents before children.
    std::vector<HWND> subtree{hwnd};
    bool shown = false, topLevel = false;
    {
        // The subtree is read only now, since destroying the owned windows may have run code that
        // changed it.
        Locked lock;
        if (Node* n = lock.Find(hwnd)) {
            CollectDescendants(*n, subtree);
            shown = n->Shown();
            topLevel = n->IsTopLevel();
        }
    }
    // What the window covered shows its parent again; activation goes back to its owner.
    if (shown) ShowWindow(hwnd, SW_HIDE);
    bool hadCapture = false;
    {
        Locked lock;
        // The call stands left of the || on purpose: the other way round, the windows after the
        // one with the capture would be skipped and their focus and tracking state kept.
        for (HWND h : subtree) hadCapture = ForgetInputWindow(lock, h) || hadCapture;
    }
    // Done without the lock, because giving up the capture sends a message.
    if (hadCapture) ReleaseCapture();
    ForgetMenuBar(hwnd);
    for (HWND h : subtree) ForgetDragTarget(h);

    // WM_DESTROY parents first, WM_NCDESTROY children first. A window is marked as being
    // destroyed when its own WM_DESTROY comes: one destroyed before that (a bar freeing its
    // entries in its WM_DESTROY) goes at once, WM_NCDESTROY included, and is passed over here.
    std::vector<HWND> destroyed;
    for (HWND h : subtree) {
        auto w = px::WindowFromHandle(h);
        // The window being destroyed is exempt from the BeginDestroy test; for its descendants a
        // false result means their destruction has already begun elsewhere.
        if (!w || (h != hwnd && !w->BeginDestroy())) continue;
        // Only windows that get WM_DESTROY from this loop go on to the second pass.
        destroyed.push_back(h);
        SendMessage(h, WM_DESTROY, 0, 0);
    }
    // The reverse of the first pass: for a window P with children A and B, where A holds A1,
    // WM_DESTROY goes to P, A, A1, B and WM_NCDESTROY to B, A1, A, P.
    for (auto it = destroyed.rbegin(); it != destroyed.rend(); ++it) {
        const HWND h = *it;
        auto w = px::WindowFromHandle(h);
        if (!w) continue;
        SendMessage(h, WM_NCDESTROY, 0, 0);
        {
            // The node leaves the tree only after WM_NCDESTROY, so the handler can still query its
            // window.
            Locked lock;
            if (Node* n = lock.Find(h)) n->Leave(lock);
        }
        px::ReleaseWindow(*w);
    }
    // `topLevel` was noted earlier because the node is gone by now.
    if (topLevel) {
        Backend().WindowDestroyed(hwnd);
        PublishWindow(hwnd, {}, std::nullopt);
    }
}

// Reads, and with `set` also replaces, one window long. `value` brings the new value in and takes
// the previous one out, for a plain read as well. On false it is left untouched.
bool WindowLong(px::Window& window, int index, LONG_PTR& value, bool set) {
    const HWND hwnd = window.Hwnd();
    bool ownerChanged = false;
    LONG_PTR previous;
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n) return false;
        switch (index) {
            case GWL_STYLE:
                previous = static_cast<LONG_PTR>(n->Style());
                if (set) n->SetStyle(static_cast<DWORD>(value));
                break;
            case GWL_EXSTYLE:
                previous = static_cast<LONG_PTR>(n->ExStyle());
                if (set) n->SetExStyle(static_cast<DWORD>(value));
                break;
            case GWLP_ID:
                previous = n->Id();
                if (set) n->SetId(value);
                break;
            case GWLP_HWNDPARENT:
                // One index, two meanings: the parent of a child, the owner of any other window.
                previous = n->IsChild() ? n->ParentHwnd() : (n->Owner() ? n->Owner()->Hwnd() : 0);
                // For a child the set is ignored and the call still succeeds; SetParent is what
                // moves children.
                if (set && !n->IsChild()) {
                    Node* owner = lock.Find(static_cast<HWND>(value));
                    // Null, an unknown handle or the window itself clears the owner. A child given
                    // as owner stands for its top-level window.
                    n->SetOwner(owner && owner != n ? &owner->Root() : nullptr);
                    ownerChanged = true;
                }
                break;
            case GWLP_HINSTANCE:
                previous = n->Instance();
                if (set) n->SetInstance(static_cast<HINSTANCE>(value));
                break;
            default: {
                auto& bytes = n->ExtraBytes();
                // The whole value must fit: with an 8-byte LONG_PTR and 16 extra bytes, offset 8
                // is accepted (8 + 8 = 16) and 9 is refused. Negative indexes without a case above
                // end here too.
                if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > bytes.size()) return false;
                // Copied bytewise, since the offset need not be aligned.
                std::memcpy(&previous, bytes.data() + index, sizeof previous);
                if (set) std::memcpy(bytes.data() + index, &value, sizeof value);
            }
        }
    }
    if (ownerChanged) {
        // Reads the owner back instead of passing `value`, so the backend gets the top-level
        // window that was really stored. The call takes the lock itself and must stay outside the
        // block above.
        Backend().WindowOwner(hwnd, static_cast<HWND>(GetWindowLongPtr(hwnd, GWLP_HWNDPARENT)));
        // Only unowned windows are findable by name, so a change of owner can publish or withdraw
        // this one.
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
    Node* n = lock.Find(hWnd);
    if (!n || !lpRect) return FALSE;
    *lpRect = n->ScreenRect();
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    Locked lock;
    Node* n = lock.Find(hWnd);
    if (!n || !lpRect) return FALSE;
    *lpRect = RECT{0, 0, n->ClientWidth(), n->ClientHeight()};
    return TRUE;
}

namespace {

// Screen position of a window's client origin.
bool ClientOrigin(HWND hwnd, POINT& p) {
    // The client rectangle is relative to the window's corner: a window at (100, 50) with its
    // client area at (8, 31) gives (108, 81). For an unknown window `p` is left as it was.
    Locked lock;
    Node* n = lock.Find(hwnd);
    if (!n) return false;
    const RECT r = n->ScreenRect();
    p = POINT{r.left + n->ClientRect().left, r.top + n->ClientRect().top};
    return true;
}

}  // namespace

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    POINT o;
    if (!lpPoint || !ClientOrigin(hWnd, o)) return FALSE;
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    POINT o;
    if (!lpPoint || !ClientOrigin(hWnd, o)) return FALSE;
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

// A null window stands for the screen, whose origin is (0, 0). The points move by the difference
// of the two client origins: from (108, 81) to (20, 30) adds (88, 51). The result packs that
// offset in two 16-bit halves, even when `pts` is null.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if ((from && !ClientOrigin(from, a)) || (to && !ClientOrigin(to, b))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; pts && i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    // Zero is also a valid result, when both origins coincide; the cleared error code lets the
    // caller tell that from a failure.
    SetLastError(0);
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL AdjustWindowRectEx(LPRECT r, DWORD style, BOOL bMenu, DWORD exStyle) {
    if (!r) return FALSE;
    // Mirrors CreateWindowState, which gives overlapped windows a caption even when their style
    // lacks it. Without this the computed frame would be too small for them.
    if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION;
    // With insets of 8, 31, 8 and 8 a client area of (0, 0, 200, 100) grows to (-8, -31, 208,
    // 108).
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
    Node* n = lock.Find(hWnd);
    if (!n) return 0;
    if (n->IsChild()) return n->ParentHwnd();
    // An owner is reported only for pop-ups; for an owned overlapped window the result is 0, while
    // GetWindow with GW_OWNER still names its owner.
    return (n->Style() & WS_POPUP) && n->Owner() ? n->Owner()->Hwnd() : 0;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Locked lock;
    Node* n = lock.Find(hwnd);
    if (!n) return 0;
    switch (flags) {
        case GA_PARENT: return n->IsChild() ? n->ParentHwnd() : 0;
        case GA_ROOT: return n->Root().Hwnd();
        case GA_ROOTOWNER: {
            Node* r = &n->Root();
            // Same bound as kMaxOwnerDepth: if the owners form a cycle, the walk ends at whichever
            // window it has reached.
            for (int depth = 0; r->Owner() && depth < 64; ++depth) r = r->Owner();
            return r->Hwnd();
        }
        default: return 0;
    }
}

// Moves a window under a new parent, or makes it a top-level pop-up when the new parent is null.
// The tree changes under one lock; the backend, the registry and the waiting threads are told
// after it is released.
HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
    HWND oldParent;
    bool becameTopLevel = false, leftTopLevel = false;
    RECT screen{};
    bool visible = false;
    std::vector<DWORD> wake;
    {
        Locked lock;
        Node* n = lock.Find(hWndChild);
        Node* parent = lock.Find(hWndNewParent);
        // Refuses message-only windows, an unknown parent, and the window itself or one of its
        // descendants as parent, which would close the tree into a loop.
        if (!n || n->MessageOnly() || (hWndNewParent && !parent) || n == parent ||
            (parent && n->IsAncestorOf(*parent))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        oldParent = n->IsChild() ? n->ParentHwnd() : 0;
        Node& oldRoot = n->Root();
        // Must be taken before the window is relinked, while its place in the old top-level window
        // is still known. That area is then repainted by what lies beneath.
        const Region before = Coverage(lock, *n);
        if (n->IsChild() && n->Shown()) Expose(lock, oldRoot, before, wake);
        if (parent) {
            leftTopLevel = n->IsTopLevel();
            if (leftTopLevel) {
                // As a child it draws into its new top-level window's backbuffer and has a parent
                // in place of an owner.
                n->SetBackbuffer(nullptr);
                n->SetOwner(nullptr);
            }
            n->SetStyle((n->Style() | WS_CHILD) & ~WS_POPUP);
            parent->InsertChild(*n, nullptr);
        } else {
            // Read before Unlink, because a child's position depends on its ancestors; it becomes
            // the rectangle of the new top-level window, so the window stays where it was on the
            // screen.
            screen = n->ScreenRect();
            n->Unlink();
            n->SetStyle((n->Style() & ~WS_CHILD) | WS_POPUP);
            n->SetRect(screen);
            n->SetBackbuffer(std::make_shared<Surface>(std::max(1, n->Width()), std::max(1, n->Height())));
            InsertTopLevel(lock, *n);
            becameTopLevel = true;
            visible = n->Visible();
        }
        // Nothing drawn so far is valid in the new place, so the client area, the children and the
        // frame are all repainted.
        InvalidateClient(lock, *n, nullptr, true, true, wake);
        n->SetNcPaintNeeded(true);
    }
    if (leftTopLevel) Backend().WindowDestroyed(hWndChild);
    if (becameTopLevel) {
        Backend().WindowCreated(hWndChild, screen, visible);
        SyncStacking();
    }
    if (leftTopLevel || becameTopLevel) UpdatePublication(hWndChild);
    WakeThreads(wake);
    return oldParent ? oldParent : GetDesktopWindow();
}

// The desktop goes by the handle 0, which GetTopWindow and SetParent also take for it and
// MapWindowPoints takes for the screen.
HWND GetDesktopWindow() { return 0; }

HWND GetWindow(HWND hWnd, UINT cmd) {
    Locked lock;
    Node* n = lock.Find(hWnd);
    if (!n) return 0;
    auto id = [](const Node* m) { return m ? m->Hwnd() : 0; };
    // Siblings are linked front to back, so the first child is the topmost one; GW_HWNDNEXT goes
    // down the z-order and GW_HWNDPREV goes up.
    if (cmd == GW_CHILD) return id(n->FirstChild());
    if (cmd == GW_OWNER) return !n->IsChild() && n->Owner() ? n->Owner()->Hwnd() : 0;
    if (!n->Parent()) return 0;  // message-only windows have no siblings
    switch (cmd) {
        case GW_HWNDFIRST: return id(n->Parent()->FirstChild());
        case GW_HWNDLAST: return id(n->Parent()->LastChild());
        case GW_HWNDNEXT: return id(n->Below());
        case GW_HWNDPREV: return id(n->Above());
        default: return 0;
    }
}

HWND GetTopWindow(HWND hWnd) {
    if (hWnd) return GetWindow(hWnd, GW_CHILD);
    Locked lock;
    Node* top = lock.Desktop().FirstChild();
    return top ? top->Hwnd() : 0;
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    Locked lock;
    Node* parent = lock.Find(hWndParent);
    Node* n = lock.Find(hWnd);
    if (!parent || !n) return FALSE;
    // Climbs through parents and stops at the top-level window, so owned windows do not count as
    // children and a window is not its own child.
    for (Node* p = n; p->IsChild() && p->Parent(); p = p->Parent())
        if (p->Parent() == parent) return TRUE;
    return FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    Locked lock;
    // The window and each ancestor up to its top-level window must have the visible bit. Being
    // covered by other windows makes no difference.
    for (Node* n = lock.Find(hWnd); n && !n->IsDesktop(); n = n->Parent()) {
        if (!n->Visible()) return FALSE;
        if (!n->IsChild()) return TRUE;
    }
    return FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    Locked lock;
    Node* n = lock.Find(hWnd);
    // Looks at the window's own bit only; a disabled parent does not show here.
    return n && !(n->Style() & WS_DISABLED) ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call, not whether the call succeeded.
BOOL EnableWindow(HWND hWnd, BOOL enable) {
    bool wasDisabled;
    {
        Locked lock;
        Node* n = lock.Find(hWnd);
        if (!n) return FALSE;
        wasDisabled = (n->Style() & WS_DISABLED) != 0;
        n->SetStyle(enable ? n->Style() & ~WS_DISABLED : n->Style() | WS_DISABLED);
    }
    // No change, so no messages: disabling a window that is already disabled gives true == true
    // and returns at once.
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    if (!enable) {
        // Whatever the window or one of its children was tracking with the mouse stops.
        const HWND capture = GetCapture();
        if (capture && (capture == hWnd || IsChild(hWnd, capture))) SendMessage(capture, WM_CANCELMODE, 0, 0);
        const HWND focus = GetFocus();
        // A disabled window must not keep receiving keys, neither directly nor through a child
        // with the focus.
        if (focus && (focus == hWnd || IsChild(hWnd, focus))) SetFocus(0);
    }
    SendMessage(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
    bool proxy;
    {
        Locked lock;
        Node* n = lock.Find(hWnd);
        if (!n) return FALSE;
        // Ordinary windows are answered from their style. A message-only window may be a proxy for
        // a window of another process, which is asked below, after the lock is released.
        if (!n->MessageOnly()) return (n->Style() & WS_MINIMIZE) ? TRUE : FALSE;
        proxy = true;
    }
    const auto remote = proxy ? RemoteIsIconic(hWnd) : std::nullopt;
    // Null means the window is no proxy after all, and it counts as not minimized.
    return remote.value_or(false) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd) {
    Locked lock;
    Node* n = lock.Find(hWnd);
    return n && (n->Style() & WS_MAXIMIZE) ? TRUE : FALSE;
}

HWND GetDlgItem(HWND hDlg, int id) {
    Locked lock;
    Node* n = lock.Find(hDlg);
    // Direct children only, front to back; of several with the same id the topmost wins.
    for (Node* c = n ? n->FirstChild() : nullptr; c; c = c->Below())
        if (c->Id() == id) return c->Hwnd();
    return 0;
}

int GetDlgCtrlID(HWND hWnd) {
    Locked lock;
    Node* n = lock.Find(hWnd);
    // The id has a meaning only for children; other windows give 0.
    return n && n->IsChild() ? static_cast<int>(n->Id()) : 0;
}

// Unlike WindowAt, this looks at direct children only and does not skip hidden or disabled ones. A
// point in the client area that hits no child gives the parent itself, one outside it gives 0.
HWND ChildWindowFromPoint(HWND parent, POINT p) {
    Locked lock;
    Node* n = lock.Find(parent);
    if (!n) return 0;
    const RECT client{0, 0, n->ClientWidth(), n->ClientHeight()};
    if (!PtInRect(&client, p)) return 0;
    for (Node* c = n->FirstChild(); c; c = c->Below())
        if (ContainsPoint(*c, p)) return c->Hwnd();
    return parent;
}

HWND WindowFromPoint(POINT p) {
    Locked lock;
    Node* n = WindowAt(lock, p);
    return n ? n->Hwnd() : 0;
}

namespace px::win {

// Top-level rectangles are in screen coordinates, so the point is tested as it is. The first
// window that holds it decides, and those behind are not tried. Disabled top-level windows are
// returned, unlike disabled children, so that a click on one can be passed to the pop-up
// EnabledOwnedPopup finds.
Node* WindowAt(const Locked& lock, POINT p) {
    for (Node* top = lock.Desktop().FirstChild(); top; top = top->Below()) {
        // Input-transparent overlays (WS_EX_TRANSPARENT) let the mouse through.
        if (!top->Visible() || (top->Style() & WS_MINIMIZE) || (top->ExStyle() & WS_EX_TRANSPARENT) ||
            !ContainsPoint(*top, p))
            continue;
        const POINT inWindow{p.x - top->Rect().left, p.y - top->Rect().top};
        if (!PtInRect(&top->ClientRect(), inWindow)) return top;
        const POINT inClient{inWindow.x - top->ClientRect().left, inWindow.y - top->ClientRect().top};
        Node* d = DeepestAt(*top, inClient);
        return d ? d : top;
    }
    return nullptr;
}

}  // namespace px::win

// ---- longs, class, text, properties ---------------------------------------------------------

LONG GetWindowLong(HWND hWnd, int nIndex) { return static_cast<LONG>(GetWindowLongPtr(hWnd, nIndex)); }
// The value passes through a 32-bit LONG both ways, so handles and pointers need SetWindowLongPtr.
LONG SetWindowLong(HWND hWnd, int nIndex, LONG v) {
    return static_cast<LONG>(SetWindowLongPtr(hWnd, nIndex, v));
}

// Answers for the three indexes listed; others give 0, which a caller cannot tell from an unset
// value.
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
    // One place is kept for the terminator: "ComboBox" into a buffer of 5 copies "Comb" and
    // returns 4.
    const int n = std::min(static_cast<int>(name.size()), max - 1);
    std::wmemcpy(out, name.data(), static_cast<size_t>(n));
    out[n] = 0;
    return n;
}

int GetWindowText(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    // Leaves a valid empty string if the window does not answer the message.
    lpString[0] = 0;
    // Asks by message, so a window that keeps its own text can answer; FindWindow reads the text
    // stored in the node instead.
    return static_cast<int>(
        SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLength(HWND hWnd) { return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowText(HWND hWnd, LPCWSTR lpString) {
    if (!IsWindow(hWnd)) return FALSE;
    // A null string sets an empty text.
    return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : L"")) ? TRUE
                                                                                                 : FALSE;
}

BOOL SetProp(HWND hWnd, LPCWSTR name, HANDLE data) {
    Locked lock;
    Node* n = lock.Find(hWnd);
    if (!n || !name) return FALSE;
    // Replaces an existing value of the same name.
    n->Props()[PropKey(name)] = data;
    return TRUE;
}

HANDLE GetProp(HWND hWnd, LPCWSTR name) {
    Locked lock;
    Node* n = lock.Find(hWnd);
    if (!n || !name) return 0;
    const auto it = n->Props().find(PropKey(name));
    // A missing property and one holding 0 look the same to the caller.
    return it == n->Props().end() ? 0 : it->second;
}

HANDLE RemoveProp(HWND hWnd, LPCWSTR name) {
    Locked lock;
    Node* n = lock.Find(hWnd);
    if (!n || !name) return 0;
    const auto it = n->Props().find(PropKey(name));
    if (it == n->Props().end()) return 0;
    // Handed back to the caller; what the handle refers to is not freed here.
    const HANDLE v = it->second;
    n->Props().erase(it);
    return v;
}

BOOL ChangeWindowMessageFilterEx(HWND hwnd, UINT message, DWORD action, PCHANGEFILTERSTRUCT info) {
    if (info) info->ExtStatus = MSGFLTINFO_NONE;
    Locked lock;
    Node* n = lock.Find(hwnd);
    // MSGFLT_DISALLOW is the highest of the three actions. When both arguments are bad, the
    // handle's error is the one reported.
    if (!n || action > MSGFLT_DISALLOW) {
        SetLastError(n ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (action == MSGFLT_RESET)
        n->ResetAcceptedMessages();
    else
        n->AcceptFromOtherProcesses(message, action == MSGFLT_ALLOW);
    return TRUE;
}

// ---- enumeration ----------------------------------------------------------------------------

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    std::vector<HWND> list;
    {
        Locked lock;
        // Without a parent the list takes in each top-level window followed by its descendants.
        if (!parent) {
            for (Node* top = lock.Desktop().FirstChild(); top; top = top->Below()) {
                list.push_back(top->Hwnd());
                CollectDescendants(*top, list);
            }
        } else if (Node* n = lock.Find(parent)) {
            CollectDescendants(*n, list);
        }
    }
    return Enumerate(list, proc, lParam);
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    std::vector<HWND> list;
    {
        Locked lock;
        for (Node* top = lock.Desktop().FirstChild(); top; top = top->Below()) list.push_back(top->Hwnd());
    }
    return Enumerate(list, proc, lParam);
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
    std::vector<HWND> list;
    {
        Locked lock;
        for (Node* top = lock.Desktop().FirstChild(); top; top = top->Below())
            if (top->ThreadId() == threadId) list.push_back(top->Hwnd());
    }
    return Enumerate(list, proc, lParam);
}

// Searches this process first, front to back, and asks the registry of other processes only when
// nothing matches. A null class name or title matches anything.
HWND FindWindow(LPCWSTR className, LPCWSTR title) {
    std::vector<std::pair<HWND, std::wstring>> tops;
    {
        Locked lock;
        // Titles are copied under the lock, and the classes are looked up after it is released.
        for (Node* top = lock.Desktop().FirstChild(); top; top = top->Below())
            tops.emplace_back(top->Hwnd(), top->Text());
    }
    for (const auto& [h, text] : tops) {
        auto window = px::WindowFromHandle(h);
        // The window may have been destroyed since the list was made.
        if (!window) continue;
        if (className && !IS_INTRESOURCE(className) &&
            CString(window->Class().name).CompareNoCase(className) != 0)
            continue;
        if (title && text != title) continue;
        return h;
    }
    return FindRemoteWindow(className, title);
}
