// LoadImage from files and from the program's resources: bitmaps (BMP, PNG, JPEG, GIF), icons
// and cursors (.ico, .cur). Shared icons and cursors are kept per resource and size.
#include <algorithm>
#include <map>
#include <mutex>
#include <span>
#include <tuple>

#include "gdi_object.h"
#include "icon.h"
#include "resources.h"
#include "volumes.h"
#include "winuser.h"

using namespace px::win;

namespace {

// Turns encoded bytes, from a file or a resource alike, into a new handle. The wanted size matters
// for icons and cursors only; a bitmap keeps the size it was stored with.
HANDLE ImageFromBytes(std::span<const uint8_t> bytes, UINT type, int cx, int cy, UINT fuLoad) {
    if (type == IMAGE_BITMAP) {
        DecodeResult r = DecodeImage(bytes);
        if (!r.image) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        Image& img = *r.image;
        auto surface = Surface::FromImage(
            img, (fuLoad & LR_MONOCHROME) ? Surface::Format::kMono : Surface::Format::kRgb);
        // Keep the alpha bytes of pictures with transparency for AlphaBlend and icons.
        if (img.hasAlpha && !(fuLoad & LR_MONOCHROME)) {
            surface->BeginRaw();
            for (int y = 0; y < img.height; ++y)
                std::copy_n(img.pixels.data() + static_cast<size_t>(y) * img.width, img.width,
                            surface->Row(y));
            surface->EndRaw();
        }
        return AddBitmap(std::move(surface), img.hasAlpha);
    }
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        // The system size replaces only a dimension given as zero; an explicit one wins even with
        // LR_DEFAULTSIZE. Without the flag a zero goes to the decoder as it is.
        if ((fuLoad & LR_DEFAULTSIZE) && cx == 0)
            cx = GetSystemMetrics(type == IMAGE_ICON ? SM_CXICON : SM_CXCURSOR);
        if ((fuLoad & LR_DEFAULTSIZE) && cy == 0)
            cy = GetSystemMetrics(type == IMAGE_ICON ? SM_CYICON : SM_CYCURSOR);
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

// Without an instance the name means a stock cursor or icon, and there are no stock bitmaps. With
// one, the bytes come from the program's resources, and shared icons and cursors are served from a
// cache.
HANDLE FromResource(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    if (!instance) {
        if (type == IMAGE_CURSOR) return LoadCursor(0, name);
        if (type == IMAGE_ICON) return LoadIcon(0, name);
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // A type beyond IMAGE_CURSOR also ends up with the cursor kind here; the test after the lookup
    // turns it away before its data is used.
    LPCWSTR kind = type == IMAGE_BITMAP ? RT_BITMAP : type == IMAGE_ICON ? RT_GROUP_ICON : RT_GROUP_CURSOR;
    HRSRC found = FindResource(instance, name, kind);
    const px::ResourceEntry* entry = px::ResourceOf(found);
    if (!entry || type > IMAGE_CURSOR) return 0;
    std::span<const uint8_t> bytes(static_cast<const uint8_t*>(entry->data), entry->size);
    // Bitmaps are decoded anew for each call even with LR_SHARED, as are icons and cursors without
    // it, so those callers get a handle of their own.
    if (type == IMAGE_BITMAP || !(fuLoad & LR_SHARED)) return ImageFromBytes(bytes, type, cx, cy, fuLoad);

    static std::mutex mutex;
    static std::map<std::tuple<HRSRC, int, int, UINT>, HICON> shared;
    // LR_DEFAULTSIZE is part of the key because it changes what a size of zero means; the other
    // flags do not separate entries.
    auto key = std::tuple{found, cx, cy, fuLoad & LR_DEFAULTSIZE};
    // Held while decoding too, so two threads asking for the same icon at once end up with one
    // handle.
    std::lock_guard lock(mutex);
    // The cached handle may have been destroyed since. It is looked up again, and a dead one is
    // replaced by a fresh load under the same key.
    if (auto it = shared.find(key); it != shared.end() && GetIcon(it->second)) return it->second;
    HICON icon = static_cast<HICON>(ImageFromBytes(bytes, type, cx, cy, fuLoad));
    // Failures are not remembered, so a later call tries again.
    if (icon) shared[key] = icon;
    return icon;
}

}  // namespace

HANDLE LoadImage(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!(fuLoad & LR_LOADFROMFILE)) return FromResource(hInst, name, type, cx, cy, fuLoad);
    std::string path = px::NativePath(name);
    std::vector<uint8_t> bytes;
    // A name that gives no path and a file that cannot be read report the same error.
    if (path.empty() || !ReadWholeFile(path, bytes)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return ImageFromBytes(bytes, type, cx, cy, fuLoad);
}

// Needs an instance. Each call yields a new colour bitmap, which the caller has to delete.
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
    if (!hInstance || !lpBitmapName) return 0;
    return static_cast<HBITMAP>(LoadImage(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0));
}
