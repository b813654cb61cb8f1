// Graphics on a DC: pictures blended in through AlphaBlend, so the DC's clip and origins apply.
#include <algorithm>

#include "gdi_object.h"
#include "gdiplus.h"
#include "gdiplus_pixels.h"

using namespace px::win;

namespace Gdiplus {

Graphics::Graphics(HDC hdc) : LastStatus(hdc ? Ok : InvalidParameter), hdc_(hdc) {}

Graphics* Graphics::FromHDC(HDC hdc) { return new Graphics(hdc); }

Status Graphics::DrawImage(Image* image, const Rect& destRect) {
    if (!image) return Remember(InvalidParameter);
    return DrawImage(image, destRect, 0, 0, static_cast<INT>(image->GetWidth()),
                     static_cast<INT>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
    return DrawImage(image, Rect(x, y, width, height));
}

Status Graphics::DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth,
                           INT srcheight, Unit srcUnit, const ImageAttributes*) {
    if (!hdc_ || !image || !image->pixels_ || srcUnit != UnitPixel || destRect.Width <= 0 ||
        destRect.Height <= 0 || srcwidth <= 0 || srcheight <= 0)
        return Remember(InvalidParameter);
    if (!ImageSizeAllowed(destRect.Width, destRect.Height)) return Remember(OutOfMemory);
    const px::win::Image block = gdiplus::SamplePremultiplied(*image->pixels_, srcx, srcy, srcwidth,
                                                              srcheight, destRect.Width, destRect.Height);
    auto surface = std::make_shared<Surface>(block.width, block.height);
    surface->beginRaw();
    for (int y = 0; y < block.height; ++y)
        std::copy_n(block.pixels.data() + static_cast<size_t>(y) * block.width, block.width, surface->row(y));
    surface->endRaw();
    const HBITMAP bitmap = AddBitmap(std::move(surface), true);
    const HDC source = CreateCompatibleDC(hdc_);
    const HGDIOBJ old = SelectObject(source, bitmap);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL drawn = AlphaBlend(hdc_, destRect.X, destRect.Y, destRect.Width, destRect.Height, source, 0, 0,
                                  block.width, block.height, blend);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
    return Remember(drawn ? Ok : InvalidParameter);
}

}  // namespace Gdiplus
