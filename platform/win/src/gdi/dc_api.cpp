// Device contexts: creation, attributes, origins and clipping.
#include "device_context.h"

using namespace px::win;

namespace {

// Runs f on the DC's state and returns its result, or `fail` for an unknown DC.
template <typename R, typename F>
R WithDc(HDC hdc, R fail, F f) {
    // The shared pointer keeps the DC alive until f returns, even if its handle is removed from
    // the table meanwhile.
    auto dc = GetDC_(hdc);
    if (!dc) return fail;
    return f(*dc);
}

// Gives the region kind that the clipping calls return, with empty tested first so that it isn't
// reported as a rectangle.
int Complexity(const Region& r) {
    if (r.empty()) return NULLREGION;
    return r.IsRect() ? SIMPLEREGION : COMPLEXREGION;
}

BOOL SetOrigin(HDC hdc, POINT DcState::*member, int x, int y, LPPOINT old, bool relative) {
    return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
        // The old value is stored before the change, and `old` may be null. In relative mode (5,
        // 5) moved by (3, 0) becomes (8, 5). No ClipChanged is needed: the cached surface clip
        // depends on the DC's fixed origin, not on the viewport or window origin.
        POINT& p = dc.State().*member;
        if (old) *old = p;
        p = relative ? POINT{p.x + x, p.y + y} : POINT{x, y};
        return TRUE;
    });
}

}  // namespace

HDC CreateCompatibleDC(HDC hdc) {
    // Any DC (or none) makes a memory DC holding the 1 x 1 monochrome bitmap.
    (void)hdc;
    // The DC draws into the default bitmap's surface, and SelectDefaultObjects records that same
    // bitmap in the state, so the two agree from the start. With no visible region given, the
    // whole surface counts as visible.
    auto bmp = GetBitmap(DefaultBitmap());
    auto dc =
        std::make_shared<DeviceContext>(DeviceContext::Kind::kMemory, bmp->surface, POINT{}, std::nullopt);
    SelectDefaultObjects(*dc);
    return AddDeviceContext(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
    auto dc = GetDC_(hdc);
    // Only memory DCs can be deleted this way; window and screen DCs are refused. A call already
    // holding the shared pointer can finish its work after the handle is gone.
    if (!dc || dc->ContextKind() != DeviceContext::Kind::kMemory) return FALSE;
    DeviceContexts().Remove(hdc);
    return TRUE;
}

int SaveDC(HDC hdc) {
    // The result is the level to hand to RestoreDC, starting at 1, so 0 is free to mean failure.
    return WithDc(hdc, 0, [](DeviceContext& dc) { return dc.Save(); });
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
    return WithDc(hdc, FALSE, [&](DeviceContext& dc) { return dc.Restore(nSavedDC) ? TRUE : FALSE; });
}

int GetDeviceCaps(HDC hdc, int index) {
    // Sizes are those of the surface drawn into, not of the screen or window. A new memory DC
    // therefore reports 1 x 1 until another bitmap is selected.
    return WithDc(hdc, 0, [&](DeviceContext& dc) {
        switch (index) {
            case HORZRES: return dc.Surface()->Width();
            case VERTRES: return dc.Surface()->Height();
            case BITSPIXEL: return dc.Surface()->Monochrome() ? 1 : 32;
            case PLANES: return 1;
            case NUMCOLORS: return -1;
            case LOGPIXELSX:
            case LOGPIXELSY: return 96;
            default: return 0;
        }
    });
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    // Clearing the top byte keeps a stored colour from ever equalling CLR_INVALID, so the returned
    // previous colour can't be mistaken for a failure. The other colour setters do the same.
    return WithDc(hdc, CLR_INVALID,
                  [&](DeviceContext& dc) { return std::exchange(dc.State().textColor, color & 0xFFFFFF); });
}
COLORREF GetTextColor(HDC hdc) {
    return WithDc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.State().textColor; });
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return WithDc(hdc, CLR_INVALID,
                  [&](DeviceContext& dc) { return std::exchange(dc.State().bkColor, color & 0xFFFFFF); });
}
COLORREF GetBkColor(HDC hdc) {
    return WithDc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.State().bkColor; });
}
int SetBkMode(HDC hdc, int mode) {
    // An unknown mode is refused before the state is touched. Valid modes are nonzero, so 0
    // clearly means failure.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return WithDc(hdc, 0, [&](DeviceContext& dc) { return std::exchange(dc.State().bkMode, mode); });
}
int GetBkMode(HDC hdc) {
    return WithDc(hdc, 0, [](DeviceContext& dc) { return dc.State().bkMode; });
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
    // This colour is used by brushes with dcBrush set, and read at drawing time, so a change
    // affects them without selecting the brush again.
    return WithDc(hdc, CLR_INVALID, [&](DeviceContext& dc) {
        return std::exchange(dc.State().dcBrushColor, color & 0xFFFFFF);
    });
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
    return WithDc(hdc, CLR_INVALID,
                  [&](DeviceContext& dc) { return std::exchange(dc.State().dcPenColor, color & 0xFFFFFF); });
}
COLORREF GetNearestColor(HDC hdc, COLORREF color) {
    return WithDc(hdc, CLR_INVALID, [&](DeviceContext& dc) -> COLORREF {
        if (!dc.Surface()->Monochrome()) return color & 0xFFFFFF;
        // The colour goes through the same MonoPixel conversion as in SetPixel, so the answer
        // matches what drawing would store.
        return PixelToColor(MonoPixel(ColorToPixel(color)));
    });
}
UINT SetTextAlign(HDC hdc, UINT align) {
    // Failure can't be 0 here, because 0 is the valid alignment TA_LEFT | TA_TOP. The flags are
    // stored without being checked.
    return WithDc(hdc, 0xFFFFFFFFu,
                  [&](DeviceContext& dc) { return std::exchange(dc.State().textAlign, align); });
}
UINT GetTextAlign(HDC hdc) {
    return WithDc(hdc, 0xFFFFFFFFu, [](DeviceContext& dc) { return dc.State().textAlign; });
}
int SetPolyFillMode(HDC hdc, int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return WithDc(hdc, 0, [&](DeviceContext& dc) { return std::exchange(dc.State().polyFillMode, mode); });
}
int SetStretchBltMode(HDC hdc, int mode) {
    // The four stretch modes are consecutive, so a range test is enough. Among them, CopyDirect
    // gives only HALFTONE special treatment.
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return WithDc(hdc, 0, [&](DeviceContext& dc) { return std::exchange(dc.State().stretchMode, mode); });
}
int GetStretchBltMode(HDC hdc) {
    return WithDc(hdc, 0, [](DeviceContext& dc) { return dc.State().stretchMode; });
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    // The origin is stored in device coordinates, and SetBrushSource converts it when a pattern is
    // drawn. Moving the viewport later therefore leaves the pattern where it was on the device.
    return SetOrigin(hdc, &DcState::brushOrg, x, y, old, false);
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return SetOrigin(hdc, &DcState::viewportOrg, x, y, old, false);
}
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return SetOrigin(hdc, &DcState::viewportOrg, x, y, old, true);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return SetOrigin(hdc, &DcState::windowOrg, x, y, old, false);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT p) {
    return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
        if (p) *p = dc.State().viewportOrg;
        return TRUE;
    });
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT p) {
    return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
        if (p) *p = dc.State().windowOrg;
        return TRUE;
    });
}
int SetMapMode(HDC hdc, int mode) {
    // MM_TEXT is the only mode, with one logical unit per pixel. The coordinate code relies on
    // this: OffsetX, OffsetY, MapPoints and the clip calls only add offsets and never scale.
    if (mode != MM_TEXT) return 0;
    return WithDc(hdc, 0, [](DeviceContext&) { return MM_TEXT; });
}
int GetMapMode(HDC hdc) {
    return WithDc(hdc, 0, [](DeviceContext&) { return MM_TEXT; });
}

namespace {

// Moves points by direction * (viewport origin - window origin).
BOOL MapPoints(HDC hdc, LPPOINT pts, int c, int direction) {
    return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
        const DcState& s = dc.State();
        // A null array or a count of zero or less changes nothing and still succeeds. With
        // viewport origin 10 and window origin 3, LPtoDP turns x = 5 into 12 and DPtoLP turns 12
        // back into 5. The DC's own origin is left out, so results are device, not surface,
        // coordinates.
        for (int i = 0; pts && i < c; ++i) {
            pts[i].x += direction * (s.viewportOrg.x - s.windowOrg.x);
            pts[i].y += direction * (s.viewportOrg.y - s.windowOrg.y);
        }
        return TRUE;
    });
}

}  // namespace

BOOL DPtoLP(HDC hdc, LPPOINT pts, int c) { return MapPoints(hdc, pts, c, -1); }
BOOL LPtoDP(HDC hdc, LPPOINT pts, int c) { return MapPoints(hdc, pts, c, 1); }

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    // Returns the handle noted in the state and creates nothing. Window and screen DCs have no
    // bitmap from SelectDefaultObjects, so OBJ_BITMAP can give 0.
    return WithDc(hdc, HGDIOBJ{0}, [&](DeviceContext& dc) -> HGDIOBJ {
        switch (type) {
            case OBJ_PEN: return dc.State().hpen;
            case OBJ_BRUSH: return dc.State().hbrush;
            case OBJ_FONT: return dc.State().hfont;
            case OBJ_BITMAP: return dc.State().hbitmap;
            default: return 0;
        }
    });
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    // The position is kept in logical coordinates as given, so changing an origin afterwards moves
    // the point it refers to on the device.
    return SetOrigin(hdc, &DcState::curPos, x, y, old, false);
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT p) {
    return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
        if (p) *p = dc.State().curPos;
        return TRUE;
    });
}

// ---- clipping -------------------------------------------------------------------------------
// Clip regions are given in device coordinates and combine with the clip region in place (no
// clip region counts as everything).

int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
    auto dc = GetDC_(hdc);
    if (!dc) return ERROR;
    DcState& s = dc->State();
    if (!hrgn) {
        // A null region removes the clip, which makes sense only for RGN_COPY; the other modes
        // have nothing to combine with.
        if (mode != RGN_COPY) return ERROR;
        s.clip.reset();
    } else {
        auto rgn = GetRegion(hrgn);
        if (!rgn) return ERROR;
        // The clip works on its own Region value, so it doesn't follow changes the caller makes to
        // hrgn later.
        Region given = CopyRegion(hrgn);
        if (mode == RGN_COPY || !s.clip) {
            if (mode == RGN_COPY || mode == RGN_AND || mode == RGN_OR) {
                s.clip = given;
            } else {
                // XOR/DIFF against "everything": start from the DC's full area.
                Region all = dc->DeviceClip();
                // Leaving out a region needs a finite area to start from. On a 100 x 100 DC,
                // RGN_DIFF with the left half (0 to 50) leaves 50 to 100 as the clip.
                s.clip = Region::Combine(all, given, mode == RGN_XOR ? RegionOp::kXor : RegionOp::kDiff);
            }
        } else {
            RegionOp op = mode == RGN_AND   ? RegionOp::kAnd
                          : mode == RGN_OR  ? RegionOp::kOr
                          : mode == RGN_XOR ? RegionOp::kXor
                                            : RegionOp::kDiff;
            // The test stands before the assignment, so a mode outside the range leaves the
            // existing clip as it was.
            if (mode < RGN_AND || mode > RGN_DIFF) return ERROR;
            s.clip = Region::Combine(*s.clip, given, op);
        }
    }
    // State() hands out the clip directly and can't notice the write. Without this call
    // SurfaceClip would keep returning the old region.
    dc->ClipChanged();
    // The kind describes the visible region and the clip together. A rectangle selected into a
    // partly covered window can therefore report COMPLEXREGION, or NULLREGION when nothing of it
    // shows.
    return Complexity(dc->DeviceClip());
}

// Because the mode is RGN_COPY, a null hrgn is accepted and resets the clip.
int SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

namespace {

int ClipWithRect(HDC hdc, int l, int t, int r, int b, RegionOp op) {
    auto dc = GetDC_(hdc);
    if (!dc) return ERROR;
    DcState& s = dc->State();
    // Logical to device coordinates.
    int dx = s.viewportOrg.x - s.windowOrg.x, dy = s.viewportOrg.y - s.windowOrg.y;
    Region rect(RECT{l + dx, t + dy, r + dx, b + dy});
    // Without a clip region the DC's full visible area stands in for it, so that excluding a
    // rectangle has something to cut from. The result is then stored as an explicit clip.
    Region current = s.clip ? *s.clip : dc->DeviceClip();
    s.clip = Region::Combine(current, rect, op);
    dc->ClipChanged();
    return Complexity(dc->DeviceClip());
}

}  // namespace

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
    return ClipWithRect(hdc, l, t, r, b, RegionOp::kAnd);
}
int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
    return ClipWithRect(hdc, l, t, r, b, RegionOp::kDiff);
}

int GetClipBox(HDC hdc, LPRECT lprect) {
    auto dc = GetDC_(hdc);
    // Both the DC and the output pointer are required; on ERROR the caller's rectangle isn't
    // written.
    if (!dc || !lprect) return ERROR;
    Region clip = dc->DeviceClip();
    // Only the bounding box is reported, so it can cover pixels that are clipped out. The returned
    // kind tells whether the box is exact.
    RECT b = clip.Bounds();
    const DcState& s = dc->State();
    // Reported in logical coordinates.
    OffsetRect(&b, s.windowOrg.x - s.viewportOrg.x, s.windowOrg.y - s.viewportOrg.y);
    *lprect = b;
    return Complexity(clip);
}

int GetClipRgn(HDC hdc, HRGN hrgn) {
    auto dc = GetDC_(hdc);
    auto rgn = GetRegion(hrgn);
    if (!dc || !rgn) return -1;
    // Only a clip set by the program counts; the visible region isn't included. With none set, the
    // caller's region is left unchanged.
    if (!dc->State().clip) return 0;
    // The region object is shared through its handle, so it's overwritten only under its own
    // mutex.
    std::lock_guard lock(rgn->mutex);
    rgn->region = *dc->State().clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
    auto dc = GetDC_(hdc);
    if (!dc) return FALSE;
    // The point is tested in surface coordinates, which lets it use the cached clip instead of
    // building a new region.
    return dc->SurfaceClip().Contains(x + dc->OffsetX(), y + dc->OffsetY()) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* r) {
    auto dc = GetDC_(hdc);
    if (!dc || !r) return FALSE;
    // Any overlap counts, so a rectangle that is mostly hidden is still visible.
    return dc->SurfaceClip().Intersects(dc->ToSurface(*r)) ? TRUE : FALSE;
}
