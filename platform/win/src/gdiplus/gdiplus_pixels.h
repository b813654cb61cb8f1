// The pixels behind the GDI+ images: the decoded picture, its premultiplied surface for drawing,
// and the area average of thumbnails.
#pragma once

#include <cstdint>

#include "image/image.h"
#include "surface.h"

namespace px::win::gdiplus {

// A loaded picture, never changed once made, so that clones share it.
struct Picture {
    explicit Picture(Image decoded)
        : image(std::move(decoded)), surface(Surface::FromImage(image, Surface::Format::kArgb)) {}

    const Image image;         // straight alpha
    const SurfacePtr surface;  // premultiplied, for drawing
};

// The whole picture scaled to width x height: each pixel the average, weighted by alpha, of
// the source pixels it covers (the nearest one when it covers none). Straight alpha.
Image AreaAverage(const Image& picture, int width, int height);

// A straight-alpha pixel blended over an opaque 0x00RRGGBB background.
uint32_t OverBackground(uint32_t pixel, uint32_t background);

}  // namespace px::win::gdiplus
