// Pixel work of the GDI+ images: premultiplying, sampling a part of a picture at another size,
// and the area average of thumbnails. Pictures are px::win::Image (straight alpha).
#pragma once

#include <cstdint>

#include "image/image.h"

namespace px::win::gdiplus {

// (sx, sy, sw, sh) of `picture` sampled into a width x height block of premultiplied 0xAARRGGBB
// words, each the nearest source pixel to its centre; outside the picture is transparent.
Image SamplePremultiplied(const Image& picture, int sx, int sy, int sw, int sh, int width, int height);

// The whole picture scaled to width x height: each pixel the average, weighted by alpha, of
// the source pixels it covers (the nearest one when it covers none). Straight alpha.
Image AreaAverage(const Image& picture, int width, int height);

// A straight-alpha pixel blended over an opaque 0x00RRGGBB background.
uint32_t OverBackground(uint32_t pixel, uint32_t background);

}  // namespace px::win::gdiplus
