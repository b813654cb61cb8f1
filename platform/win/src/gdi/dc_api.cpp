// Device contexts: creation, attributes, origins and clipping.
#include "device_context.h"

using namespace px::win;

namespace {

// Runs f on the DC's state and returns its result, or `fail` for an unknown DC.
template <typename R, typename F>
R withDc(HDC hdc, R fail, F f) {
    auto dc = GetDC_(hdc);
    if (!dc) return fail;
    return f(*dc);
}

int complexity(const Region& r) {
    if (r.empty()) return NULLREGION;
    return r.isRect() ? SIMPLEREGION : COMPLEXREGION;
}

BOOL setOrigin(HDC hdc, POINT DcState::*member, int x, int y, LPPOINT old, bool relative) {
    return withDc(hdc, FALSE, [&](DeviceContext& dc) {
        POINT& p = dc.state().*member;
        if (old) *old = p;
        p = relative ? POINT{p.x + x, p.y + y} : POINT{x, y};
        return TRUE;
    });
}

}  // namespace

HDC CreateCompatibleDC(HDC hdc) {
    // Any DC (or none) makes a memory DC holding the 1 x 1 monochrome bitmap.
    (void)hdc;
    auto bmp = GetBitmap(DefaultBitmap());
    auto dc =
        std::make_shared<DeviceContext>(DeviceContext::Kind::Memory, bmp->surface, POINT{}, std::nullopt);
    SelectDefaultObjects(*dc);
    return AddDeviceContext(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
    auto dc = GetDC_(hdc);
    if (!dc || dc->kind() != DeviceContext::Kind::Memory) return FALSE;
    DeviceContexts().Remove(hdc);
    return TRUE;
}

int SaveDC(HDC hdc) {
    return withDc(hdc, 0, [](DeviceContext& dc) { return dc.save(); });
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
    return withDc(hdc, FALSE, [&](DeviceContext& dc) { return dc.restore(nSavedDC) ? TRUE : FALSE; });
}

int GetDeviceCaps(HDC hdc, int index) {
    return withDc(hdc, 0, [&](DeviceContext& dc) {
        switch (index) {
            case HORZRES: return dc.surface()->width();
            case VERTRES: return dc.surface()->height();
            case BITSPIXEL: return dc.surface()->monochrome() ? 1 : 32;
            case PLANES: return 1;
            case NUMCOLORS: return -1;
            case LOGPIXELSX:
            case LOGPIXELSY: return 96;
            default: return 0;
        }
    });
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return withDc(hdc, CLR_INVALID,
                  [&](DeviceContext& dc) { return std::exchange(dc.state().textColor, color & 0xFFFFFF); });
}
COLORREF GetTextColor(HDC hdc) {
    return withDc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.state().textColor; });
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return withDc(hdc, CLR_INVALID,
                  [&](DeviceContext& dc) { return std::exchange(dc.state().bkColor, color & 0xFFFFFF); });
}
COLORREF GetBkColor(HDC hdc) {
    return withDc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.state().bkColor; });
}
int SetBkMode(HDC hdc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return withDc(hdc, 0, [&](DeviceContext& dc) { return std::exchange(dc.state().bkMode, mode); });
}
int GetBkMode(HDC hdc) {
    return withDc(hdc, 0, [](DeviceContext& dc) { return dc.state().bkMode; });
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
    return withDc(hdc, CLR_INVALID, [&](DeviceContext& dc) {
        return std::exchange(dc.state().dcBrushColor, color & 0xFFFFFF);
    });
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
    return withDc(hdc, CLR_INVALID,
                  [&](DeviceContext& dc) { return std::exchange(dc.state().dcPenColor, color & 0xFFFFFF); });
}
COLORREF GetNearestColor(HDC hdc, COLORREF color) {
    return withDc(hdc, CLR_INVALID, [&](DeviceContext& dc) -> COLORREF {
        if (!dc.surface()->monochrome()) return color & 0xFFFFFF;
        return PixelToColor(MonoPixel(ColorToPixel(color)));
    });
}
UINT SetTextAlign(HDC hdc, UINT align) {
    return withDc(hdc, 0xFFFFFFFFu,
                  [&](DeviceContext& dc) { return std::exchange(dc.state().textAlign, align); });
}
UINT GetTextAlign(HDC hdc) {
    return withDc(hdc, 0xFFFFFFFFu, [](DeviceContext& dc) { return dc.state().textAlign; });
}
int SetPolyFillMode(HDC hdc, int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return withDc(hdc, 0, [&](DeviceContext& dc) { return std::exchange(dc.state().polyFillMode, mode); });
}
int SetStretchBltMode(HDC hdc, int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return withDc(hdc, 0, [&](DeviceContext& dc) { return std::exchange(dc.state().stretchMode, mode); });
}
int GetStretchBltMode(HDC hdc) {
    return withDc(hdc, 0, [](DeviceContext& dc) { return dc.state().stretchMode; });
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return setOrigin(hdc, &DcState::brushOrg, x, y, old, false);
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return setOrigin(hdc, &DcState::viewportOrg, x, y, old, false);
}
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return setOrigin(hdc, &DcState::viewportOrg, x, y, old, true);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return setOrigin(hdc, &DcState::windowOrg, x, y, old, false);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT p) {
    return withDc(hdc, FALSE, [&](DeviceContext& dc) {
        if (p) *p = dc.state().viewportOrg;
        return TRUE;
    });
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT p) {
    return withDc(hdc, FALSE, [&](DeviceContext& dc) {
        if (p) *p = dc.state().windowOrg;
        return TRUE;
    });
}
int SetMapMode(HDC hdc, int mode) {
    if (mode != MM_TEXT) return 0;
    return withDc(hdc, 0, [](DeviceContext&) { return MM_TEXT; });
}
int GetMapMode(HDC hdc) {
    return withDc(hdc, 0, [](DeviceContext&) { return MM_TEXT; });
}

namespace {

// Moves points by direction * (viewport origin - window origin).
BOOL mapPoints(HDC hdc, LPPOINT pts, int c, int direction) {
    return withDc(hdc, FALSE, [&](DeviceContext& dc) {
        const DcState& s = dc.state();
        for (int i = 0; pts && i < c; ++i) {
            pts[i].x += direction * (s.viewportOrg.x - s.windowOrg.x);
            pts[i].y += direction * (s.viewportOrg.y - s.windowOrg.y);
        }
        return TRUE;
    });
}

}  // namespace

BOOL DPtoLP(HDC hdc, LPPOINT pts, int c) { return mapPoints(hdc, pts, c, -1); }
BOOL LPtoDP(HDC hdc, LPPOINT pts, int c) { return mapPoints(hdc, pts, c, 1); }

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    return withDc(hdc, HGDIOBJ{0}, [&](DeviceContext& dc) -> HGDIOBJ {
        switch (type) {
            case OBJ_PEN: return dc.state().hpen;
            case OBJ_BRUSH: return dc.state().hbrush;
            case OBJ_FONT: return dc.state().hfont;
            case OBJ_BITMAP: return dc.state().hbitmap;
            default: return 0;
        }
    });
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    return setOrigin(hdc, &DcState::curPos, x, y, old, false);
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT p) {
    return withDc(hdc, FALSE, [&](DeviceContext& dc) {
        if (p) *p = dc.state().curPos;
        return TRUE;
    });
}

// ---- clipping -------------------------------------------------------------------------------
// Clip regions are given in device coordinates and combine with the clip region in place (no
// clip region counts as everything).

int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
    auto dc = GetDC_(hdc);
    if (!dc) return ERROR;
    DcState& s = dc->state();
    if (!hrgn) {
        if (mode != RGN_COPY) return ERROR;
        s.clip.reset();
    } else {
        auto rgn = GetRegion(hrgn);
        if (!rgn) return ERROR;
        Region given = CopyRegion(hrgn);
        if (mode == RGN_COPY || !s.clip) {
            if (mode == RGN_COPY || mode == RGN_AND || mode == RGN_OR) {
                s.clip = given;
            } else {
                // XOR/DIFF against "everything": start from the DC's full area.
                Region all = dc->deviceClip();
                s.clip = Region::combine(all, given, mode == RGN_XOR ? RegionOp::Xor : RegionOp::Diff);
            }
        } else {
            RegionOp op = mode == RGN_AND   ? RegionOp::And
                          : mode == RGN_OR  ? RegionOp::Or
                          : mode == RGN_XOR ? RegionOp::Xor
                                            : RegionOp::Diff;
            if (mode < RGN_AND || mode > RGN_DIFF) return ERROR;
            s.clip = Region::combine(*s.clip, given, op);
        }
    }
    dc->clipChanged();
    return complexity(dc->deviceClip());
}

int SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

namespace {

int clipWithRect(HDC hdc, int l, int t, int r, int b, RegionOp op) {
    auto dc = GetDC_(hdc);
    if (!dc) return ERROR;
    DcState& s = dc->state();
    // Logical to device coordinates.
    int dx = s.viewportOrg.x - s.windowOrg.x, dy = s.viewportOrg.y - s.windowOrg.y;
    Region rect(RECT{l + dx, t + dy, r + dx, b + dy});
    Region current = s.clip ? *s.clip : dc->deviceClip();
    s.clip = Region::combine(current, rect, op);
    dc->clipChanged();
    return complexity(dc->deviceClip());
}

}  // namespace

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
    return clipWithRect(hdc, l, t, r, b, RegionOp::And);
}
int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
    return clipWithRect(hdc, l, t, r, b, RegionOp::Diff);
}

int GetClipBox(HDC hdc, LPRECT lprect) {
    auto dc = GetDC_(hdc);
    if (!dc || !lprect) return ERROR;
    Region clip = dc->deviceClip();
    RECT b = clip.bounds();
    const DcState& s = dc->state();
    // Reported in logical coordinates.
    OffsetRect(&b, s.windowOrg.x - s.viewportOrg.x, s.windowOrg.y - s.viewportOrg.y);
    *lprect = b;
    return complexity(clip);
}

int GetClipRgn(HDC hdc, HRGN hrgn) {
    auto dc = GetDC_(hdc);
    auto rgn = GetRegion(hrgn);
    if (!dc || !rgn) return -1;
    if (!dc->state().clip) return 0;
    std::lock_guard lock(rgn->mutex);
    rgn->region = *dc->state().clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
    auto dc = GetDC_(hdc);
    if (!dc) return FALSE;
    return dc->surfaceClip().contains(x + dc->offsetX(), y + dc->offsetY()) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* r) {
    auto dc = GetDC_(hdc);
    if (!dc || !r) return FALSE;
    return dc->surfaceClip().intersects(dc->toSurface(*r)) ? TRUE : FALSE;
}
