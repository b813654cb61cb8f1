// Start-up, and pictures loaded from files and streams into GDI+ images and bitmaps.
#include <mutex>
#include <set>
#include <span>
#include <vector>

#include "gdi_object.h"
#include "gdiplus.h"
#include "gdiplus_pixels.h"
#include "icon.h"
#include "volumes.h"

using namespace px::win;

namespace Gdiplus {
namespace {

// GDI+ counts as started while at least one token is in the set. Numbering begins at 1, so the 0
// that GdiplusStartup writes on failure is not the first token handed out. The mutex guards both
// the set and the counter.
struct StartUps {
    std::mutex mutex;
    std::set<ULONG_PTR> tokens;
    ULONG_PTR next = 1;
};

StartUps& ActiveStartUps() {
    static StartUps s;
    return s;
}

bool Started() {
    StartUps& s = ActiveStartUps();
    std::lock_guard lock(s.mutex);
    return !s.tokens.empty();
}

// picture is null unless status is Ok.
struct Loaded {
    std::shared_ptr<const gdiplus::Picture> picture;
    Status status;
};

// Data of no known format and data that is recognised but fails to decode give different statuses.
Loaded Decode(std::span<const uint8_t> bytes) {
    if (DetectImageFormat(bytes) == ImageFormat::kUnknown) return {nullptr, UnknownImageFormat};
    DecodeResult r = DecodeImage(bytes);
    if (!r.image) return {nullptr, InvalidParameter};
    return {std::make_shared<const gdiplus::Picture>(std::move(*r.image)), Ok};
}

Loaded LoadFile(const WCHAR* filename) {
    // The start-up check comes first, so before GdiplusStartup even a null name reports
    // GdiplusNotInitialized.
    if (!Started()) return {nullptr, GdiplusNotInitialized};
    if (!filename) return {nullptr, InvalidParameter};
    const std::string path = px::NativePath(filename);
    std::vector<uint8_t> bytes;
    // A name that yields no path and a file that cannot be read both report FileNotFound.
    if (path.empty() || !ReadWholeFile(path, bytes)) return {nullptr, FileNotFound};
    return Decode(bytes);
}

Loaded LoadStream(IStream* stream) {
    if (!Started()) return {nullptr, GdiplusNotInitialized};
    if (!stream) return {nullptr, InvalidParameter};
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    // Reads from the stream's current position to its end. A short last read may arrive together
    // with S_FALSE, so the bytes are added before the end is tested: 100000 bytes can come as
    // 65536 and then 34464. The stream is neither rewound nor released.
    for (;;) {
        ULONG read = 0;
        const HRESULT hr = stream->Read(chunk, sizeof chunk, &read);
        if (FAILED(hr)) return {nullptr, GenericError};
        bytes.insert(bytes.end(), chunk, chunk + read);
        if (hr == S_FALSE || read == 0) break;
    }
    return Decode(bytes);
}

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput*) {
    if (!token || !input) return InvalidParameter;
    *token = 0;
    // The token is already 0 at this point, so a caller asking for another version does not keep a
    // stale value.
    if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
    StartUps& s = ActiveStartUps();
    std::lock_guard lock(s.mutex);
    *token = s.next++;
    s.tokens.insert(*token);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
    StartUps& s = ActiveStartUps();
    std::lock_guard lock(s.mutex);
    // Erasing an unknown token does nothing. Pictures already loaded stay usable, since only
    // loading checks for start-up.
    s.tokens.erase(token);
}

// ---- Image ------------------------------------------------------------------------------------

Image::Image(const WCHAR* filename, BOOL) : LastStatus(Ok) {
    // A failed load still leaves a constructed object: it has no picture, reports a size of 0 x 0
    // and carries the reason in its status.
    Loaded loaded = LoadFile(filename);
    picture_ = std::move(loaded.picture);
    lastStatus_ = loaded.status;
}

Image::~Image() = default;

Image* Image::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement) {
    return new Image(filename, useEmbeddedColorManagement);
}

// Returns a new object even when loading fails, so callers must look at its status rather than
// test for null. The caller owns it.
Image* Image::FromStream(IStream* stream, BOOL) {
    Loaded loaded = LoadStream(stream);
    return new Image(std::move(loaded.picture), loaded.status);
}

// The clone shares the picture, which is held as const, instead of copying pixels.
Image* Image::Clone() { return new Image(picture_, picture_ ? Ok : InvalidParameter); }

UINT Image::GetWidth() { return picture_ ? static_cast<UINT>(picture_->image.width) : 0; }

UINT Image::GetHeight() { return picture_ ? static_cast<UINT>(picture_->image.height) : 0; }

// On failure the result is an empty bitmap with InvalidParameter, not null, and this image
// remembers the error too. The abort callback is not called.
Image* Image::GetThumbnailImage(UINT thumbWidth, UINT thumbHeight, GetThumbnailImageAbort, void*) {
    if (!picture_ || thumbWidth == 0 || thumbHeight == 0 || !ImageSizeAllowed(thumbWidth, thumbHeight)) {
        Remember(InvalidParameter);
        return new Bitmap(PicturePtr(), InvalidParameter);
    }
    auto thumbnail = std::make_shared<const gdiplus::Picture>(
        gdiplus::AreaAverage(picture_->image, static_cast<int>(thumbWidth), static_cast<int>(thumbHeight)));
    return new Bitmap(std::move(thumbnail), Ok);
}

// ---- Bitmap -----------------------------------------------------------------------------------

Bitmap::Bitmap(const WCHAR* filename, BOOL useIcm) : Image(filename, useIcm) {}

// The base begins without a picture; its picture and status are then replaced by what the stream
// gave.
Bitmap::Bitmap(IStream* stream, BOOL) : Image(PicturePtr(), Ok) {
    Loaded loaded = LoadStream(stream);
    picture_ = std::move(loaded.picture);
    lastStatus_ = loaded.status;
}

Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useIcm) { return new Bitmap(filename, useIcm); }

Bitmap* Bitmap::FromStream(IStream* stream, BOOL useIcm) { return new Bitmap(stream, useIcm); }

Bitmap* Bitmap::Clone() { return new Bitmap(picture_, picture_ ? Ok : InvalidParameter); }

Status Bitmap::GetHICON(HICON* icon) {
    if (!icon) return Remember(InvalidParameter);
    *icon = 0;
    // The output is cleared before this check, so a bitmap without a picture hands back a null
    // handle along with the error.
    if (!picture_) return Remember(InvalidParameter);
    *icon = AddIcon(picture_->image, true, 0, 0);
    return Ok;
}

Status Bitmap::GetHBITMAP(const Color& colorBackground, HBITMAP* returnBitmap) {
    if (!returnBitmap) return Remember(InvalidParameter);
    *returnBitmap = 0;
    if (!picture_) return Remember(InvalidParameter);
    const px::win::Image& picture = picture_->image;
    auto surface = std::make_shared<Surface>(picture.width, picture.height);
    // The background's alpha is masked off, leaving its RGB: 0xFF336699 becomes 0x336699. Each
    // pixel is then combined with that colour before it is stored in the new surface.
    const uint32_t background = colorBackground.GetValue() & 0xFFFFFF;
    surface->BeginRaw();
    for (int y = 0; y < picture.height; ++y) {
        uint32_t* row = surface->Row(y);
        for (int x = 0; x < picture.width; ++x)
            row[x] = gdiplus::OverBackground(picture.At(x, y), background);
    }
    surface->EndRaw();
    *returnBitmap = AddBitmap(std::move(surface));
    return Ok;
}

}  // namespace Gdiplus
