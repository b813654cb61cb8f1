/*
 * Scales pictures by averaging boxes of source pixels, and blends single pixels over a solid
 * colour. AreaAverage takes the edges of each box from SourceStart, sums the box with alpha as the
 * weight and stores the result as straight alpha. OverBackground works on one pixel alone and
 * shares no state with it.
 */
#include "gdiplus_pixels.h"

#include <algorithm>

namespace px::win::gdiplus {
namespace {

// The first source column (or row) of destination pixel `i` of `count` covering `span` source pixels.
int SourceStart(int i, int span, int count) {
    // With 10 source columns onto 4, the starts are 0, 2, 5 and 7, and i = count gives 10, so
    // neighbouring boxes meet without gap or overlap.
    return static_cast<int>(static_cast<int64_t>(i) * span / count);
}

}  // namespace

Image AreaAverage(const Image& picture, int width, int height) {
    Image out;
    out.width = width;
    out.height = height;
    out.hasAlpha = picture.hasAlpha;
    out.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const int top = SourceStart(y, picture.height, height);
        // When enlarging, two starts can coincide; the box still keeps one row, so count below is
        // never zero.
        const int bottom = std::max(top + 1, SourceStart(y + 1, picture.height, height));
        for (int x = 0; x < width; ++x) {
            const int left = SourceStart(x, picture.width, width);
            const int right = std::max(left + 1, SourceStart(x + 1, picture.width, width));
            // Colours weighted by alpha, so transparent pixels lend the average no colour.
            uint64_t sum[3] = {}, alpha = 0;
            for (int v = top; v < bottom; ++v)
                for (int u = left; u < right; ++u) {
                    const uint32_t p = picture.At(u, v);
                    const uint32_t a = p >> 24;
                    alpha += a;
                    for (int c = 0; c < 3; ++c) sum[c] += ((p >> (8 * c)) & 0xFF) * a;
                }
            const uint64_t count = static_cast<uint64_t>(bottom - top) * (right - left);
            // Adding half the divisor rounds to nearest: alphas 255 and 0 give (255 + 1) / 2 =
            // 128, while the colour stays that of the opaque pixel.
            uint32_t pixel = static_cast<uint32_t>((alpha + count / 2) / count) << 24;
            if (alpha)
                for (int c = 0; c < 3; ++c)
                    pixel |= static_cast<uint32_t>((sum[c] + alpha / 2) / alpha) << (8 * c);
            out.pixels[static_cast<size_t>(y) * width + x] = pixel;
        }
    }
    return out;
}

uint32_t OverBackground(uint32_t pixel, uint32_t background) {
    const uint32_t a = pixel >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (pixel >> shift) & 0xFF, d = (background >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

}  // namespace px::win::gdiplus
