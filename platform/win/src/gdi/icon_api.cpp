// Icon and cursor objects and their drawing.
#include <algorithm>
#include <cstring>

#include "device_context.h"
#include "icon.h"

using namespace px::win;

namespace px::win {

HandleTable<IconObject>& Icons() {
    static HandleTable<IconObject> table(0x00300000);
    return table;
}

// Every handle made in this file goes through here, CopyIcon's excepted. The picture is converted
// to an ARGB surface of the icon's own, and systemCursor stays 0, which is what lets DestroyIcon
// remove the entry later.
HICON AddIcon(const Image& image, bool isIcon, int hotspotX, int hotspotY) {
    auto icon = std::make_shared<IconObject>();
    icon->image = Surface::FromImage(image, Surface::Format::kArgb);
    icon->isIcon = isIcon;
    icon->hotspotX = hotspotX;
    icon->hotspotY = hotspotY;
    return Icons().Add(std::move(icon));
}

}  // namespace px::win

// Merges the two GDI bitmaps into one ARGB picture. The mask is required; without a usable colour
// bitmap the mask alone supplies the shape and the colours. The pixels are copied, so the caller
// keeps both bitmaps and may delete them afterwards.
HICON CreateIconIndirect(PICONINFO info) {
    if (!info) return 0;
    auto mask = GetBitmap(info->hbmMask);
    auto colour = GetBitmap(info->hbmColor);
    if (!mask) return 0;
    Image maskImage;
    {
        // Each surface is locked in a block of its own, so the mask's and the colour bitmap's
        // locks are never held together and need no order between them.
        std::lock_guard lock(mask->surface->Mutex());
        maskImage = mask->surface->ToImage();
    }
    Image image;
    if (colour) {
        {
            std::lock_guard lock(colour->surface->Mutex());
            image = colour->surface->ToImage();
        }
        // The AND mask is not consulted on this path: the colour bitmap's top bytes alone decide
        // what shows.
        if (colour->alpha) {
            // A colour bitmap with alpha carries the shape itself; the caller's pixels are raw.
            std::lock_guard lock(colour->surface->Mutex());
            colour->surface->BeginRaw();
            for (int y = 0; y < image.height; ++y)
                std::memcpy(&image.pixels[static_cast<size_t>(y) * image.width], colour->surface->Row(y),
                            sizeof(uint32_t) * image.width);
        } else {
            // Transparent where the AND mask is set.
            for (int y = 0; y < image.height && y < maskImage.height; ++y)
                for (int x = 0; x < image.width && x < maskImage.width; ++x)
                    if (maskImage.At(x, y) & 0xFFFFFF)
                        image.pixels[static_cast<size_t>(y) * image.width + x] = 0;
        }
    } else {
        // Monochrome: the mask bitmap holds the AND half on top of the XOR half.
        int h = maskImage.height / 2;
        // A 32 x 64 mask gives a 32 x 32 icon. With an odd height the division drops the last row.
        image.width = maskImage.width;
        image.height = h;
        image.pixels.resize(static_cast<size_t>(image.width) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < image.width; ++x) {
                bool andBit = maskImage.At(x, y) & 0xFFFFFF;
                // The XOR bit lies in the same column, h rows further down: with h = 32, pixel (3,
                // 5) pairs AND row 5 with XOR row 37.
                bool xorBit = maskImage.At(x, y + h) & 0xFFFFFF;
                uint32_t p = andBit && !xorBit ? 0 : 0xFF000000u | (xorBit && !andBit ? 0xFFFFFF : 0);
                image.pixels[static_cast<size_t>(y) * image.width + x] = p;
            }
    }
    // Whichever path built the picture, its top bytes now say what is opaque, so it has to be
    // marked as having alpha before it is converted.
    image.hasAlpha = true;
    return AddIcon(image, info->fIcon, static_cast<int>(info->xHotspot), static_cast<int>(info->yHotspot));
}

// Splits the icon into two new bitmaps which belong to the caller; changing or deleting them
// leaves the icon as it was.
BOOL GetIconInfo(HICON hIcon, PICONINFO info) {
    auto icon = GetIcon(hIcon);
    if (!icon || !info) return FALSE;
    Image image = icon->image->ToImage();
    auto mask = std::make_shared<Surface>(image.width, image.height, Surface::Format::kMono);
    auto colour = std::make_shared<Surface>(image.width, image.height, Surface::Format::kRgb);
    // No lock is taken for these writes: other threads cannot reach the two surfaces until
    // AddBitmap gives them handles.
    mask->BeginRaw();
    colour->BeginRaw();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = image.At(x, y);
            // An AND mask is white where the screen shows through, so alpha is cut at the middle:
            // 127 becomes white, 128 black. Soft edges survive only in the colour bitmap.
            mask->Row(y)[x] = (p >> 24) < 128 ? 0xFFFFFF : 0;
            colour->Row(y)[x] = p;
        }
    mask->EndRaw();
    colour->EndRaw();
    info->fIcon = icon->isIcon ? TRUE : FALSE;
    info->xHotspot = static_cast<DWORD>(icon->hotspotX);
    info->yHotspot = static_cast<DWORD>(icon->hotspotY);
    info->hbmMask = AddBitmap(mask);
    // The colour rows were stored with their top bytes, and the alpha flag says so.
    // CreateIconIndirect then takes its alpha path for this bitmap and gets the soft edges back
    // instead of the hard mask.
    info->hbmColor = AddBitmap(colour, true);
    return TRUE;
}

// The version and the wanted size are ignored, so the picture keeps the size it was stored with.
// The minimum of four bytes covers the hot spot read below.
HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL fIcon, DWORD, int, int, UINT) {
    if (!bits || size < 4) return 0;
    std::span<const uint8_t> data(bits, size);
    int hotX = 0, hotY = 0;
    // A cursor resource starts with its hot spot.
    if (!fIcon) {
        // Two little-endian 16-bit numbers: the bytes 05 00 0A 00 give the hot spot (5, 10). They
        // must be cut off before decoding, since the picture data starts after them.
        hotX = data[0] | (data[1] << 8);
        hotY = data[2] | (data[3] << 8);
        data = data.subspan(4);
    }
    // The first two bytes of the PNG signature pick the decoder, and everything else is tried as a
    // DIB. The size test comes first because a cursor of just four bytes leaves the span empty
    // here.
    DecodeResult r =
        data.size() >= 8 && data[0] == 0x89 && data[1] == 'P' ? DecodePng(data) : DecodeDib(data, true);
    if (!r.image) return 0;
    return AddIcon(*r.image, fIcon, hotX, hotY);
}

HICON CreateIconFromResource(const BYTE* bits, DWORD size, BOOL fIcon, DWORD ver) {
    return CreateIconFromResourceEx(bits, size, fIcon, ver, 0, 0, 0);
}

// Builds the cursor from two one-bit planes, each of which must hold h rows of the stride computed
// below. The size is checked before the pixel buffer is allocated.
HCURSOR CreateCursor(HINSTANCE, int xHot, int yHot, int w, int h, const void* andPlane,
                     const void* xorPlane) {
    if (w <= 0 || h <= 0 || !andPlane || !xorPlane || !ImageSizeAllowed(w, h)) return 0;
    const auto* a = static_cast<const uint8_t*>(andPlane);
    const auto* x = static_cast<const uint8_t*>(xorPlane);
    // Rows are padded to whole 16-bit words: a width of 17 gives (17 + 15) / 16 = 2 words, so 4
    // bytes.
    size_t stride = ((static_cast<size_t>(w) + 15) / 16) * 2;
    Image image;
    image.width = w;
    image.height = h;
    image.hasAlpha = true;
    image.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w; ++i) {
            // The leftmost pixel is the highest bit of its byte: for i = 10 this reads byte 1
            // shifted right by 5.
            bool andBit = (a[y * stride + i / 8] >> (7 - i % 8)) & 1;
            bool xorBit = (x[y * stride + i / 8] >> (7 - i % 8)) & 1;
            // AND set and XOR clear: transparent; both clear: black; XOR alone: white;
            // both set (screen inversion) is shown black.
            uint32_t p = andBit && !xorBit ? 0 : 0xFF000000u | (xorBit && !andBit ? 0xFFFFFF : 0);
            image.pixels[static_cast<size_t>(y) * w + i] = p;
        }
    return AddIcon(image, FALSE, xHot, yHot);
}

HICON CopyIcon(HICON hIcon) {
    auto icon = GetIcon(hIcon);
    if (!icon) return 0;
    // Copies the fields but shares the picture surface, which lives until the last icon that
    // refers to it is gone.
    auto copy = std::make_shared<IconObject>(*icon);
    return Icons().Add(std::move(copy));
}

// A stock cursor reports success without being removed; an unknown handle reports failure. Removal
// drops the table's reference only, so a drawing call that already holds the icon can finish with
// it.
BOOL DestroyIcon(HICON hIcon) {
    auto icon = GetIcon(hIcon);
    if (!icon || icon->systemCursor) return icon ? TRUE : FALSE;  // stock cursors stay
    return Icons().Remove(hIcon) ? TRUE : FALSE;
}

BOOL DestroyCursor(HCURSOR hCursor) { return DestroyIcon(hCursor); }

BOOL DrawIconEx(HDC hdc, int x, int y, HICON hIcon, int cx, int cy, UINT, HBRUSH hbrFlicker, UINT flags) {
    auto dc = GetDC_(hdc);
    auto icon = GetIcon(hIcon);
    if (!dc || !icon) return FALSE;
    int w = icon->image->Width(), h = icon->image->Height();
    // Zero means 32 pixels with DI_DEFAULTSIZE and the picture's own size without it. Width and
    // height are settled separately.
    if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? 32 : w;
    if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? 32 : h;
    // The background has to be filled before the icon is painted, as it would otherwise cover it.
    if (hbrFlicker) {
        RECT r{x, y, x + cx, y + cy};
        FillRect(hdc, &r, hbrFlicker);
    }
    CairoDraw draw(*dc);
    // Having nothing to draw on is not an error.
    if (draw.empty()) return TRUE;
    cairo_t* cr = draw.Cr();
    cairo_translate(cr, x, y);
    // Scaling after the translation leaves x and y in unscaled units. A 32 pixel wide icon drawn
    // with cx = 48 gets a factor of 1.5.
    cairo_scale(cr, static_cast<double>(cx) / w, static_cast<double>(cy) / h);
    cairo_set_source_surface(cr, icon->image->Cairo(), 0, 0);
    // The filter belongs to the source pattern, so it can only be set once the surface is the
    // source. At the original size nearest keeps the pixels exact; otherwise they are smoothed.
    cairo_pattern_set_filter(cairo_get_source(cr),
                             cx == w && cy == h ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    // DI_NORMAL is the image and mask bits together, so this is true only when the mask bit is set
    // alone. The image bit alone, or neither bit, paints the whole icon with its alpha.
    if ((flags & DI_NORMAL) == DI_MASK) {
        // The mask alone: black where the icon is opaque.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_mask_surface(cr, icon->image->Cairo(), 0, 0);
    } else {
        cairo_paint(cr);
    }
    draw.Touched(RECT{x, y, x + cx, y + cy});
    return TRUE;
}

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
    return DrawIconEx(hDC, x, y, hIcon, 0, 0, 0, 0, DI_NORMAL | DI_DEFAULTSIZE);
}
