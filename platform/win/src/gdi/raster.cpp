/*
 * Computes pixels directly in surface rows, without going through Cairo. A brush is first expanded
 * into PatternPixels, which RasterPattern samples in surface coordinates, while ReadSource hands
 * back a source block already scaled, mirrored and converted for the destination. FillSolid and
 * RasterPattern keep one order: lock the surface, map the logical rectangle to surface
 * coordinates, enter raw access, write and mark dirty each clipped part, leave raw access.
 * ReadSource changes neither surface and takes no lock itself.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace px::win {

PatternPixels::PatternPixels(const DeviceContext& dc, const BrushObject* brush) {
    const DcState& s = dc.State();
    // Without a brush the tile stays empty and the solid value 0, so every pixel of the pattern
    // reads as black.
    if (!brush || brush->style == BS_NULL) return;
    orgX_ = dc.Origin().x + s.brushOrg.x;
    orgY_ = dc.Origin().y + s.brushOrg.y;
    // A solid brush needs no tile; At returns the single value whenever the tile is empty.
    if (brush->style == BS_SOLID) {
        solid_ = ColorToPixel(brush->dcBrush ? s.dcBrushColor : brush->color);
        return;
    }
    if (brush->style == BS_HATCHED) {
        // The gaps between the hatch lines take the DC's background colour at this moment, so the
        // tile holds for this one operation and is not kept with the brush.
        w_ = h_ = 8;
        tile_.resize(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile_[static_cast<size_t>(y) * 8 + x] =
                    ColorToPixel(HatchPixelSet(brush->hatch, x, y) ? brush->color : s.bkColor);
        return;
    }
    if (brush->style == BS_PATTERN && brush->pattern) {
        const Surface& p = *brush->pattern;
        w_ = p.Width();
        h_ = p.Height();
        tile_.resize(static_cast<size_t>(w_) * h_);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                uint32_t v = p.Row(y)[x] & 0xFFFFFF;
                // Monochrome patterns take the DC's text colour for black, background for white.
                if (p.Monochrome()) v = ColorToPixel(v ? s.bkColor : s.textColor);
                tile_[static_cast<size_t>(y) * w_ + x] = v;
            }
    }
}

// The result measures |dw| x |dh|. If either is zero it is empty and the loops that divide by it
// do not run.
SourcePixels ReadSource(DeviceContext& src, int sx, int sy, int sw, int sh, DeviceContext& dst, int dw,
                        int dh) {
    SourcePixels out;
    out.width = std::abs(dw);
    out.height = std::abs(dh);
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    Surface& s = *src.Surface();
    const bool smooth =
        dst.State().stretchMode == HALFTONE && (std::abs(sw) != out.width || std::abs(sh) != out.height);
    const bool monoToColour = s.Monochrome() && !dst.Surface()->Monochrome();
    const bool colourToMono = !s.Monochrome() && dst.Surface()->Monochrome();
    const uint32_t srcBk = ColorToPixel(src.State().bkColor);
    const uint32_t dstText = ColorToPixel(dst.State().textColor);
    const uint32_t dstBk = ColorToPixel(dst.State().bkColor);
    // A negative size on one side only mirrors; on both it cancels out.
    bool mirrorX = (sw < 0) != (dw < 0);
    bool mirrorY = (sh < 0) != (dh < 0);
    int aw = std::abs(sw), ah = std::abs(sh);
    // A negative size extends to the left of the start: sx = 10 with sw = -4 becomes sx = 6 and aw
    // = 4, the columns 6 to 9. The direction is kept in mirrorX, so from here on sizes are
    // positive.
    if (sw < 0) sx -= aw;
    if (sh < 0) sy -= ah;
    auto fetch = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= s.Width() || y >= s.Height()) return 0;
        return s.Row(y)[x];
    };
    // Going to monochrome, pixels equal to the source DC's background turn white and all others
    // black. Going to colour, white becomes the destination's background and black its text
    // colour. Between like surfaces the value passes unchanged.
    auto convert = [&](uint32_t v) {
        if (monoToColour) return (v & 0xFFFFFF) ? dstBk : dstText;
        if (colourToMono) return (v & 0xFFFFFF) == srcBk ? 0xFFFFFFu : 0u;
        return v;
    };
    if (!smooth) {
        // Nearest pixel: the source column of every destination column, computed once
        // (-1 outside the source, which reads black).
        std::vector<int> columns(static_cast<size_t>(out.width));
        for (int x = 0; x < out.width; ++x) {
            int ox = mirrorX ? out.width - 1 - x : x;
            // Multiplying before dividing, in 64 bits, keeps the precision without overflow: 4
            // source columns over 8 destination columns put ox = 5 at 5 * 4 / 8 = 2.
            int sxx = sx + static_cast<int>(static_cast<int64_t>(ox) * aw / out.width);
            columns[static_cast<size_t>(x)] = sxx >= 0 && sxx < s.Width() ? sxx : -1;
        }
        for (int y = 0; y < out.height; ++y) {
            int oy = mirrorY ? out.height - 1 - y : y;
            int syy = sy + static_cast<int>(static_cast<int64_t>(oy) * ah / out.height);
            uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * out.width;
            if (syy < 0 || syy >= s.Height()) continue;  // stays black
            const uint32_t* row = s.Row(syy);
            for (int x = 0; x < out.width; ++x) {
                int c = columns[static_cast<size_t>(x)];
                dst[x] = convert(c < 0 ? 0 : row[c]);
            }
        }
        return out;
    }
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int ox = mirrorX ? out.width - 1 - x : x;
            int oy = mirrorY ? out.height - 1 - y : y;
            // Area average over the source pixels that map onto this one.
            double fx0 = sx + static_cast<double>(ox) * aw / out.width,
                   fx1 = sx + static_cast<double>(ox + 1) * aw / out.width;
            double fy0 = sy + static_cast<double>(oy) * ah / out.height,
                   fy1 = sy + static_cast<double>(oy + 1) * ah / out.height;
            // Every source pixel touched counts fully. Shrinking 3 columns to 2 gives the spans 0
            // to 1.5 and 1.5 to 3, hence columns 0-1 and 1-2, with the middle one in both. The
            // lower bound of one pixel keeps n above zero for the division.
            int x0 = static_cast<int>(std::floor(fx0)),
                x1 = std::max(x0 + 1, static_cast<int>(std::ceil(fx1)));
            int y0 = static_cast<int>(std::floor(fy0)),
                y1 = std::max(y0 + 1, static_cast<int>(std::ceil(fy1)));
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    uint32_t p = fetch(xx, yy);
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                    ++n;
                }
            // The average is taken before the conversion, so a monochrome destination compares the
            // averaged colour, not the single pixels, with the source background.
            out.pixels[static_cast<size_t>(y) * out.width + x] =
                convert(((r / n) << 16) | ((g / n) << 8) | (b / n));
        }
    }
    return out;
}

void FillSolid(DeviceContext& dc, const RECT& logical, COLORREF color) {
    Surface& s = *dc.Surface();
    std::lock_guard lock(s.Mutex());
    // The value is computed once for the whole fill; a monochrome surface needs it reduced to its
    // own two pixel values first.
    uint32_t v = s.Monochrome() ? MonoPixel(ColorToPixel(color)) : ColorToPixel(color);
    RECT area = dc.ToSurface(logical);
    s.BeginRaw();
    ForEachClipped(dc, area, [&](const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y) std::fill(s.Row(y) + r.left, s.Row(y) + r.right, v);
        s.AddDirty(r);
    });
    s.EndRaw();
}

void RasterPattern(DeviceContext& dc, const RECT& logical, uint8_t code, const BrushObject* brush) {
    Surface& s = *dc.Surface();
    std::lock_guard lock(s.Mutex());
    PatternPixels pattern(dc, brush);
    RECT area = dc.ToSurface(logical);
    s.BeginRaw();
    ForEachClipped(dc, area, [&](const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* row = s.Row(y);
            // There is no source here, so operations that use one see zero bits. The mask clears
            // the top byte, which an inverting code would set: 0x55 on white gives 0xFF000000 and
            // stores 0.
            for (int x = r.left; x < r.right; ++x)
                row[x] = Rop3(code, pattern.At(x, y), 0, row[x]) & 0xFFFFFF;
        }
        s.AddDirty(r);
    });
    s.EndRaw();
    // A coloured brush can leave values other than black and white, so a monochrome surface is
    // normalised once the writing is done.
    if (s.Monochrome()) s.NormalizeMono(area);
}

}  // namespace px::win
