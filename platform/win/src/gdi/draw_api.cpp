// Lines, shapes, rectangle fills, edges and region painting.
//
// One-pixel pens are drawn pixel by pixel (GDI's exact lines: the last point excluded);
// wider pens and curved outlines go through Cairo with antialiasing off.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster.h"

using namespace px::win;

namespace {

// Draws GDI lines, outlines and fills onto the surface of a device context. Each entry point
// resolves its handles first and returns FALSE or 0 when one is bad. One-pixel straight lines go
// to PixelLine, which writes pixels itself, while wider lines and curved or polygon outlines go
// through CairoStroke or FillAndStroke. Rectangle and region fills meet in FillWithBrush, which
// sends solid colours to FillSolid and the rest to Cairo. Rectangles are half-open, so the last
// column drawn is right - 1, and shapes subtract one or add half a pixel to match.
bool IsNullBrush(const BrushObject* b) { return !b || b->style == BS_NULL; }

// The DC pen takes its colour from the device context at drawing time, so a colour change there
// affects later lines without the pen being selected again.
COLORREF PenColor(const DeviceContext& dc, const PenObject& pen) {
    return pen.dcPen ? dc.State().dcPenColor : pen.color;
}

// Dash patterns of one-pixel pens, in pixels on / off.
bool DashOn(int style, int step) {
    switch (style) {
        case PS_DASH: return step % 8 < 6;
        case PS_DOT: return step % 2 == 0;
        case PS_DASHDOT: return step % 12 < 6 || step % 12 == 8;
        case PS_DASHDOTDOT: return step % 16 < 6 || step % 16 == 8 || step % 16 == 12;
        default: return true;
    }
}

// Bresenham line from (x0, y0) to (x1, y1), logical coordinates, end point excluded.
void PixelLine(DeviceContext& dc, const PenObject& pen, int x0, int y0, int x1, int y1) {
    Surface& s = *dc.Surface();
    // The lock is held for the whole line, because the rows are written directly between BeginRaw
    // and EndRaw.
    std::lock_guard lock(s.Mutex());
    const Region& clip = dc.SurfaceClip();
    uint32_t v = ColorToPixel(PenColor(dc, pen));
    if (s.Monochrome()) v = MonoPixel(v);
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int ox = dc.OffsetX(), oy = dc.OffsetY();
    RECT box{};
    bool any = false;
    s.BeginRaw();
    // The step counter also advances over clipped pixels, so clipping hides part of a dash pattern
    // without shifting the rest. It restarts at 0 on each call, so every segment begins with a
    // dash.
    for (int step = 0; x0 != x1 || y0 != y1; ++step) {
        int sx = x0 + ox, sy = y0 + oy;
        if (DashOn(pen.style, step) && clip.Contains(sx, sy)) {
            s.Row(sy)[sx] = v;
            // The first written pixel seeds the box. Growing it from the zero rectangle would
            // stretch the dirty area to the surface origin.
            if (!any) box = RECT{sx, sy, sx + 1, sy + 1};
            box = RECT{std::min<LONG>(box.left, sx), std::min<LONG>(box.top, sy),
                       std::max<LONG>(box.right, sx + 1), std::max<LONG>(box.bottom, sy + 1)};
            any = true;
        }
        // Both tests use the same doubled error taken before either update, so one pass can move
        // in x and y together and make a diagonal step.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += stepX;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += stepY;
        }
    }
    s.EndRaw();
    if (any) s.AddDirty(box);
}

// Width 0 counts as one pixel, since MakePen keeps it. Null pens are excluded here, so callers can
// pass a thin pen straight to PixelLine.
bool ThinPen(const PenObject& pen) { return pen.width <= 1 && pen.style != PS_NULL; }

// Cairo stroke of a path built by `path` (pixel-centre coordinates) with the DC's pen.
template <typename P>
void CairoStroke(DeviceContext& dc, const RECT& extent, P path) {
    const PenObject* pen = dc.State().pen.get();
    if (!pen || pen->style == PS_NULL) return;
    CairoDraw draw(dc);
    if (draw.empty()) return;
    path(draw.Cr());
    if (SetPenSource(draw.Cr(), dc, *pen)) cairo_stroke(draw.Cr());
    RECT grown = extent;
    // A vertical or horizontal line has an extent with no area, and a stroke spreads half its
    // width to each side. Growing by the full width covers both: {5, 0, 5, 10} with a 3-pixel pen
    // becomes {2, -3, 8, 13}.
    InflateRect(&grown, pen->width, pen->width);
    draw.Touched(grown);
}

// Fills a path with the DC's brush and strokes it with its pen.
template <typename P>
void FillAndStroke(DeviceContext& dc, const RECT& extent, P path) {
    const BrushObject* brush = dc.State().brush.get();
    const PenObject* pen = dc.State().pen.get();
    CairoDraw draw(dc);
    if (draw.empty()) return;
    cairo_t* cr = draw.Cr();
    cairo_set_fill_rule(
        cr, dc.State().polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    path(cr);
    // The fill comes first so that the outline lies on top, and it preserves the path because the
    // stroke reuses it.
    if (!IsNullBrush(brush) && SetBrushSource(cr, dc, *brush)) cairo_fill_preserve(cr);
    if (pen && SetPenSource(cr, dc, *pen)) cairo_stroke(cr);
    // Drops the path that remains when there was no stroke to consume it.
    cairo_new_path(cr);
    RECT grown = extent;
    if (pen) InflateRect(&grown, pen->width, pen->width);
    draw.Touched(grown);
}

void FillWithBrush(DeviceContext& dc, const RECT& r, const BrushObject& brush) {
    // Empty and inverted rectangles are skipped, not normalized. FrameRect depends on this when
    // its side strips have no height.
    if (brush.style == BS_NULL || r.left >= r.right || r.top >= r.bottom) return;
    if (brush.style == BS_SOLID) {
        FillSolid(dc, r, brush.dcBrush ? dc.State().dcBrushColor : brush.color);
        return;
    }
    CairoDraw draw(dc);
    if (draw.empty()) return;
    cairo_rectangle(draw.Cr(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (SetBrushSource(draw.Cr(), dc, brush)) cairo_fill(draw.Cr());
    draw.Touched(r);
}

// Accepts corners in any order: (10, 20, 4, 8) gives {4, 8, 10, 20}.
RECT Normalized(int l, int t, int r, int b) {
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

}  // namespace

BOOL LineTo(HDC hdc, int x, int y) {
    auto dc = GetDC_(hdc);
    if (!dc) return FALSE;
    POINT from = dc->State().curPos;
    // The position moves before the pen is examined, so a null pen still advances it. The start
    // point must therefore be copied first.
    dc->State().curPos = POINT{x, y};
    const PenObject* pen = dc->State().pen.get();
    if (!pen || pen->style == PS_NULL) return TRUE;
    if (ThinPen(*pen)) {
        PixelLine(*dc, *pen, from.x, from.y, x, y);
    } else {
        RECT extent = Normalized(from.x, from.y, x, y);
        CairoStroke(*dc, extent, [&](cairo_t* cr) {
            // Half a pixel moves the path from the pixel's corner to its centre, in Cairo's
            // coordinates.
            cairo_move_to(cr, from.x + 0.5, from.y + 0.5);
            cairo_line_to(cr, x + 0.5, y + 0.5);
        });
    }
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
    auto dc = GetDC_(hdc);
    if (!dc || !apt || cpt < 2) return FALSE;
    POINT keep = dc->State().curPos;
    MoveToEx(hdc, apt[0].x, apt[0].y, nullptr);
    // Each segment leaves out its end point and the next one starts there, so thin joints are
    // drawn once and the very last point stays unpainted. Wide pens get a separate stroke for each
    // segment, without joins between them.
    for (int i = 1; i < cpt; ++i) LineTo(hdc, apt[i].x, apt[i].y);
    dc->State().curPos = keep;  // Polyline leaves the current position alone
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = GetDC_(hdc);
    if (!dc) return FALSE;
    RECT r = Normalized(left, top, right, bottom);
    const PenObject* pen = dc->State().pen.get();
    const BrushObject* brush = dc->State().brush.get();
    bool nullPen = !pen || pen->style == PS_NULL;
    // Without a pen the filled area is one pixel smaller on the right and bottom.
    if (brush) FillWithBrush(*dc, nullPen ? RECT{r.left, r.top, r.right - 1, r.bottom - 1} : r, *brush);
    if (nullPen) return TRUE;
    if (ThinPen(*pen)) {
        // The four sides run round the rectangle, each leaving its end corner to the next. For (0,
        // 0, 10, 5) the top covers x 0 to 8 and the right side starts at (9, 0), so no corner is
        // missed.
        PixelLine(*dc, *pen, r.left, r.top, r.right - 1, r.top);
        PixelLine(*dc, *pen, r.right - 1, r.top, r.right - 1, r.bottom - 1);
        PixelLine(*dc, *pen, r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
        PixelLine(*dc, *pen, r.left, r.bottom - 1, r.left, r.top);
    } else {
        // Inside-frame pens keep the outline within the rectangle.
        double inset = pen->style == PS_INSIDEFRAME ? pen->width / 2.0 : 0.5;
        CairoStroke(*dc, r, [&](cairo_t* cr) {
            cairo_rectangle(cr, r.left + inset, r.top + inset, r.right - r.left - 2 * inset,
                            r.bottom - r.top - 2 * inset);
        });
    }
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = GetDC_(hdc);
    if (!dc) return FALSE;
    RECT r = Normalized(left, top, right, bottom);
    // A box one pixel wide would give a radius of 0, and scaling by 0 puts the Cairo context into
    // an error state. Such small boxes count as success with nothing drawn.
    if (r.right - r.left < 2 || r.bottom - r.top < 2) return TRUE;
    FillAndStroke(*dc, r, [&](cairo_t* cr) {
        // The curve runs through the centres of the border pixels: an 11 by 7 box at the origin
        // gives radii 5 and 3 around (5.5, 3.5).
        double rx = (r.right - r.left - 1) / 2.0, ry = (r.bottom - r.top - 1) / 2.0;
        cairo_save(cr);
        cairo_translate(cr, r.left + 0.5 + rx, r.top + 0.5 + ry);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // The scale is undone before the stroke. Otherwise the pen's thickness would be stretched
        // with the circle.
        cairo_restore(cr);
    });
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    auto dc = GetDC_(hdc);
    if (!dc) return FALSE;
    RECT r = Normalized(left, top, right, bottom);
    // The width and height arguments are the full diameters of the corner ellipse. Their sign is
    // ignored and they are limited to the rectangle, so 20 on a 10-pixel side gives a radius of 5.
    double rx = std::min(std::abs(width), static_cast<int>(r.right - r.left)) / 2.0;
    double ry = std::min(std::abs(height), static_cast<int>(r.bottom - r.top)) / 2.0;
    FillAndStroke(*dc, r, [&](cairo_t* cr) {
        double l = r.left + 0.5, t = r.top + 0.5, rt = r.right - 0.5, b = r.bottom - 0.5;
        if (rx < 1 || ry < 1) {
            cairo_rectangle(cr, l, t, rt - l, b - t);
            return;
        }
        auto corner = [&](double cx, double cy, double a0) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, rx, ry);
            cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
            cairo_restore(cr);
        };
        // Starts without a current point, so that no line leads into the first arc. The later arcs
        // are joined by the straight sides that Cairo adds between them, which is why the corners
        // must go round in order.
        cairo_new_sub_path(cr);
        corner(rt - rx, t + ry, -M_PI / 2);
        corner(rt - rx, b - ry, 0);
        corner(l + rx, b - ry, M_PI / 2);
        corner(l + rx, t + ry, M_PI);
        cairo_close_path(cr);
    });
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
    auto dc = GetDC_(hdc);
    if (!dc || !apt || cpt < 2) return FALSE;
    // Points name pixels while the extent is half-open, hence the added 1. The points (2, 3), (8,
    // 3) and (5, 9) give {2, 3, 9, 10}.
    RECT extent{apt[0].x, apt[0].y, apt[0].x + 1, apt[0].y + 1};
    for (int i = 1; i < cpt; ++i) {
        extent.left = std::min(extent.left, apt[i].x);
        extent.top = std::min(extent.top, apt[i].y);
        extent.right = std::max(extent.right, apt[i].x + 1);
        extent.bottom = std::max(extent.bottom, apt[i].y + 1);
    }
    FillAndStroke(*dc, extent, [&](cairo_t* cr) {
        cairo_move_to(cr, apt[0].x + 0.5, apt[0].y + 0.5);
        for (int i = 1; i < cpt; ++i) cairo_line_to(cr, apt[i].x + 0.5, apt[i].y + 0.5);
        cairo_close_path(cr);
    });
    return TRUE;
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    auto dc = GetDC_(hDC);
    auto brush = GetBrush(hbr);
    // The values 1 to 31 also work as brushes here, because GetBrush turns them into system colour
    // brushes. An empty rectangle still returns 1.
    if (!dc || !lprc || !brush) return 0;
    FillWithBrush(*dc, *lprc, *brush);
    return 1;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    auto dc = GetDC_(hDC);
    auto brush = GetBrush(hbr);
    if (!dc || !lprc || !brush) return 0;
    const RECT& r = *lprc;
    if (r.right <= r.left || r.bottom <= r.top) return 1;
    FillWithBrush(*dc, RECT{r.left, r.top, r.right, r.top + 1}, *brush);
    FillWithBrush(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, *brush);
    // The side strips leave out the rows already painted. For {0, 0, 10, 5} the top and bottom
    // take rows 0 and 4, and the sides take only rows 1 to 3.
    FillWithBrush(*dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, *brush);
    FillWithBrush(*dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, *brush);
    return 1;
}

BOOL InvertRect(HDC hDC, const RECT* lprc) {
    auto dc = GetDC_(hDC);
    if (!dc || !lprc) return FALSE;
    RasterPattern(*dc, *lprc, RopCode(DSTINVERT), nullptr);
    return TRUE;
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc) {
    auto dc = GetDC_(hDC);
    if (!dc || !lprc) return FALSE;
    // A dotted frame XORed onto the pixels, so that drawing it twice removes it.
    RECT r = dc->ToSurface(*lprc);
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
    Surface& s = *dc->Surface();
    std::lock_guard lock(s.Mutex());
    const Region& clip = dc->SurfaceClip();
    s.BeginRaw();
    auto flip = [&](int x, int y) {
        // Parity is taken from surface coordinates, so the same rectangle always hits the same
        // pixels. The mask inverts the colour bits and leaves the top byte alone.
        if (((x + y) & 1) == 0 && clip.Contains(x, y)) s.Row(y)[x] ^= 0xFFFFFF;
    };
    for (int x = r.left; x < r.right; ++x) {
        flip(x, r.top);
        // In a rectangle one pixel high both edges are the same row, and a second flip would
        // cancel the first. The vertical loop guards a single column in the same way and skips the
        // corners done here.
        if (r.bottom - 1 > r.top) flip(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        flip(r.left, y);
        if (r.right - 1 > r.left) flip(r.right - 1, y);
    }
    s.EndRaw();
    s.AddDirty(r);
    return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT flags) {
    auto dc = GetDC_(hdc);
    if (!dc || !qrc) return FALSE;
    RECT r = *qrc;
    auto line = [&](RECT seg, int colorIndex) { FillSolid(*dc, seg, GetSysColor(colorIndex)); };
    // One ring: top-left colour on the left and top sides, bottom-right colour on the others.
    auto ring = [&](int tl, int br) {
        if (r.right <= r.left || r.bottom <= r.top) return;
        if (flags & BF_BOTTOM) line(RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
        if (flags & BF_RIGHT) line(RECT{r.right - 1, r.top, r.right, r.bottom}, br);
        // Top and left stop one pixel short where they meet a drawn right or bottom side, which
        // leaves those two corners in the bottom-right colour.
        if (flags & BF_TOP) line(RECT{r.left, r.top, r.right - ((flags & BF_RIGHT) ? 1 : 0), r.top + 1}, tl);
        if (flags & BF_LEFT)
            line(RECT{r.left, r.top, r.left + 1, r.bottom - ((flags & BF_BOTTOM) ? 1 : 0)}, tl);
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_RIGHT) --r.right;
        if (flags & BF_BOTTOM) --r.bottom;
    };
    UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    if (flags & BF_MONO) {
        // Monochrome and flat edges ignore raised or sunken: either layer alone gives one ring,
        // and both together add a second in the background colour.
        if (outer || inner) ring(COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
        if (outer && inner) ring(COLOR_WINDOW, COLOR_WINDOW);
    } else if (flags & BF_FLAT) {
        if (outer || inner) ring(COLOR_BTNSHADOW, COLOR_BTNSHADOW);
        if (outer && inner) ring(COLOR_BTNFACE, COLOR_BTNFACE);
    } else {
        if (outer == BDR_RAISEDOUTER)
            ring(COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        else if (outer == BDR_SUNKENOUTER)
            ring(COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
        if (inner == BDR_RAISEDINNER)
            ring(COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
        else if (inner == BDR_SUNKENINNER)
            ring(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    if ((flags & BF_MIDDLE) && r.left < r.right && r.top < r.bottom)
        FillSolid(*dc, r, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    // The caller's rectangle changes only on request. With all four sides and two rings, {0, 0,
    // 10, 10} comes back as {2, 2, 8, 8}.
    if (flags & BF_ADJUST) *qrc = r;
    return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
    auto dc = GetDC_(hdc);
    auto brush = GetBrush(hbr);
    // The handle is checked separately because CopyRegion returns an empty region for a bad one. A
    // valid empty region paints nothing and succeeds.
    if (!dc || !brush || !GetRegion(hrgn)) return FALSE;
    Region region = CopyRegion(hrgn);
    for (const RECT& r : region.Rects()) FillWithBrush(*dc, r, *brush);
    return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h) {
    auto dc = GetDC_(hdc);
    auto brush = GetBrush(hbr);
    if (!dc || !brush || !GetRegion(hrgn) || w < 0 || h < 0) return FALSE;
    // The frame is what the region loses when it shrinks by w and h on every side.
    Region region = CopyRegion(hrgn);
    Region inner = region;
    for (auto [dx, dy] : {std::pair{w, 0}, std::pair{-w, 0}, std::pair{0, h}, std::pair{0, -h}}) {
        // Each shift starts from the full region, not from the shrunken one, so the offsets don't
        // add up. For a span of 0 to 10 with w = 2, the shifts 2 to 12 and -2 to 8 leave 2 to 8,
        // and the frame is 0 to 2 and 8 to 10.
        Region moved = region;
        moved.Offset(dx, dy);
        inner = Region::Combine(inner, moved, RegionOp::kAnd);
    }
    Region frame = Region::Combine(region, inner, RegionOp::kDiff);
    for (const RECT& r : frame.Rects()) FillWithBrush(*dc, r, *brush);
    return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN hrgn) {
    auto dc = GetDC_(hdc);
    if (!dc || !GetRegion(hrgn)) return FALSE;
    Region region = CopyRegion(hrgn);
    // This relies on the region's rectangles not overlapping, since a pixel inverted twice returns
    // to its old value.
    for (const RECT& r : region.Rects()) RasterPattern(*dc, r, RopCode(DSTINVERT), nullptr);
    return TRUE;
}
