// Painting: visible regions (cached per window), update regions, WM_PAINT, window DCs clipped
// to what of a window is visible, window regions, and exposing what moves uncover.
#include <algorithm>

#include "device_context.h"
#include "gdi_object.h"
#include "window_system.h"

namespace px::win {
namespace {

bool overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT offsetRect(RECT r, POINT o) {
    OffsetRect(&r, o.x, o.y);
    return r;
}

// Where a window's client area begins in its top-level window's coordinates.
POINT clientOriginInRoot(const Node& n) {
    POINT o = n.originInRoot();
    return POINT{o.x + n.clientRect().left, o.y + n.clientRect().top};
}

// A window's rectangle cut to its window region, given where its origin is in the top-level
// window.
Region shapeAt(const Node& n, POINT origin) {
    Region r(RECT{origin.x, origin.y, origin.x + n.width(), origin.y + n.height()});
    if (n.windowRegion()) {
        Region shape = *n.windowRegion();
        shape.offset(origin.x, origin.y);
        r = Region::combine(r, shape, RegionOp::And);
    }
    return r;
}

// Cuts what `parent`'s visible children above the `stop`-th (all of them for -1) cover out of
// `r`; `parentClient` is the parent's client origin in top-level coordinates. Only children
// near `r` are looked at (Node::forChildBoxesNear), so many children that miss cost little.
void cutChildren(Region& r, Node& parent, size_t stop, POINT parentClient) {
    if (r.empty()) return;
    RECT near = r.bounds();
    OffsetRect(&near, -parentClient.x, -parentClient.y);  // in the parent's client coordinates
    parent.forChildBoxesNear(near, stop, [&](const Node::ChildBox& b) {
        if (r.empty()) return;
        r = Region::combine(
            r, shapeAt(*b.node, POINT{parentClient.x + b.rect.left, parentClient.y + b.rect.top}),
            RegionOp::Diff);
    });
}

Region computeVisible(Node& n, bool client, bool clipChildren) {
    if (!n.shown()) return {};
    const POINT origin = n.originInRoot();
    Region r = shapeAt(n, origin);
    if (client) r = Region::combine(r, Region(offsetRect(n.clientRect(), origin)), RegionOp::And);
    for (Node* w = &n; w->isChild() && w->parent() && !w->parent()->isDesktop(); w = w->parent()) {
        Node* p = w->parent();
        const POINT parentClient = clientOriginInRoot(*p);
        r = Region::combine(r, Region(offsetRect(p->clientRect(), p->originInRoot())), RegionOp::And);
        if (p->windowRegion()) r = Region::combine(r, shapeAt(*p, p->originInRoot()), RegionOp::And);
        // Siblings earlier in the list are above it.
        if (w->style() & WS_CLIPSIBLINGS) {
            p->childBoxes();
            cutChildren(r, *p, w->boxIndex(), parentClient);
        }
        if (r.empty()) return r;
    }
    if (clipChildren) cutChildren(r, n, static_cast<size_t>(-1), clientOriginInRoot(n));
    if (const SurfacePtr& backbuffer = n.root().backbuffer())
        r = Region::combine(r, Region(RECT{0, 0, backbuffer->width(), backbuffer->height()}), RegionOp::And);
    return r;
}

// Marks the part of `area` each window of a subtree shows as needing paint; a window whose
// visible part misses the area is passed by with everything under it.
void exposeSubtree(const Locked& lock, Node& n, POINT origin, const Region& area, const RECT& areaBounds,
                   std::vector<DWORD>& wake) {
    // `origin`: the window's origin in top-level coordinates. Its visible part lies inside its
    // rectangle, so a window whose rectangle misses the area is passed over before its region
    // is looked at.
    const RECT rect{origin.x, origin.y, origin.x + n.width(), origin.y + n.height()};
    if (!n.visible() || !overlaps(rect, areaBounds)) return;
    const RegionPtr whole = VisibleRegion(lock, n, false, false);
    if (whole->empty() || !overlaps(whole->bounds(), areaBounds)) return;
    const Region touched = Region::combine(*whole, area, RegionOp::And);
    if (touched.empty()) return;
    // A parent that clips its children owes nothing where they are: they paint themselves.
    const bool clipChildren = (n.style() & WS_CLIPCHILDREN) != 0;
    Region inClient = Region::combine(*VisibleRegion(lock, n, true, clipChildren), area, RegionOp::And);
    const Region client =
        clipChildren ? Region::combine(*VisibleRegion(lock, n, true, false), area, RegionOp::And) : inClient;
    if (!Region::combine(touched, client, RegionOp::Diff).empty()) n.setNcPaintNeeded(true);
    if (!inClient.empty()) {
        const POINT c = clientOriginInRoot(n);
        inClient.offset(-c.x, -c.y);
        n.setUpdate(Region::combine(n.update(), inClient, RegionOp::Or));
        n.setEraseNeeded(true);
    }
    wake.push_back(n.threadId());
    const POINT inner{origin.x + n.clientRect().left, origin.y + n.clientRect().top};
    for (Node* c = n.firstChild(); c; c = c->below())
        exposeSubtree(lock, *c, POINT{inner.x + c->rect().left, inner.y + c->rect().top}, area, areaBounds,
                      wake);
}

// The first window of `thread` in a subtree waiting for WM_PAINT; clears the subtree's mark
// when no window of any thread waits there.
Node* findPaint(Node& n, DWORD thread, bool& othersWait) {
    if (n.paintPending()) {
        if (n.threadId() == thread) return &n;
        othersWait = true;
    }
    // Children above the scan's start are known to owe nothing; the start moves down to the
    // first child still marked, so painting N siblings one after the other costs N, not N^2.
    bool waiting = false;
    Node* stillMarked = nullptr;
    for (Node* c = n.paintScanStart(); c; c = c->below()) {
        if (!c->paintBelow()) continue;
        Node* found = findPaint(*c, thread, waiting);
        if (!stillMarked && c->paintBelow()) stillMarked = c;
        if (found) {
            n.setPaintScanStart(stillMarked);
            return found;
        }
    }
    n.setPaintScanStart(stillMarked);
    if (!waiting && !n.paintPending()) n.clearPaintBelow();
    othersWait = othersWait || waiting;
    return nullptr;
}

HDC makeWindowDC(HWND hwnd, bool client, bool clipChildren, const Region* extraDevice) {
    SurfacePtr backbuffer;
    POINT o;
    Region visible;
    {
        Locked lock;
        Node* n = lock.find(hwnd);
        if (!n || !n->root().backbuffer()) return 0;
        backbuffer = n->root().backbuffer();
        o = client ? clientOriginInRoot(*n) : n->originInRoot();
        visible = *VisibleRegion(lock, *n, client, clipChildren);
    }
    visible.offset(-o.x, -o.y);
    if (extraDevice) visible = Region::combine(visible, *extraDevice, RegionOp::And);
    auto dc = std::make_shared<DeviceContext>(DeviceContext::Kind::Window, backbuffer, o, std::move(visible));
    dc->hwnd = hwnd;
    SelectDefaultObjects(*dc);
    return AddDeviceContext(std::move(dc));
}

SurfacePtr screenSurface() {
    static SurfacePtr surface = [] {
        RECT b{0, 0, 1, 1};
        for (const MonitorDesc& m : Backend().monitors())
            if (m.primary) b = m.bounds;
        return std::make_shared<Surface>(b.right - b.left, b.bottom - b.top);
    }();
    return surface;
}

bool paintPending(HWND hwnd) {
    Locked lock;
    Node* n = lock.find(hwnd);
    return n && n->paintPending();
}

void paintNow(HWND hwnd, bool children) {
    if (paintPending(hwnd)) SendMessage(hwnd, WM_PAINT, 0, 0);
    if (!children) return;
    std::vector<HWND> kids;
    {
        Locked lock;
        Node* n = lock.find(hwnd);
        for (Node* c = n ? n->firstChild() : nullptr; c; c = c->below()) kids.push_back(c->hwnd());
    }
    for (HWND c : kids) paintNow(c, true);
}

// Whether invalidating a window also invalidates its children (without WS_CLIPCHILDREN its
// painting covers them); false for unknown windows.
bool invalidatesChildren(HWND hwnd, bool& children) {
    Locked lock;
    Node* n = lock.find(hwnd);
    if (!n) return false;
    children = !(n->style() & WS_CLIPCHILDREN);
    return true;
}

BOOL validate(HWND hWnd, const Region* area) {
    Locked lock;
    Node* n = lock.find(hWnd);
    if (!n) return FALSE;
    n->setUpdate(area ? Region::combine(n->update(), *area, RegionOp::Diff) : Region());
    if (n->update().empty()) n->setEraseNeeded(false);
    return TRUE;
}

int regionKind(const Region& r) { return r.empty() ? NULLREGION : r.isRect() ? SIMPLEREGION : COMPLEXREGION; }

}  // namespace

RegionPtr VisibleRegion(const Locked&, Node& n, bool client, bool clipChildren) {
    if (RegionPtr cached = n.cachedRegion(client, clipChildren)) return cached;
    auto region = std::make_shared<const Region>(computeVisible(n, client, clipChildren));
    n.cacheRegion(client, clipChildren, region);
    return region;
}

Region Coverage(const Locked&, Node& n) {
    if (!n.isChild() || !n.shown()) return {};
    return shapeAt(n, n.originInRoot());
}

void Expose(const Locked& lock, Node& root, const Region& area, std::vector<DWORD>& wake) {
    if (area.empty()) return;
    exposeSubtree(lock, root, root.originInRoot(), area, area.bounds(), wake);
}

void InvalidateClient(const Locked& lock, Node& n, const Region* clientArea, bool erase, bool children,
                      std::vector<DWORD>& wake) {
    const Region bounds(RECT{0, 0, n.clientWidth(), n.clientHeight()});
    const Region area = clientArea ? Region::combine(*clientArea, bounds, RegionOp::And) : bounds;
    if (area.empty()) return;
    n.setUpdate(Region::combine(n.update(), area, RegionOp::Or));
    n.setEraseNeeded(n.eraseNeeded() || erase);
    wake.push_back(n.threadId());
    if (!children) return;
    const RECT areaBounds = area.bounds();
    for (Node* c = n.firstChild(); c; c = c->below()) {
        if (!c->visible() || !overlaps(c->rect(), areaBounds)) continue;
        // The child's frame lies under the parent's area too.
        if (area.intersects(c->rect())) c->setNcPaintNeeded(true);
        Region inChild = area;
        inChild.offset(-c->rect().left - c->clientRect().left, -c->rect().top - c->clientRect().top);
        InvalidateClient(lock, *c, &inChild, erase, true, wake);
    }
}

void InvalidateClient(HWND hwnd, const Region* clientArea, bool erase, bool children) {
    std::vector<DWORD> wake;
    {
        Locked lock;
        if (Node* n = lock.find(hwnd)) InvalidateClient(lock, *n, clientArea, erase, children, wake);
    }
    WakeThreads(wake);
}

Node* NextWindowToPaint(const Locked& lock, DWORD threadId, HWND filter) {
    if (filter) {
        Node* f = lock.find(filter);
        return f && f->paintPending() && f->threadId() == threadId ? f : nullptr;
    }
    for (Node* top = lock.desktop().firstChild(); top; top = top->below()) {
        if (!top->paintBelow()) continue;
        bool othersWait = false;
        if (Node* found = findPaint(*top, threadId, othersWait)) return found;
    }
    return nullptr;
}

void ResizeBackbuffer(Node& top) {
    auto next = std::make_shared<Surface>(std::max(1, top.width()), std::max(1, top.height()));
    if (const SurfacePtr& old = top.backbuffer()) {
        std::lock_guard lock(old->mutex());
        old->beginRaw();
        next->beginRaw();
        const int w = std::min(next->width(), old->width());
        const int h = std::min(next->height(), old->height());
        for (int y = 0; y < h; ++y) std::copy_n(old->row(y), w, next->row(y));
        next->endRaw();
    }
    top.setBackbuffer(std::move(next));
}

}  // namespace px::win

using namespace px::win;

HDC GetDC(HWND hWnd) {
    if (!hWnd) {
        auto dc = std::make_shared<DeviceContext>(DeviceContext::Kind::Screen, screenSurface(), POINT{},
                                                  std::nullopt);
        SelectDefaultObjects(*dc);
        return AddDeviceContext(std::move(dc));
    }
    bool clip;
    {
        Locked lock;
        Node* n = lock.find(hWnd);
        if (!n) return 0;
        clip = (n->style() & WS_CLIPCHILDREN) != 0;
    }
    return makeWindowDC(hWnd, true, clip, nullptr);
}

HDC GetWindowDC(HWND hWnd) {
    if (!hWnd) return GetDC(0);
    return makeWindowDC(hWnd, false, false, nullptr);
}

HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags) {
    if (!hWnd) return GetDC(0);
    const bool window = (flags & DCX_WINDOW) != 0;
    bool clip;
    POINT origin;
    {
        Locked lock;
        Node* n = lock.find(hWnd);
        if (!n) return 0;
        // A DC for drawing across the children (a sizing tracker) ignores WS_CLIPCHILDREN.
        clip =
            (flags & DCX_CLIPCHILDREN) || ((n->style() & WS_CLIPCHILDREN) && !(flags & DCX_LOCKWINDOWUPDATE));
        const RECT screen = n->screenRect();
        origin = POINT{screen.left, screen.top};
        if (!window) {
            origin.x += n->clientRect().left;
            origin.y += n->clientRect().top;
        }
    }
    std::optional<Region> extra;
    if (hrgnClip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        // The region is given in screen coordinates.
        Region r = CopyRegion(hrgnClip);
        r.offset(-origin.x, -origin.y);
        if (flags & DCX_EXCLUDERGN)
            r = Region::combine(Region(RECT{-32768, -32768, 32767, 32767}), r, RegionOp::Diff);
        extra = std::move(r);
    }
    return makeWindowDC(hWnd, !window, clip, extra ? &*extra : nullptr);
}

int ReleaseDC(HWND, HDC hDC) {
    auto dc = GetDC_(hDC);
    if (!dc || dc->kind() == DeviceContext::Kind::Memory) return 0;
    const HWND owner = dc->hwnd;
    DeviceContexts().Remove(hDC);
    if (owner) Present(GetAncestor(owner, GA_ROOT));
    return 1;
}

HWND WindowFromDC(HDC hDC) {
    auto dc = GetDC_(hDC);
    return dc ? dc->hwnd : 0;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT ps) {
    if (!ps) return 0;
    bool nc;
    {
        Locked lock;
        Node* n = lock.find(hWnd);
        if (!n) return 0;
        nc = n->ncPaintNeeded();
        n->setNcPaintNeeded(false);
    }
    if (nc) SendMessage(hWnd, WM_NCPAINT, 1, 0);
    Region update;
    bool erase, clip;
    {
        Locked lock;
        Node* n = lock.find(hWnd);
        if (!n) return 0;
        update = n->update();
        n->setUpdate(Region());
        erase = n->eraseNeeded();
        n->setEraseNeeded(false);
        clip = (n->style() & WS_CLIPCHILDREN) != 0;
    }
    *ps = PAINTSTRUCT{};
    ps->rcPaint = update.bounds();
    ps->hdc = makeWindowDC(hWnd, true, clip, &update);
    ps->fErase = TRUE;
    if (erase && ps->hdc) ps->fErase = SendMessage(hWnd, WM_ERASEBKGND, ps->hdc, 0) ? FALSE : TRUE;
    return ps->hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    ReleaseDC(hWnd, ps->hdc);
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* r, BOOL bErase) {
    if (!hWnd) {
        std::vector<HWND> tops;
        {
            Locked lock;
            for (Node* n = lock.desktop().firstChild(); n; n = n->below()) tops.push_back(n->hwnd());
        }
        for (HWND h : tops)
            RedrawWindow(h, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return TRUE;
    }
    bool children;
    if (!invalidatesChildren(hWnd, children)) return FALSE;
    std::optional<Region> area;
    if (r) area = Region(*r);
    InvalidateClient(hWnd, area ? &*area : nullptr, bErase, children);
    return TRUE;
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    if (!hRgn) return InvalidateRect(hWnd, nullptr, bErase);
    bool children;
    if (!invalidatesChildren(hWnd, children)) return FALSE;
    const Region area = CopyRegion(hRgn);
    InvalidateClient(hWnd, &area, bErase, children);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* r) {
    if (!r) return validate(hWnd, nullptr);
    const Region area(*r);
    return validate(hWnd, &area);
}

BOOL ValidateRgn(HWND hWnd, HRGN hRgn) {
    if (!hRgn) return validate(hWnd, nullptr);
    const Region area = CopyRegion(hRgn);
    return validate(hWnd, &area);
}

BOOL GetUpdateRect(HWND hWnd, LPRECT r, BOOL) {
    Locked lock;
    Node* n = lock.find(hWnd);
    if (!n) return FALSE;
    if (r) *r = n->update().bounds();
    return n->update().empty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL) {
    auto rgn = GetRegion(hRgn);
    Region update;
    {
        Locked lock;
        Node* n = lock.find(hWnd);
        if (!n || !rgn) return ERROR;
        update = n->update();
    }
    std::lock_guard rl(rgn->mutex);
    rgn->region = update;
    return regionKind(update);
}

BOOL UpdateWindow(HWND hWnd) {
    if (!IsWindow(hWnd)) return FALSE;
    paintNow(hWnd, false);
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* rect, HRGN rgn, UINT flags) {
    if (!hWnd) {
        std::vector<HWND> tops;
        {
            Locked lock;
            for (Node* n = lock.desktop().firstChild(); n; n = n->below()) tops.push_back(n->hwnd());
        }
        for (HWND h : tops) RedrawWindow(h, rect, rgn, flags | RDW_ALLCHILDREN);
        return TRUE;
    }
    std::optional<Region> area;
    if (rgn)
        area = CopyRegion(rgn);
    else if (rect)
        area = Region(*rect);
    bool children;
    std::vector<DWORD> wake;
    {
        Locked lock;
        Node* n = lock.find(hWnd);
        if (!n) return FALSE;
        if (flags & RDW_FRAME) n->setNcPaintNeeded(true);
        if (flags & RDW_NOFRAME) n->setNcPaintNeeded(false);
        children =
            (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(n->style() & WS_CLIPCHILDREN));
        if (flags & RDW_INVALIDATE) {
            InvalidateClient(lock, *n, area ? &*area : nullptr, (flags & RDW_ERASE) != 0, children, wake);
            if (flags & RDW_FRAME) wake.push_back(n->threadId());
        }
    }
    WakeThreads(wake);
    if (flags & RDW_VALIDATE) {
        validate(hWnd, area ? &*area : nullptr);
        if (flags & RDW_NOERASE) {
            Locked lock;
            if (Node* n = lock.find(hWnd)) n->setEraseNeeded(false);
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) paintNow(hWnd, children);
    return TRUE;
}

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
    std::optional<Region> shape;
    if (hRgn) {
        if (!GetRegion(hRgn)) return 0;
        shape = CopyRegion(hRgn);
        DeleteObject(hRgn);  // the window owns the region now
    }
    bool topLevel;
    std::vector<DWORD> wake;
    {
        Locked lock;
        Node* n = lock.find(hWnd);
        if (!n) return 0;
        topLevel = n->isTopLevel();
        const Region before = Coverage(lock, *n);
        n->setWindowRegion(shape);
        if (bRedraw && topLevel) {
            InvalidateClient(lock, *n, nullptr, true, true, wake);
            n->setNcPaintNeeded(true);
        } else if (bRedraw) {
            Expose(lock, n->root(), Region::combine(before, Coverage(lock, *n), RegionOp::Or), wake);
        }
    }
    if (topLevel) Backend().windowShape(hWnd, shape ? *shape : Region());
    WakeThreads(wake);
    return 1;
}

int GetWindowRgn(HWND hWnd, HRGN hRgn) {
    auto rgn = GetRegion(hRgn);
    std::optional<Region> shape;
    {
        Locked lock;
        Node* n = lock.find(hWnd);
        if (!n || !rgn || !n->windowRegion()) return ERROR;
        shape = n->windowRegion();
    }
    std::lock_guard rl(rgn->mutex);
    rgn->region = *shape;
    return regionKind(rgn->region);
}

BOOL LockWindowUpdate(HWND) { return TRUE; }
