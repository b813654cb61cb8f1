// Raster operations done on the pixels themselves: the ternary raster operations of BitBlt
// and PatBlt (pattern, source, destination), solid fills and XOR inversions, always cut to the
// DC's clip region.
#pragma once

#include <vector>

#include "device_context.h"

namespace px::win {

// Any of the 256 ternary operations; bit (P*4 + S*2 + D) of `code` is the result for one
// combination of input bits.
inline uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    switch (code) {
        case 0x00: return 0;
        case 0xFF: return 0xFFFFFFFFu;
        case 0xCC: return s;
        case 0xF0: return p;
        case 0x66: return s ^ d;
        case 0x88: return s & d;
        case 0xEE: return s | d;
        case 0x5A: return p ^ d;
        case 0x55: return ~d;
        case 0x33: return ~s;
        case 0x44: return s & ~d;
        case 0x11: return ~(s | d);
        case 0xC0: return p & s;
        case 0xBB: return ~s | d;
        case 0xFB: return p | ~s | d;
        default: break;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

constexpr uint8_t RopCode(DWORD rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }
constexpr bool RopUsesSource(uint8_t code) { return ((code >> 2) ^ code) & 0x33; }
constexpr bool RopUsesPattern(uint8_t code) { return ((code >> 4) ^ code) & 0x0F; }

// The pixels of a brush for raster operations, tiled from the brush origin.
class PatternPixels {
public:
    PatternPixels(const DeviceContext& dc, const BrushObject* brush);
    uint32_t At(int sx, int sy) const {  // surface coordinates
        if (tile_.empty()) return solid_;
        int x = ((sx - orgX_) % w_ + w_) % w_;
        int y = ((sy - orgY_) % h_ + h_) % h_;
        return tile_[static_cast<size_t>(y) * w_ + x];
    }

private:
    uint32_t solid_ = 0;
    std::vector<uint32_t> tile_;
    int w_ = 1, h_ = 1, orgX_ = 0, orgY_ = 0;
};

// Pixels read from a source, already in the destination's format.
struct SourcePixels {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Copies a w x h block (surface coordinates, clamped reads return black) out of the source
// DC's surface, converting monochrome and colour the way BitBlt does between the two DCs.
// `stretchTo` scales it (nearest pixel, or smoothing in HALFTONE mode); negative source sizes
// mirror.
SourcePixels ReadSource(DeviceContext& src, int sx, int sy, int sw, int sh, DeviceContext& dst, int dw,
                        int dh);

// Calls f(rect) for the parts of `area` (surface coordinates) inside the DC's clip.
template <typename F>
void ForEachClipped(DeviceContext& dc, const RECT& area, F f) {
    for (const RECT& c : dc.SurfaceClip().Rects()) {
        RECT r{std::max(c.left, area.left), std::max(c.top, area.top), std::min(c.right, area.right),
               std::min(c.bottom, area.bottom)};
        if (r.left < r.right && r.top < r.bottom) f(r);
    }
}

// Fills a logical rectangle with one colour (no Cairo round trip; the common case of
// FillRect with a solid brush).
void FillSolid(DeviceContext& dc, const RECT& logical, COLORREF color);
// XORs a logical rectangle with a pattern (the PATINVERT of PatBlt).
void RasterPattern(DeviceContext& dc, const RECT& logical, uint8_t code, const BrushObject* brush);

}  // namespace px::win
