// Graphics on a DC: pictures painted through the DC's Cairo context, as icons are.
#include <cstdint>

#include "device_context.h"
#include "gdiplus.h"
#include "gdiplus_pixels.h"

using namespace px::win;

namespace Gdiplus {

// The handle is merely stored here; DrawImage looks the DC up anew at each call.
Graphics::Graphics(HDC hdc) : LastStatus(hdc ? Ok : InvalidParameter), hdc_(hdc) {}

Graphics* Graphics::FromHDC(HDC hdc) { return new Graphics(hdc); }

Status Graphics::DrawImage(Image* image, const Rect& destRect) {
    // Checked here because the size is read from the image next. An image without a picture
    // reports 0 x 0, which the full overload refuses.
    if (!image) return Remember(InvalidParameter);
    return DrawImage(image, destRect, 0, 0, static_cast<INT>(image->GetWidth()),
                     static_cast<INT>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
    return DrawImage(image, Rect(x, y, width, height));
}

Status Graphics::DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth,
                           INT srcheight, Unit srcUnit, const ImageAttributes*) {
    if (!hdc_ || !image || !image->picture_ || srcUnit != UnitPixel || destRect.Width <= 0 ||
        destRect.Height <= 0 || srcwidth <= 0 || srcheight <= 0)
        return Remember(InvalidParameter);
    if (!ImageSizeAllowed(destRect.Width, destRect.Height)) return Remember(OutOfMemory);
    auto dc = GetDC_(hdc_);
    if (!dc) return Remember(InvalidParameter);
    const gdiplus::Picture& picture = *image->picture_;
    // A part wholly outside the picture draws nothing (and its offsets may be anything).
    const int64_t right = int64_t{srcx} + srcwidth, bottom = int64_t{srcy} + srcheight;
    if (right <= 0 || bottom <= 0 || srcx >= picture.image.width || srcy >= picture.image.height) return Ok;
    CairoDraw draw(*dc);
    if (draw.empty()) return Ok;
    cairo_t* cr = draw.Cr();
    // Without the clip, the paint would also show the parts of the picture around the requested
    // one.
    cairo_rectangle(cr, destRect.X, destRect.Y, destRect.Width, destRect.Height);
    cairo_clip(cr);
    cairo_translate(cr, destRect.X, destRect.Y);
    cairo_scale(cr, static_cast<double>(destRect.Width) / srcwidth,
                static_cast<double>(destRect.Height) / srcheight);
    // The source pixel (srcx, srcy) lands on the destination's corner. With srcx 10, srcwidth 16,
    // X 100 and Width 32, source column 12 starts at 100 + (12 - 10) * 2 = 104.
    cairo_set_source_surface(cr, picture.surface->Cairo(), -srcx, -srcy);
    // The filter belongs to the source pattern just set, so it has to follow that call. Nearest
    // keeps neighbouring source pixels from blending in at the edges.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    draw.Touched(RECT{destRect.X, destRect.Y, destRect.X + destRect.Width, destRect.Y + destRect.Height});
    return Ok;
}

}  // namespace Gdiplus
