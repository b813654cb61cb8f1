// BitBlt, StretchBlt, PatBlt, TransparentBlt, AlphaBlend, GetPixel and SetPixel.
#include <algorithm>
#include <mutex>
#include <vector>

#include "raster.h"

using namespace px::win;

namespace {

// Destination rectangle in surface coordinates for a possibly negative size.
RECT DestArea(const DeviceContext& dc, int x, int y, int w, int h) {
    // A negative size extends left or up from the start point: x = 10 with w = -4 gives left 6 and
    // right 10. The mirroring itself is lost here, so callers pass the signed sizes to ReadLocked
    // separately.
    RECT r{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
    return dc.ToSurface(r);
}

// Reads the source block with the source surface locked (it may be another thread's window).
SourcePixels ReadLocked(DeviceContext& src, int xSrc, int ySrc, int wSrc, int hSrc, DeviceContext& dst, int w,
                        int h) {
    // The lock ends with this call, before WriteBlock or CopyBlock locks the destination. The two
    // locks are therefore not held together on this path, which also serves blits within one
    // surface.
    std::lock_guard lock(src.Surface()->Mutex());
    src.Surface()->BeginRaw();
    // The start point is moved to surface coordinates, while sizes keep their sign so that
    // ReadSource can tell a mirrored block. The DC `dst` and w x h describe the block wanted, not
    // the place it goes to.
    return ReadSource(src, xSrc + src.OffsetX(), ySrc + src.OffsetY(), wSrc, hSrc, dst, w, h);
}

// Writes `combine(source pixel, destination pixel, x, y)` over the clipped destination.
template <typename F>
void WriteBlock(DeviceContext& dst, const RECT& area, const SourcePixels& src, F combine) {
    Surface& s = *dst.Surface();
    std::lock_guard lock(s.Mutex());
    s.BeginRaw();
    // Each r is a visible part of `area` in surface coordinates. The block starts at the corner of
    // `area`, so its indices subtract area.left and area.top, while `combine` gets x and y as
    // surface coordinates.
    ForEachClipped(dst, area, [&](const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* row = s.Row(y);
            for (int x = r.left; x < r.right; ++x)
                row[x] = combine(src.At(x - area.left, y - area.top), row[x], x, y);
        }
        s.AddDirty(r);
    });
    s.EndRaw();
}

// The SRCCOPY case of writeBlock: whole row segments at once.
void CopyBlock(DeviceContext& dst, const RECT& area, const SourcePixels& src) {
    // No pixel is converted or combined here, so the block must already be in the destination's
    // format. With area.left = 10, r.left = 14, width 20 and the third row, copying starts at
    // index 2 * 20 + 4 = 44.
    Surface& s = *dst.Surface();
    std::lock_guard lock(s.Mutex());
    s.BeginRaw();
    ForEachClipped(dst, area, [&](const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y)
            std::copy_n(&src.pixels[static_cast<size_t>(y - area.top) * src.width + (r.left - area.left)],
                        r.right - r.left, s.Row(y) + r.left);
        s.AddDirty(r);
    });
    s.EndRaw();
}

// SRCCOPY between two surfaces of one format without smoothing or mirroring (painting a picture
// into a window): each destination pixel read straight from its source pixel, only where the
// clip lets it land, with no block read first. False when the case is not this one.
bool CopyDirect(DeviceContext& dst, const RECT& area, DeviceContext& src, int sx, int sy, int sw, int sh) {
    Surface& from = *src.Surface();
    Surface& to = *dst.Surface();
    const int dw = area.right - area.left, dh = area.bottom - area.top;
    // HALFTONE only matters when the size changes; a 1:1 copy in that mode still takes the direct
    // path.
    const bool smooth = dst.State().stretchMode == HALFTONE && (sw != dw || sh != dh);
    // Within one surface, writing could overwrite source pixels that are still to be read, so that
    // case needs the block read first. The size test also keeps mirrored sources out of the column
    // and row arithmetic below.
    if (&from == &to || smooth || sw <= 0 || sh <= 0 || from.Monochrome() != to.Monochrome()) return false;
    sx += src.OffsetX();
    sy += src.OffsetY();
    // Both mutexes are taken together with deadlock avoidance, because another thread may be
    // copying between the same two surfaces in the opposite direction.
    std::scoped_lock lock(from.Mutex(), to.Mutex());
    from.BeginRaw();
    to.BeginRaw();
    // The source column of every destination column (-1 outside the source: black).
    std::vector<int> columns(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x) {
        // The product is formed in 64 bits so large sizes don't overflow. Stretching sw = 4 to dw
        // = 8 maps x = 5 to 5 * 4 / 8 = 2, so each source column is repeated twice. The caller's
        // positive wDest keeps dw from being zero.
        const int c = sx + static_cast<int>(static_cast<int64_t>(x) * sw / dw);
        columns[static_cast<size_t>(x)] = c >= 0 && c < from.Width() ? c : -1;
    }
    ForEachClipped(dst, area, [&](const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* out = to.Row(y);
            const int sourceRow = sy + static_cast<int>(static_cast<int64_t>(y - area.top) * sh / dh);
            if (sourceRow < 0 || sourceRow >= from.Height()) {
                // Rows above or below the source become black, like the columns marked -1. They
                // still belong to the dirty rectangle added after the loop.
                std::fill(out + r.left, out + r.right, 0u);
                continue;
            }
            const uint32_t* in = from.Row(sourceRow);
            for (int x = r.left; x < r.right; ++x) {
                const int c = columns[static_cast<size_t>(x - area.left)];
                out[x] = c < 0 ? 0 : in[c];
            }
        }
        to.AddDirty(r);
    });
    to.EndRaw();
    return true;
}

BOOL StretchWithRop(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                    int wSrc, int hSrc, DWORD rop) {
    auto dst = GetDC_(hdcDest);
    if (!dst) return FALSE;
    uint8_t code = RopCode(rop);
    // Operations that ignore the source are handed on before hdcSrc is looked up, so they work
    // with a null source DC.
    if (!RopUsesSource(code)) return PatBlt(hdcDest, xDest, yDest, wDest, hDest, rop);
    auto src = GetDC_(hdcSrc);
    // Negative sizes pass, since they mean mirroring, but a zero in either rectangle fails the
    // call.
    if (!src || wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0) return FALSE;
    if (!ImageSizeAllowed(std::abs(wDest), std::abs(hDest))) return FALSE;
    RECT area = DestArea(*dst, xDest, yDest, wDest, hDest);
    // A mirrored destination has to go through ReadLocked, because DestArea has already dropped
    // the signs. CopyDirect may still decline, in which case nothing has been drawn yet.
    if (code == RopCode(SRCCOPY) && wDest > 0 && hDest > 0 &&
        CopyDirect(*dst, area, *src, xSrc, ySrc, wSrc, hSrc))
        return TRUE;
    SourcePixels pixels = ReadLocked(*src, xSrc, ySrc, wSrc, hSrc, *dst, wDest, hDest);
    if (code == RopCode(SRCCOPY)) {
        CopyBlock(*dst, area, pixels);
    } else {
        // The pattern gets a null brush when the operation doesn't depend on it; Rop3 then yields
        // the same result whatever At returns.
        PatternPixels pattern(*dst, RopUsesPattern(code) ? dst->State().brush.get() : nullptr);
        WriteBlock(*dst, area, pixels,
                   [&](uint32_t s, uint32_t d, int x, int y) { return Rop3(code, pattern.At(x, y), s, d); });
    }
    if (dst->Surface()->Monochrome()) dst->Surface()->NormalizeMono(area);
    return TRUE;
}

}  // namespace

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    return StretchWithRop(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop) {
    return StretchWithRop(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    auto dc = GetDC_(hdc);
    if (!dc) return FALSE;
    uint8_t code = RopCode(rop);
    // Without a source DC these operations can't be computed. StretchWithRop forwards only codes
    // that pass this test.
    if (RopUsesSource(code)) return FALSE;
    // A zero width or height gives an empty rectangle and still returns TRUE, unlike the source
    // blits.
    RECT r{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
    const BrushObject* brush = dc->State().brush.get();
    // 0xF0 is the PATCOPY operation, whose result is the pattern alone, so a solid brush reduces
    // to a plain fill. A DC brush takes its colour from the DC at this moment, not from the brush
    // object.
    if (code == 0xF0 && brush && brush->style == BS_SOLID) {
        FillSolid(*dc, r, brush->dcBrush ? dc->State().dcBrushColor : brush->color);
        return TRUE;
    }
    // A null brush draws nothing, which counts as success. Operations that don't use the pattern,
    // such as DSTINVERT, carry on without needing a brush.
    if (RopUsesPattern(code) && (!brush || brush->style == BS_NULL)) return TRUE;
    RasterPattern(*dc, r, code, brush);
    return TRUE;
}

BOOL TransparentBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                    int wSrc, int hSrc, UINT crTransparent) {
    auto dst = GetDC_(hdcDest);
    auto src = GetDC_(hdcSrc);
    // Mirroring isn't supported here: negative sizes fail like zero ones.
    if (!dst || !src || wDest <= 0 || hDest <= 0 || wSrc <= 0 || hSrc <= 0) return FALSE;
    if (!ImageSizeAllowed(wDest, hDest)) return FALSE;
    // The key is compared with the source's own pixels, before any format conversion.
    const uint32_t key = ColorToPixel(crTransparent);
    // Passing the source as its own target keeps its pixel format. Both reads use the same
    // rectangles, so one index finds the same spot in `raw` and `converted`.
    SourcePixels raw = ReadLocked(*src, xSrc, ySrc, wSrc, hSrc, *src, wDest, hDest);
    SourcePixels converted = ReadLocked(*src, xSrc, ySrc, wSrc, hSrc, *dst, wDest, hDest);
    RECT area = DestArea(*dst, xDest, yDest, wDest, hDest);
    WriteBlock(*dst, area, converted, [&](uint32_t s, uint32_t d, int x, int y) {
        // The top byte is masked off because it isn't part of the colour. A match keeps the
        // destination pixel d.
        return (raw.At(x - area.left, y - area.top) & 0xFFFFFF) == key ? d : s;
    });
    return TRUE;
}

BOOL AlphaBlend(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, BLENDFUNCTION ftn) {
    auto dst = GetDC_(hdcDest);
    auto src = GetDC_(hdcSrc);
    if (!dst || !src || ftn.BlendOp != AC_SRC_OVER || wDest <= 0 || hDest <= 0 || wSrc <= 0 || hSrc <= 0)
        return FALSE;
    if (!ImageSizeAllowed(wDest, hDest)) return FALSE;
    SourcePixels pixels = ReadLocked(*src, xSrc, ySrc, wSrc, hSrc, *dst, wDest, hDest);
    RECT area = DestArea(*dst, xDest, yDest, wDest, hDest);
    const uint32_t k = ftn.SourceConstantAlpha;
    const bool perPixel = (ftn.AlphaFormat & AC_SRC_ALPHA) != 0;
    WriteBlock(*dst, area, pixels, [&](uint32_t s, uint32_t d, int, int) {
        // Adding 127 before dividing by 255 rounds to nearest: pixel alpha 128 with k = 128 gives
        // (16384 + 127) / 255 = 64.
        uint32_t sa = perPixel ? ((s >> 24) * k + 127) / 255 : k;
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            // Blue, green and red are handled at shifts 0, 8 and 16; the top byte of the result
            // stays 0. With constant alpha 64, source 200 over destination 100 gives (12800 +
            // 19100 + 127) / 255 = 125.
            uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
            // Per-pixel alpha sources are premultiplied; a constant alpha scales them too.
            uint32_t v = perPixel ? (sc * k + 127) / 255 + (dc * (255 - sa) + 127) / 255
                                  : (sc * k + dc * (255 - k) + 127) / 255;
            // A source whose colour exceeds its alpha can push the sum past 255. Colour 255 with
            // alpha 0 over 255 gives 510, which would spill into the next channel without this
            // limit.
            out |= std::min<uint32_t>(v, 255) << shift;
        }
        return out;
    });
    return TRUE;
}

namespace {

// Runs f(surface, x, y) on one visible pixel with the surface locked.
template <typename F>
COLORREF AtPixel(HDC hdc, int x, int y, F f) {
    auto dc = GetDC_(hdc);
    if (!dc) return CLR_INVALID;
    int sx = x + dc->OffsetX(), sy = y + dc->OffsetY();
    Surface& s = *dc->Surface();
    std::lock_guard lock(s.Mutex());
    // SurfaceClip is cut to the surface, so this test also keeps the row and column that f uses
    // within bounds.
    if (!dc->SurfaceClip().Contains(sx, sy)) return CLR_INVALID;
    s.BeginRaw();
    return f(s, sx, sy);
}

}  // namespace

COLORREF GetPixel(HDC hdc, int x, int y) {
    return AtPixel(hdc, x, y, [](Surface& s, int sx, int sy) { return PixelToColor(s.Row(sy)[sx]); });
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    return AtPixel(hdc, x, y, [color](Surface& s, int sx, int sy) {
        // A monochrome surface stores only black or white. The return value is built from the
        // stored v, so the caller learns the colour really set, not the one asked for.
        uint32_t v = s.Monochrome() ? MonoPixel(ColorToPixel(color)) : ColorToPixel(color);
        s.Row(sy)[sx] = v;
        s.EndRaw();
        s.AddDirty(RECT{sx, sy, sx + 1, sy + 1});
        return PixelToColor(v);
    });
}
