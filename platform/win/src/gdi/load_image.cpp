// LoadImage from files: bitmaps (BMP, PNG, JPEG, GIF), icons and cursors (.ico, .cur).
#include <algorithm>

#include "gdi_object.h"
#include "icon.h"
#include "volumes.h"

using namespace px::win;

HANDLE LoadImage(HINSTANCE, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    if (!name || !(fuLoad & LR_LOADFROMFILE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string path = px::nativePath(name);
    std::vector<uint8_t> bytes;
    if (path.empty() || !ReadWholeFile(path, bytes)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (type == IMAGE_BITMAP) {
        DecodeResult r = DecodeImage(bytes);
        if (!r.image) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        Image& img = *r.image;
        auto surface =
            Surface::fromImage(img, (fuLoad & LR_MONOCHROME) ? Surface::Format::Mono : Surface::Format::Rgb);
        // Keep the alpha bytes of pictures with transparency for AlphaBlend and icons.
        if (img.hasAlpha && !(fuLoad & LR_MONOCHROME)) {
            surface->beginRaw();
            for (int y = 0; y < img.height; ++y)
                std::copy_n(img.pixels.data() + static_cast<size_t>(y) * img.width, img.width,
                            surface->row(y));
            surface->endRaw();
        }
        return AddBitmap(std::move(surface), img.hasAlpha);
    }
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        if ((fuLoad & LR_DEFAULTSIZE) && cx == 0) cx = 32;
        if ((fuLoad & LR_DEFAULTSIZE) && cy == 0) cy = 32;
        IconDecodeResult r = DecodeIconFile(bytes, cx, cy);
        if (!r.icon) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return AddIcon(r.icon->image, type == IMAGE_ICON, r.icon->hotspotX, r.icon->hotspotY);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}
