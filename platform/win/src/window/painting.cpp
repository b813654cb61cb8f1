// Painting: visible regions (cached per window), update regions, WM_PAINT, window DCs clipped
// to what of a window is visible, window regions, and exposing what moves uncover.
#include <algorithm>

#include "device_context.h"
#include "gdi_object.h"
#include "window_system.h"

namespace px::win {
namespace {

// Right and bottom are exclusive, so rectangles that only touch do not overlap: 0 to 10 and 10 to
// 20 fail on 10 < 10.
bool Overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT OffsetRect(RECT r, POINT o) {
    OffsetRect(&r, o.x, o.y);
    return r;
}

// Where a window's client area begins in its top-level window's coordinates.
POINT ClientOriginInRoot(const Node& n) {
    POINT o = n.OriginInRoot();
    return POINT{o.x + n.ClientRect().left, o.y + n.ClientRect().top};
}

// A window's rectangle cut to its window region, given where its origin is in the top-level
// window.
Region ShapeAt(const Node& n, POINT origin) {
    Region r(RECT{origin.x, origin.y, origin.x + n.Width(), origin.y + n.Height()});
    if (n.WindowRegion()) {
        // The stored region is in window coordinates and belongs to the node, so a copy is moved
        // to the origin.
        Region shape = *n.WindowRegion();
        shape.Offset(origin.x, origin.y);
        r = Region::Combine(r, shape, RegionOp::kAnd);
    }
    return r;
}

// Cuts what `parent`'s visible children above the `stop`-th (all of them for -1) cover out of
// `r`; `parentClient` is the parent's client origin in top-level coordinates. Only children
// near `r` are looked at (Node::ForChildBoxesNear), so many children that miss cost little.
void CutChildren(Region& r, Node& parent, size_t stop, POINT parentClient) {
    if (r.empty()) return;
    // Taken once, before any cutting. `r` only shrinks from here, so these bounds still cover
    // every child that could matter.
    RECT near = r.Bounds();
    OffsetRect(&near, -parentClient.x, -parentClient.y);  // in the parent's client coordinates
    parent.ForChildBoxesNear(near, stop, [&](const Node::ChildBox& b) {
        if (r.empty()) return;
        r = Region::Combine(
            r, ShapeAt(*b.node, POINT{parentClient.x + b.rect.left, parentClient.y + b.rect.top}),
            RegionOp::kDiff);
    });
}

// Starts from the window's own shape and narrows it at each level up to the top-level window, in
// that window's coordinates. Callers should go through VisibleRegion, which caches the result.
Region ComputeVisible(Node& n, bool client, bool clipChildren) {
    if (!n.Shown()) return {};
    const POINT origin = n.OriginInRoot();
    Region r = ShapeAt(n, origin);
    if (client) r = Region::Combine(r, Region(OffsetRect(n.ClientRect(), origin)), RegionOp::kAnd);
    // Each ancestor clips with its client area and its window region. Siblings are cut at every
    // level, not just the first, because a window lying over the parent hides this one as well.
    for (Node* w = &n; w->IsChild() && w->Parent() && !w->Parent()->IsDesktop(); w = w->Parent()) {
        Node* p = w->Parent();
        const POINT parentClient = ClientOriginInRoot(*p);
        r = Region::Combine(r, Region(OffsetRect(p->ClientRect(), p->OriginInRoot())), RegionOp::kAnd);
        if (p->WindowRegion()) r = Region::Combine(r, ShapeAt(*p, p->OriginInRoot()), RegionOp::kAnd);
        // Siblings earlier in the list are above it.
        if (w->Style() & WS_CLIPSIBLINGS) {
            // Called for its effect on the node, ahead of reading BoxIndex, which tells
            // CutChildren to stop at this window so that only siblings above it are cut.
            p->ChildBoxes();
            CutChildren(r, *p, w->BoxIndex(), parentClient);
        }
        if (r.empty()) return r;
    }
    if (clipChildren) CutChildren(r, n, static_cast<size_t>(-1), ClientOriginInRoot(n));
    // Window and surface sizes can differ, so the region is held to pixels the backbuffer really
    // has.
    if (const SurfacePtr& backbuffer = n.Root().Backbuffer())
        r = Region::Combine(r, Region(RECT{0, 0, backbuffer->Width(), backbuffer->Height()}), RegionOp::kAnd);
    return r;
}

// Marks the part of `area` each window of a subtree shows as needing paint; a window whose
// visible part misses the area is passed by with everything under it.
void ExposeSubtree(const Locked& lock, Node& n, POINT origin, const Region& area, const RECT& areaBounds,
                   std::vector<DWORD>& wake) {
    // `origin`: the window's origin in top-level coordinates. Its visible part lies inside its
    // rectangle, so a window whose rectangle misses the area is passed over before its region
    // is looked at.
    const RECT rect{origin.x, origin.y, origin.x + n.Width(), origin.y + n.Height()};
    if (!n.Visible() || !Overlaps(rect, areaBounds)) return;
    // The exact region costs more than the rectangle test above, so it comes second. Skipping the
    // children on a miss is sound because a child's visible region is clipped to its parent.
    const RegionPtr whole = VisibleRegion(lock, n, false, false);
    if (whole->empty() || !Overlaps(whole->Bounds(), areaBounds)) return;
    const Region touched = Region::Combine(*whole, area, RegionOp::kAnd);
    if (touched.empty()) return;
    // A parent that clips its children owes nothing where they are: they paint themselves.
    const bool clipChildren = (n.Style() & WS_CLIPCHILDREN) != 0;
    Region inClient = Region::Combine(*VisibleRegion(lock, n, true, clipChildren), area, RegionOp::kAnd);
    const Region client =
        clipChildren ? Region::Combine(*VisibleRegion(lock, n, true, false), area, RegionOp::kAnd) : inClient;
    // What was touched outside the client area is frame. The client region used here must include
    // the area under the children; with `inClient` a child of a WS_CLIPCHILDREN parent would be
    // taken for exposed frame.
    if (!Region::Combine(touched, client, RegionOp::kDiff).empty()) n.SetNcPaintNeeded(true);
    if (!inClient.empty()) {
        const POINT c = ClientOriginInRoot(n);
        // Update regions are kept in client coordinates, while `area` is in those of the top-level
        // window.
        inClient.Offset(-c.x, -c.y);
        n.SetUpdate(Region::Combine(n.Update(), inClient, RegionOp::kOr));
        n.SetEraseNeeded(true);
    }
    // The list may name a thread many times. It is acted on by the caller, after the lock is
    // released.
    wake.push_back(n.ThreadId());
    const POINT inner{origin.x + n.ClientRect().left, origin.y + n.ClientRect().top};
    for (Node* c = n.FirstChild(); c; c = c->Below())
        ExposeSubtree(lock, *c, POINT{inner.x + c->Rect().left, inner.y + c->Rect().top}, area, areaBounds,
                      wake);
}

// The first window of `thread` in a subtree waiting for WM_PAINT; clears the subtree's mark
// when no window of any thread waits there.
Node* FindPaint(Node& n, DWORD thread, bool& othersWait) {
    // The window itself is checked before its children, so a parent paints before what lies on top
    // of it. If it waits for another thread, the search still goes on below it.
    if (n.PaintPending()) {
        if (n.ThreadId() == thread) return &n;
        othersWait = true;
    }
    // Children above the scan's start are known to owe nothing; the start moves down to the
    // first child still marked, so painting N siblings one after the other costs N, not N^2.
    bool waiting = false;
    Node* stillMarked = nullptr;
    for (Node* c = n.PaintScanStart(); c; c = c->Below()) {
        if (!c->PaintBelow()) continue;
        Node* found = FindPaint(*c, thread, waiting);
        // Read after the recursive call, which may have cleared the child's mark. A child that
        // still waits, for whichever thread, becomes the next scan start.
        if (!stillMarked && c->PaintBelow()) stillMarked = c;
        if (found) {
            n.SetPaintScanStart(stillMarked);
            return found;
        }
    }
    n.SetPaintScanStart(stillMarked);
    // The mark may go only when nothing in the subtree waits for any thread. Clearing it while
    // another thread's window waits would hide that window from later searches.
    if (!waiting && !n.PaintPending()) n.ClearPaintBelow();
    othersWait = othersWait || waiting;
    return nullptr;
}

// Returns 0 for an unknown window or a top-level window without a backbuffer. `extraDevice` is in
// the DC's own coordinates, and null means no further clipping.
HDC MakeWindowDc(HWND hwnd, bool client, bool clipChildren, const Region* extraDevice) {
    SurfacePtr backbuffer;
    POINT o;
    Region visible;
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n || !n->Root().Backbuffer()) return 0;
        backbuffer = n->Root().Backbuffer();
        o = client ? ClientOriginInRoot(*n) : n->OriginInRoot();
        // Copies the region out of the shared cache, so the offset below does not disturb the
        // cached one. The surface pointer is copied as well and keeps the pixels alive for the DC
        // if the window gets a new backbuffer.
        visible = *VisibleRegion(lock, *n, client, clipChildren);
    }
    visible.Offset(-o.x, -o.y);
    // Must follow the offset: only then are both regions relative to the DC's origin.
    if (extraDevice) visible = Region::Combine(visible, *extraDevice, RegionOp::kAnd);
    auto dc =
        std::make_shared<DeviceContext>(DeviceContext::Kind::kWindow, backbuffer, o, std::move(visible));
    dc->hwnd = hwnd;
    SelectDefaultObjects(*dc);
    return AddDeviceContext(std::move(dc));
}

// Screen DCs share this one surface, made on first use at the size of the primary monitor, or 1 by
// 1 when none is marked primary.
SurfacePtr ScreenSurface() {
    static SurfacePtr surface = [] {
        RECT b{0, 0, 1, 1};
        for (const MonitorDesc& m : Backend().Monitors())
            if (m.primary) b = m.bounds;
        return std::make_shared<Surface>(b.right - b.left, b.bottom - b.top);
    }();
    return surface;
}

bool PaintPending(HWND hwnd) {
    Locked lock;
    Node* n = lock.Find(hwnd);
    return n && n->PaintPending();
}

// Sends WM_PAINT with no lock held, since the window procedure may call back into these functions.
// The children are listed after the parent has painted, and one destroyed meanwhile is simply not
// found.
void PaintNow(HWND hwnd, bool children) {
    if (PaintPending(hwnd)) SendMessage(hwnd, WM_PAINT, 0, 0);
    if (!children) return;
    std::vector<HWND> kids;
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        for (Node* c = n ? n->FirstChild() : nullptr; c; c = c->Below()) kids.push_back(c->Hwnd());
    }
    for (HWND c : kids) PaintNow(c, true);
}

// Whether invalidating a window also invalidates its children (without WS_CLIPCHILDREN its
// painting covers them); false for unknown windows.
bool InvalidatesChildren(HWND hwnd, bool& children) {
    Locked lock;
    Node* n = lock.Find(hwnd);
    if (!n) return false;
    children = !(n->Style() & WS_CLIPCHILDREN);
    return true;
}

BOOL Validate(HWND hWnd, const Region* area) {
    Locked lock;
    Node* n = lock.Find(hWnd);
    if (!n) return FALSE;
    // Without an area the whole update region is dropped. Once nothing is left to paint, the erase
    // request goes too, so it cannot carry over to a later invalidation.
    n->SetUpdate(area ? Region::Combine(n->Update(), *area, RegionOp::kDiff) : Region());
    if (n->Update().empty()) n->SetEraseNeeded(false);
    return TRUE;
}

int RegionKind(const Region& r) { return r.empty() ? NULLREGION : r.IsRect() ? SIMPLEREGION : COMPLEXREGION; }

}  // namespace

// The Locked argument is not used; it makes the caller hold the lock, which guards the node and
// its cache. Each pairing of the two flags is cached separately, and the result is shared and
// constant.
RegionPtr VisibleRegion(const Locked&, Node& n, bool client, bool clipChildren) {
    if (RegionPtr cached = n.CachedRegion(client, clipChildren)) return cached;
    auto region = std::make_shared<const Region>(ComputeVisible(n, client, clipChildren));
    n.CacheRegion(client, clipChildren, region);
    return region;
}

// The child's shape before any clipping by parents or siblings, in top-level coordinates. It is
// empty for top-level and hidden windows. Taken before and after a change, it tells Expose which
// area to look at.
Region Coverage(const Locked&, Node& n) {
    if (!n.IsChild() || !n.Shown()) return {};
    return ShapeAt(n, n.OriginInRoot());
}

// `area` is in the top-level window's coordinates. The caller passes `wake` to WakeThreads once it
// has released the lock.
void Expose(const Locked& lock, Node& root, const Region& area, std::vector<DWORD>& wake) {
    if (area.empty()) return;
    ExposeSubtree(lock, root, root.OriginInRoot(), area, area.Bounds(), wake);
}

// `clientArea` is in client coordinates, and null means the whole client area. It is cut to that
// area first, so a request that lies wholly outside changes nothing and wakes no thread.
void InvalidateClient(const Locked& lock, Node& n, const Region* clientArea, bool erase, bool children,
                      std::vector<DWORD>& wake) {
    const Region bounds(RECT{0, 0, n.ClientWidth(), n.ClientHeight()});
    const Region area = clientArea ? Region::Combine(*clientArea, bounds, RegionOp::kAnd) : bounds;
    if (area.empty()) return;
    n.SetUpdate(Region::Combine(n.Update(), area, RegionOp::kOr));
    // An erase request sticks: a later invalidation without erase does not cancel it before the
    // window paints.
    n.SetEraseNeeded(n.EraseNeeded() || erase);
    wake.push_back(n.ThreadId());
    if (!children) return;
    const RECT areaBounds = area.Bounds();
    for (Node* c = n.FirstChild(); c; c = c->Below()) {
        if (!c->Visible() || !Overlaps(c->Rect(), areaBounds)) continue;
        // The child's frame lies under the parent's area too.
        if (area.Intersects(c->Rect())) c->SetNcPaintNeeded(true);
        Region inChild = area;
        // Moves the area from this window's client coordinates to the child's. For a child at (10,
        // 20) with a frame of 2, the point (15, 30) becomes (3, 8).
        inChild.Offset(-c->Rect().left - c->ClientRect().left, -c->Rect().top - c->ClientRect().top);
        InvalidateClient(lock, *c, &inChild, erase, true, wake);
    }
}

void InvalidateClient(HWND hwnd, const Region* clientArea, bool erase, bool children) {
    std::vector<DWORD> wake;
    {
        Locked lock;
        if (Node* n = lock.Find(hwnd)) InvalidateClient(lock, *n, clientArea, erase, children, wake);
    }
    WakeThreads(wake);
}

Node* NextWindowToPaint(const Locked& lock, DWORD threadId, HWND filter) {
    // With a filter only that very window counts; its children are not searched.
    if (filter) {
        Node* f = lock.Find(filter);
        return f && f->PaintPending() && f->ThreadId() == threadId ? f : nullptr;
    }
    for (Node* top = lock.Desktop().FirstChild(); top; top = top->Below()) {
        if (!top->PaintBelow()) continue;
        bool othersWait = false;
        if (Node* found = FindPaint(*top, threadId, othersWait)) return found;
    }
    return nullptr;
}

// The part both sizes share is carried over from the top left, so the old picture stands until the
// window repaints. Growing from 300 by 200 to 400 by 150 keeps 300 pixels of each of 150 rows.
// Sizes are at least 1 by 1.
void ResizeBackbuffer(Node& top) {
    auto next = std::make_shared<Surface>(std::max(1, top.Width()), std::max(1, top.Height()));
    if (const SurfacePtr& old = top.Backbuffer()) {
        // Only the old surface needs its lock, as DCs may still draw to it; nobody else has the
        // new one yet. The lock ends with this block, before SetBackbuffer can drop the last
        // reference to the old surface.
        std::lock_guard lock(old->Mutex());
        old->BeginRaw();
        next->BeginRaw();
        const int w = std::min(next->Width(), old->Width());
        const int h = std::min(next->Height(), old->Height());
        for (int y = 0; y < h; ++y) std::copy_n(old->Row(y), w, next->Row(y));
        next->EndRaw();
    }
    top.SetBackbuffer(std::move(next));
}

}  // namespace px::win

using namespace px::win;

HDC GetDC(HWND hWnd) {
    if (!hWnd) {
        // A screen DC gets no clip region and belongs to no window.
        auto dc = std::make_shared<DeviceContext>(DeviceContext::Kind::kScreen, ScreenSurface(), POINT{},
                                                  std::nullopt);
        SelectDefaultObjects(*dc);
        return AddDeviceContext(std::move(dc));
    }
    bool clip;
    {
        Locked lock;
        Node* n = lock.Find(hWnd);
        if (!n) return 0;
        clip = (n->Style() & WS_CLIPCHILDREN) != 0;
    }
    return MakeWindowDc(hWnd, true, clip, nullptr);
}

HDC GetWindowDC(HWND hWnd) {
    if (!hWnd) return GetDC(0);
    // Children are not clipped out here, so drawing in a window DC can cover them.
    return MakeWindowDc(hWnd, false, false, nullptr);
}

HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags) {
    if (!hWnd) return GetDC(0);
    const bool window = (flags & DCX_WINDOW) != 0;
    bool clip;
    POINT origin;
    {
        Locked lock;
        Node* n = lock.Find(hWnd);
        if (!n) return 0;
        // A DC for drawing across the children (a sizing tracker) ignores WS_CLIPCHILDREN.
        clip =
            (flags & DCX_CLIPCHILDREN) || ((n->Style() & WS_CLIPCHILDREN) && !(flags & DCX_LOCKWINDOWUPDATE));
        const RECT screen = n->ScreenRect();
        origin = POINT{screen.left, screen.top};
        // `origin` has to match the origin MakeWindowDc will choose, the client corner or the
        // window corner, or the caller's region would land in the wrong place.
        if (!window) {
            origin.x += n->ClientRect().left;
            origin.y += n->ClientRect().top;
        }
    }
    std::optional<Region> extra;
    if (hrgnClip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        // The region is given in screen coordinates.
        Region r = CopyRegion(hrgnClip);
        r.Offset(-origin.x, -origin.y);
        // MakeWindowDc can only intersect, so an excluded region is turned into everything except
        // it. If both flags are given, exclusion wins.
        if (flags & DCX_EXCLUDERGN)
            r = Region::Combine(Region(RECT{-32768, -32768, 32767, 32767}), r, RegionOp::kDiff);
        extra = std::move(r);
    }
    return MakeWindowDc(hWnd, !window, clip, extra ? &*extra : nullptr);
}

// Goes by the window stored in the DC, not by the argument. Memory DCs are refused and 0 is
// returned.
int ReleaseDC(HWND, HDC hDC) {
    auto dc = GetDC_(hDC);
    if (!dc || dc->ContextKind() == DeviceContext::Kind::kMemory) return 0;
    const HWND owner = dc->hwnd;
    DeviceContexts().Remove(hDC);
    // Drawing went to the backbuffer; this is where it is handed on for display, for the whole
    // top-level window.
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
        Node* n = lock.Find(hWnd);
        if (!n) return 0;
        nc = n->NcPaintNeeded();
        // Cleared before the message is sent, so a frame request made while the window handles
        // WM_NCPAINT is kept for the next paint.
        n->SetNcPaintNeeded(false);
    }
    if (nc) SendMessage(hWnd, WM_NCPAINT, 1, 0);
    Region update;
    bool erase, clip;
    {
        Locked lock;
        // Looked up again because the WM_NCPAINT handler may have destroyed the window. The update
        // region is also read only now, so it includes what that handler invalidated.
        Node* n = lock.Find(hWnd);
        if (!n) return 0;
        update = n->Update();
        // Emptied before the window draws: whatever is invalidated during painting counts as new
        // and leads to another WM_PAINT.
        n->SetUpdate(Region());
        erase = n->EraseNeeded();
        n->SetEraseNeeded(false);
        clip = (n->Style() & WS_CLIPCHILDREN) != 0;
    }
    *ps = PAINTSTRUCT{};
    // Only the bounding box; the DC is clipped to the exact region. Updates at 0 to 10 and 50 to
    // 60 on both axes report 0 to 60, though the gap cannot be drawn on.
    ps->rcPaint = update.Bounds();
    ps->hdc = MakeWindowDc(hWnd, true, clip, &update);
    ps->fErase = TRUE;
    // The paint DC is passed along, so the background is erased only inside the update region. A
    // nonzero answer means the window did it.
    if (erase && ps->hdc) ps->fErase = SendMessage(hWnd, WM_ERASEBKGND, ps->hdc, 0) ? FALSE : TRUE;
    return ps->hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    // Nothing is validated here, because BeginPaint already took the update region. Releasing the
    // DC is what presents the drawing.
    ReleaseDC(hWnd, ps->hdc);
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* r, BOOL bErase) {
    if (!hWnd) {
        std::vector<HWND> tops;
        {
            Locked lock;
            for (Node* n = lock.Desktop().FirstChild(); n; n = n->Below()) tops.push_back(n->Hwnd());
        }
        // The handles were collected first because RedrawWindow takes the lock and may paint.
        // Whole windows are redrawn, frames and children included, whatever rectangle was passed.
        for (HWND h : tops)
            RedrawWindow(h, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return TRUE;
    }
    bool children;
    if (!InvalidatesChildren(hWnd, children)) return FALSE;
    std::optional<Region> area;
    if (r) area = Region(*r);
    InvalidateClient(hWnd, area ? &*area : nullptr, bErase, children);
    return TRUE;
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    if (!hRgn) return InvalidateRect(hWnd, nullptr, bErase);
    bool children;
    if (!InvalidatesChildren(hWnd, children)) return FALSE;
    const Region area = CopyRegion(hRgn);
    InvalidateClient(hWnd, &area, bErase, children);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* r) {
    if (!r) return Validate(hWnd, nullptr);
    const Region area(*r);
    return Validate(hWnd, &area);
}

BOOL ValidateRgn(HWND hWnd, HRGN hRgn) {
    if (!hRgn) return Validate(hWnd, nullptr);
    const Region area = CopyRegion(hRgn);
    return Validate(hWnd, &area);
}

BOOL GetUpdateRect(HWND hWnd, LPRECT r, BOOL) {
    Locked lock;
    Node* n = lock.Find(hWnd);
    if (!n) return FALSE;
    // The bounds of the update region in client coordinates. `r` may be null when the caller only
    // wants to know whether anything is pending.
    if (r) *r = n->Update().Bounds();
    return n->Update().empty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL) {
    auto rgn = GetRegion(hRgn);
    Region update;
    {
        Locked lock;
        Node* n = lock.Find(hWnd);
        if (!n || !rgn) return ERROR;
        update = n->Update();
    }
    // The region's mutex is taken after the window lock is released, so the two are not held
    // together.
    std::lock_guard rl(rgn->mutex);
    rgn->region = update;
    return RegionKind(update);
}

BOOL UpdateWindow(HWND hWnd) {
    if (!IsWindow(hWnd)) return FALSE;
    // Paints this window alone, before returning, and does nothing when no paint is pending.
    PaintNow(hWnd, false);
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* rect, HRGN rgn, UINT flags) {
    if (!hWnd) {
        std::vector<HWND> tops;
        {
            Locked lock;
            for (Node* n = lock.Desktop().FirstChild(); n; n = n->Below()) tops.push_back(n->Hwnd());
        }
        for (HWND h : tops) RedrawWindow(h, rect, rgn, flags | RDW_ALLCHILDREN);
        return TRUE;
    }
    // A region takes precedence over a rectangle; with neither, the whole client area is meant.
    std::optional<Region> area;
    if (rgn)
        area = CopyRegion(rgn);
    else if (rect)
        area = Region(*rect);
    bool children;
    std::vector<DWORD> wake;
    {
        Locked lock;
        Node* n = lock.Find(hWnd);
        if (!n) return FALSE;
        if (flags & RDW_FRAME) n->SetNcPaintNeeded(true);
        // Comes after the RDW_FRAME line, so RDW_NOFRAME wins if both are given.
        if (flags & RDW_NOFRAME) n->SetNcPaintNeeded(false);
        // RDW_ALLCHILDREN beats RDW_NOCHILDREN; with neither flag, the window's WS_CLIPCHILDREN
        // style decides.
        children =
            (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(n->Style() & WS_CLIPCHILDREN));
        if (flags & RDW_INVALIDATE) {
            InvalidateClient(lock, *n, area ? &*area : nullptr, (flags & RDW_ERASE) != 0, children, wake);
            // InvalidateClient wakes no thread when the area misses the client area, yet the frame
            // still has to be painted.
            if (flags & RDW_FRAME) wake.push_back(n->ThreadId());
        }
    }
    WakeThreads(wake);
    if (flags & RDW_VALIDATE) {
        Validate(hWnd, area ? &*area : nullptr);
        if (flags & RDW_NOERASE) {
            Locked lock;
            if (Node* n = lock.Find(hWnd)) n->SetEraseNeeded(false);
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) PaintNow(hWnd, children);
    return TRUE;
}

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
    std::optional<Region> shape;
    if (hRgn) {
        if (!GetRegion(hRgn)) return 0;
        // The copy is made before the handle is deleted; from then on the caller must not use the
        // handle.
        shape = CopyRegion(hRgn);
        DeleteObject(hRgn);  // the window owns the region now
    }
    bool topLevel;
    std::vector<DWORD> wake;
    {
        Locked lock;
        Node* n = lock.Find(hWnd);
        if (!n) return 0;
        topLevel = n->IsTopLevel();
        const Region before = Coverage(lock, *n);
        n->SetWindowRegion(shape);
        if (bRedraw && topLevel) {
            InvalidateClient(lock, *n, nullptr, true, true, wake);
            n->SetNcPaintNeeded(true);
        } else if (bRedraw) {
            // Old and new shape are joined: where the child gave up area, the windows beneath must
            // paint, and where it gained area, it must paint itself.
            Expose(lock, n->Root(), Region::Combine(before, Coverage(lock, *n), RegionOp::kOr), wake);
        }
    }
    // Called without the lock. A removed shape is passed on as an empty region.
    if (topLevel) Backend().WindowShape(hWnd, shape ? *shape : Region());
    WakeThreads(wake);
    return 1;
}

int GetWindowRgn(HWND hWnd, HRGN hRgn) {
    auto rgn = GetRegion(hRgn);
    std::optional<Region> shape;
    {
        Locked lock;
        Node* n = lock.Find(hWnd);
        // A window without a region reports ERROR, and the caller's region is left as it was.
        if (!n || !rgn || !n->WindowRegion()) return ERROR;
        shape = n->WindowRegion();
    }
    std::lock_guard rl(rgn->mutex);
    rgn->region = *shape;
    return RegionKind(rgn->region);
}

BOOL LockWindowUpdate(HWND) { return TRUE; }
