#include "gdiplus_pixels.h"

#include <algorithm>

namespace px::win::gdiplus {
namespace {

uint32_t Premultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    uint32_t out = a << 24;
    for (int shift = 0; shift <= 16; shift += 8) out |= ((((p >> shift) & 0xFF) * a + 127) / 255) << shift;
    return out;
}

// The first source column (or row) of destination pixel `i` of `count` covering `span` source pixels.
int SourceStart(int i, int span, int count) {
    return static_cast<int>(static_cast<int64_t>(i) * span / count);
}

}  // namespace

Image SamplePremultiplied(const Image& picture, int sx, int sy, int sw, int sh, int width, int height) {
    Image out;
    out.width = width;
    out.height = height;
    out.hasAlpha = true;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    // 64-bit positions: offsets and sizes come from callers and may be anything.
    std::vector<int64_t> columns(width);
    for (int x = 0; x < width; ++x) columns[x] = sx + (2LL * x + 1) * sw / (2LL * width);
    for (int y = 0; y < height; ++y) {
        const int64_t row = sy + (2LL * y + 1) * sh / (2LL * height);
        if (row < 0 || row >= picture.height) continue;
        uint32_t* target = out.pixels.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            if (columns[x] >= 0 && columns[x] < picture.width)
                target[x] = Premultiply(picture.at(static_cast<int>(columns[x]), static_cast<int>(row)));
    }
    return out;
}

Image AreaAverage(const Image& picture, int width, int height) {
    Image out;
    out.width = width;
    out.height = height;
    out.hasAlpha = picture.hasAlpha;
    out.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const int top = SourceStart(y, picture.height, height);
        const int bottom = std::max(top + 1, SourceStart(y + 1, picture.height, height));
        for (int x = 0; x < width; ++x) {
            const int left = SourceStart(x, picture.width, width);
            const int right = std::max(left + 1, SourceStart(x + 1, picture.width, width));
            // Colours weighted by alpha, so transparent pixels lend the average no colour.
            uint64_t sum[3] = {}, alpha = 0;
            for (int v = top; v < bottom; ++v)
                for (int u = left; u < right; ++u) {
                    const uint32_t p = picture.at(u, v);
                    const uint32_t a = p >> 24;
                    alpha += a;
                    for (int c = 0; c < 3; ++c) sum[c] += ((p >> (8 * c)) & 0xFF) * a;
                }
            const uint64_t count = static_cast<uint64_t>(bottom - top) * (right - left);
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
