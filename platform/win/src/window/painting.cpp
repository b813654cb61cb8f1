// Painting: update regions, WM_PAINT, window DCs clipped to what of a window is visible,
// window regions, and presenting backbuffers.
#include <algorithm>

#include "device_context.h"
#include "window_system.h"

namespace px::win {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

RECT clientInRoot(HWND hwnd, const WindowState& s) {
    POINT o = OriginInRoot(hwnd);
    RECT c = s.clientRect;
    OffsetRect(&c, o.x, o.y);
    return c;
}

Region coverage(HWND hwnd, const WindowState& s) {
    POINT o = OriginInRoot(hwnd);
    Region r(RECT{o.x, o.y, o.x + s.width(), o.y + s.height()});
    if (s.windowRegion) {
        Region shape = *s.windowRegion;
        shape.offset(o.x, o.y);
        r = Region::combine(r, shape, RegionOp::And);
    }
    return r;
}

void wake(DWORD threadId) {
    if (threadId != GetCurrentThreadId()) px::wakeMessageLoop(threadId);
}

}  // namespace

Region Coverage(HWND hwnd) {
    Lock lock(TreeMutex());
    WindowState* s = State(hwnd);
    if (!s || !s->isChild() || !IsShown(hwnd)) return {};
    return coverage(hwnd, *s);
}

Region VisibleRegion(HWND hwnd, bool client, bool clipChildren) {
    Lock lock(TreeMutex());
    WindowState* s = State(hwnd);
    if (!s || !IsShown(hwnd)) return {};
    POINT o = OriginInRoot(hwnd);
    Region r = client ? Region(clientInRoot(hwnd, *s)) : coverage(hwnd, *s);
    if (client && s->windowRegion) {
        Region shape = *s->windowRegion;
        shape.offset(o.x, o.y);
        r = Region::combine(r, shape, RegionOp::And);
    }
    for (HWND h = hwnd; WindowState* w = State(h);) {
        if (!w->isChild()) break;
        WindowState* p = State(w->parent);
        if (!p) return {};
        r = Region::combine(r, Region(clientInRoot(w->parent, *p)), RegionOp::And);
        if (p->windowRegion) {
            Region shape = *p->windowRegion;
            POINT po = OriginInRoot(w->parent);
            shape.offset(po.x, po.y);
            r = Region::combine(r, shape, RegionOp::And);
        }
        if (w->style & WS_CLIPSIBLINGS) {
            for (HWND sib : p->children) {
                if (sib == h) break;  // siblings before it in the list are above it
                WindowState* ss = State(sib);
                if (ss && (ss->style & WS_VISIBLE))
                    r = Region::combine(r, coverage(sib, *ss), RegionOp::Diff);
            }
        }
        h = w->parent;
    }
    if (clipChildren)
        for (HWND c : s->children) {
            WindowState* cs = State(c);
            if (cs && (cs->style & WS_VISIBLE)) r = Region::combine(r, coverage(c, *cs), RegionOp::Diff);
        }
    WindowState* root = State(RootOf(hwnd));
    if (root && root->backbuffer)
        r = Region::combine(r, Region(RECT{0, 0, root->backbuffer->width(), root->backbuffer->height()}),
                            RegionOp::And);
    return r;
}

void Expose(HWND root, const Region& area) {
    if (area.empty()) return;
    std::vector<DWORD> threads;
    {
        Lock lock(TreeMutex());
        std::vector<HWND> all{root};
        for (size_t i = 0; i < all.size(); ++i)
            if (WindowState* s = State(all[i])) all.insert(all.end(), s->children.begin(), s->children.end());
        for (HWND h : all) {
            WindowState* s = State(h);
            if (!s || !IsShown(h)) continue;
            Region whole = Region::combine(VisibleRegion(h, false, false), area, RegionOp::And);
            if (whole.empty()) continue;
            Region inClient = Region::combine(VisibleRegion(h, true, false), area, RegionOp::And);
            if (!Region::combine(whole, inClient, RegionOp::Diff).empty()) s->ncPaintNeeded = true;
            if (!inClient.empty()) {
                RECT c = clientInRoot(h, *s);
                inClient.offset(-c.left, -c.top);
                s->update = Region::combine(s->update, inClient, RegionOp::Or);
                s->eraseNeeded = true;
            }
            threads.push_back(s->threadId);
        }
    }
    for (DWORD t : threads) wake(t);
}

void InvalidateClient(HWND hwnd, const Region* clientArea, bool erase, bool children) {
    DWORD thread = 0;
    std::vector<std::pair<HWND, Region>> childAreas;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hwnd);
        if (!s) return;
        RECT bounds{0, 0, s->clientRect.right - s->clientRect.left, s->clientRect.bottom - s->clientRect.top};
        Region area =
            clientArea ? Region::combine(*clientArea, Region(bounds), RegionOp::And) : Region(bounds);
        if (area.empty()) return;
        s->update = Region::combine(s->update, area, RegionOp::Or);
        s->eraseNeeded = s->eraseNeeded || erase;
        thread = s->threadId;
        if (children)
            for (HWND c : s->children) {
                WindowState* cs = State(c);
                if (!cs || !(cs->style & WS_VISIBLE)) continue;
                Region inChild = area;
                inChild.offset(-cs->rect.left - cs->clientRect.left, -cs->rect.top - cs->clientRect.top);
                childAreas.emplace_back(c, std::move(inChild));
                // The child's frame lies under the parent's area too.
                if (area.intersects(cs->rect)) cs->ncPaintNeeded = true;
            }
    }
    wake(thread);
    for (auto& [c, a] : childAreas) InvalidateClient(c, &a, erase, true);
}

bool HasPendingPaint(HWND hwnd) {
    Lock lock(TreeMutex());
    WindowState* s = State(hwnd);
    return s && s->redrawEnabled && (!s->update.empty() || s->ncPaintNeeded) && IsShown(hwnd);
}

HWND NextWindowToPaint(DWORD threadId, HWND filter) {
    Lock lock(TreeMutex());
    if (filter) return HasPendingPaint(filter) ? filter : 0;
    std::vector<HWND> order;
    for (HWND top : TopLevelWindows()) {
        WindowState* s = State(top);
        if (!s || s->threadId != threadId) continue;
        std::vector<HWND> stack{top};
        while (!stack.empty()) {
            HWND h = stack.back();
            stack.pop_back();
            if (HasPendingPaint(h)) return h;
            if (WindowState* w = State(h))
                stack.insert(stack.end(), w->children.rbegin(), w->children.rend());
        }
    }
    return 0;
}

void ResizeBackbuffer(WindowState& root) {
    auto next = std::make_shared<Surface>(std::max(1, root.width()), std::max(1, root.height()));
    if (root.backbuffer) {
        std::lock_guard lock(root.backbuffer->mutex());
        root.backbuffer->beginRaw();
        next->beginRaw();
        int w = std::min(next->width(), root.backbuffer->width());
        int h = std::min(next->height(), root.backbuffer->height());
        for (int y = 0; y < h; ++y) std::copy_n(root.backbuffer->row(y), w, next->row(y));
        next->endRaw();
    }
    root.backbuffer = std::move(next);
}

namespace {

HDC makeWindowDC(HWND hwnd, bool client, bool clipChildren, const Region* extraDevice) {
    Lock lock(TreeMutex());
    WindowState* s = State(hwnd);
    WindowState* root = State(RootOf(hwnd));
    if (!s || !root || !root->backbuffer) return 0;
    POINT o = OriginInRoot(hwnd);
    if (client) {
        o.x += s->clientRect.left;
        o.y += s->clientRect.top;
    }
    Region visible = VisibleRegion(hwnd, client, clipChildren);
    visible.offset(-o.x, -o.y);
    if (extraDevice) visible = Region::combine(visible, *extraDevice, RegionOp::And);
    auto dc =
        std::make_shared<DeviceContext>(DeviceContext::Kind::Window, root->backbuffer, o, std::move(visible));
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

void paintNow(HWND hwnd, bool children) {
    if (HasPendingPaint(hwnd)) SendMessage(hwnd, WM_PAINT, 0, 0);
    if (!children) return;
    std::vector<HWND> kids;
    {
        Lock lock(TreeMutex());
        if (WindowState* s = State(hwnd)) kids = s->children;
    }
    for (HWND c : kids) paintNow(c, true);
}

}  // namespace

}  // namespace px::win

using namespace px::win;

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;
}

HDC GetDC(HWND hWnd) {
    if (!hWnd) {
        auto dc = std::make_shared<DeviceContext>(DeviceContext::Kind::Screen, screenSurface(), POINT{},
                                                  std::nullopt);
        SelectDefaultObjects(*dc);
        return AddDeviceContext(std::move(dc));
    }
    bool clip;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hWnd);
        if (!s) return 0;
        clip = (s->style & WS_CLIPCHILDREN) != 0;
    }
    return makeWindowDC(hWnd, true, clip, nullptr);
}

HDC GetWindowDC(HWND hWnd) {
    if (!hWnd) return GetDC(0);
    return makeWindowDC(hWnd, false, false, nullptr);
}

HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags) {
    if (!hWnd) return GetDC(0);
    bool window = (flags & DCX_WINDOW) != 0;
    bool clip;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hWnd);
        if (!s) return 0;
        // A DC for drawing across the children (a sizing tracker) ignores WS_CLIPCHILDREN.
        clip =
            (flags & DCX_CLIPCHILDREN) || ((s->style & WS_CLIPCHILDREN) && !(flags & DCX_LOCKWINDOWUPDATE));
    }
    std::optional<Region> extra;
    if (hrgnClip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        // The region is given in screen coordinates.
        Region r = CopyRegion(hrgnClip);
        RECT screen = ScreenRect(hWnd);
        POINT o{screen.left, screen.top};
        if (!window) {
            Lock lock(TreeMutex());
            if (WindowState* s = State(hWnd)) {
                o.x += s->clientRect.left;
                o.y += s->clientRect.top;
            }
        }
        r.offset(-o.x, -o.y);
        if (flags & DCX_EXCLUDERGN)
            r = Region::combine(Region(RECT{-32768, -32768, 32767, 32767}), r, RegionOp::Diff);
        extra = std::move(r);
    }
    return makeWindowDC(hWnd, !window, clip, extra ? &*extra : nullptr);
}

int ReleaseDC(HWND, HDC hDC) {
    auto dc = GetDC_(hDC);
    if (!dc || dc->kind() == DeviceContext::Kind::Memory) return 0;
    HWND owner = dc->hwnd;
    DeviceContexts().remove(hDC);
    if (owner) Present(RootOf(owner));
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
        Lock lock(TreeMutex());
        WindowState* s = State(hWnd);
        if (!s) return 0;
        nc = std::exchange(s->ncPaintNeeded, false);
    }
    if (nc) SendMessage(hWnd, WM_NCPAINT, 1, 0);
    Region update;
    bool erase, clip;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hWnd);
        if (!s) return 0;
        update = std::move(s->update);
        s->update = Region();
        erase = std::exchange(s->eraseNeeded, false);
        clip = (s->style & WS_CLIPCHILDREN) != 0;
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
            Lock lock(TreeMutex());
            tops = TopLevelWindows();
        }
        for (HWND h : tops)
            RedrawWindow(h, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return TRUE;
    }
    bool children;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hWnd);
        if (!s) return FALSE;
        children = !(s->style & WS_CLIPCHILDREN);
    }
    if (r) {
        Region area(*r);
        InvalidateClient(hWnd, &area, bErase, children);
    } else {
        InvalidateClient(hWnd, nullptr, bErase, children);
    }
    return TRUE;
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    if (!hRgn) return InvalidateRect(hWnd, nullptr, bErase);
    Region area = CopyRegion(hRgn);
    bool children;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hWnd);
        if (!s) return FALSE;
        children = !(s->style & WS_CLIPCHILDREN);
    }
    InvalidateClient(hWnd, &area, bErase, children);
    return TRUE;
}

namespace {

BOOL validate(HWND hWnd, const Region* area) {
    Lock lock(TreeMutex());
    WindowState* s = State(hWnd);
    if (!s) return FALSE;
    if (area)
        s->update = Region::combine(s->update, *area, RegionOp::Diff);
    else
        s->update = Region();
    if (s->update.empty()) s->eraseNeeded = false;
    return TRUE;
}

}  // namespace

BOOL ValidateRect(HWND hWnd, const RECT* r) {
    if (!r) return validate(hWnd, nullptr);
    Region area(*r);
    return validate(hWnd, &area);
}

BOOL ValidateRgn(HWND hWnd, HRGN hRgn) {
    if (!hRgn) return validate(hWnd, nullptr);
    Region area = CopyRegion(hRgn);
    return validate(hWnd, &area);
}

BOOL GetUpdateRect(HWND hWnd, LPRECT r, BOOL) {
    Lock lock(TreeMutex());
    WindowState* s = State(hWnd);
    if (!s) return FALSE;
    if (r) *r = s->update.bounds();
    return s->update.empty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL) {
    auto rgn = GetRegion(hRgn);
    Lock lock(TreeMutex());
    WindowState* s = State(hWnd);
    if (!s || !rgn) return ERROR;
    std::lock_guard rl(rgn->mutex);
    rgn->region = s->update;
    return s->update.empty() ? NULLREGION : s->update.isRect() ? SIMPLEREGION : COMPLEXREGION;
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
            Lock lock(TreeMutex());
            tops = TopLevelWindows();
        }
        for (HWND h : tops) RedrawWindow(h, rect, rgn, flags | RDW_ALLCHILDREN);
        return TRUE;
    }
    bool clipChildren;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hWnd);
        if (!s) return FALSE;
        clipChildren = (s->style & WS_CLIPCHILDREN) != 0;
        if (flags & RDW_FRAME) s->ncPaintNeeded = true;
        if (flags & RDW_NOFRAME) s->ncPaintNeeded = false;
    }
    bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !clipChildren);
    std::optional<Region> area;
    if (rgn)
        area = CopyRegion(rgn);
    else if (rect)
        area = Region(*rect);
    if (flags & RDW_INVALIDATE)
        InvalidateClient(hWnd, area ? &*area : nullptr, (flags & RDW_ERASE) != 0, children);
    if (flags & RDW_VALIDATE) {
        validate(hWnd, area ? &*area : nullptr);
        if (flags & RDW_NOERASE) {
            Lock lock(TreeMutex());
            if (WindowState* s = State(hWnd)) s->eraseNeeded = false;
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
    HWND root = RootOf(hWnd);
    Region before;
    bool topLevel;
    {
        Lock lock(TreeMutex());
        WindowState* s = State(hWnd);
        if (!s) return 0;
        topLevel = !s->isChild();
        if (!topLevel && IsShown(hWnd)) before = coverage(hWnd, *s);
        s->windowRegion = std::move(shape);
    }
    if (topLevel) {
        Lock lock(TreeMutex());
        WindowState* s = State(hWnd);
        Backend().windowShape(hWnd, s->windowRegion ? *s->windowRegion : Region());
    }
    if (bRedraw) {
        if (topLevel) {
            InvalidateClient(hWnd, nullptr, true, true);
            Lock lock(TreeMutex());
            if (WindowState* s = State(hWnd)) s->ncPaintNeeded = true;
        } else {
            Region after;
            {
                Lock lock(TreeMutex());
                if (WindowState* s = State(hWnd); s && IsShown(hWnd)) after = coverage(hWnd, *s);
            }
            Expose(root, Region::combine(before, after, RegionOp::Or));
        }
    }
    return 1;
}

int GetWindowRgn(HWND hWnd, HRGN hRgn) {
    auto rgn = GetRegion(hRgn);
    Lock lock(TreeMutex());
    WindowState* s = State(hWnd);
    if (!s || !rgn || !s->windowRegion) return ERROR;
    std::lock_guard rl(rgn->mutex);
    rgn->region = *s->windowRegion;
    return rgn->region.empty() ? NULLREGION : rgn->region.isRect() ? SIMPLEREGION : COMPLEXREGION;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }
