// The image part of GDI+ the programs use: start-up and shut-down, pictures from files and
// streams (BMP, PNG, JPEG, GIF, ICO through the layer's decoders), drawing them whole or in
// parts with their alpha, thumbnails for image lists.
//
// Drawing paints the picture's premultiplied copy, made once per load and shared by clones,
// through the DC like icons, so its clip and origins apply as to GDI calls; scaling takes the
// nearest source pixel (pictures drawn at their size come out exact).
// Objects report failures through GetLastStatus, never by throwing; a picture that did not
// load is an empty image of size 0 x 0 that draws nothing.
#pragma once

#include <memory>

#include "global_memory.h"
#include "wingdi.h"

namespace px::win::gdiplus {
struct Picture;
}

namespace Gdiplus {

// NOLINTBEGIN(readability-identifier-naming): the interface's names
enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,  // also a damaged picture of a known format
    OutOfMemory = 3,       // a picture or destination above the layer's size limit
    FileNotFound = 10,
    UnknownImageFormat = 13,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,  // a picture loaded while no start-up is in force
};

// Source rectangles are in pixels; the other units are not built.
enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2 };
// NOLINTEND(readability-identifier-naming)

using ARGB = DWORD;

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;  // not called: the layer reports no debug events
    // The layer runs no background thread, so suppressing it changes nothing.
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
// The hooks of a suppressed background thread, which the layer does not have: pass null.
struct GdiplusStartupOutput;

// Version 1 only. Start-ups nest: pictures load while at least one token is in force.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// Ends the start-up of `token`; unknown tokens and 0 are ignored.
void GdiplusShutdown(ULONG_PTR token);

class Color {
public:
    Color() = default;
    Color(BYTE r, BYTE g, BYTE b) : Color(255, r, g, b) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b)
        : argb_(static_cast<ARGB>(a) << 24 | static_cast<ARGB>(r) << 16 | static_cast<ARGB>(g) << 8 | b) {}
    ARGB GetValue() const { return argb_; }

private:
    ARGB argb_ = 0xFF000000;
};

struct Rect {
    Rect() = default;
    Rect(INT x, INT y, INT width, INT height) : X(x), Y(y), Width(width), Height(height) {}
    INT X = 0;
    INT Y = 0;
    INT Width = 0;
    INT Height = 0;
};

namespace detail {
// The status of the latest failed call, reported once: GetLastStatus then answers Ok until
// the next failure.
class LastStatus {
public:
    Status GetLastStatus() {
        const Status status = lastStatus_;
        lastStatus_ = Ok;
        return status;
    }

protected:
    explicit LastStatus(Status status) : lastStatus_(status) {}
    Status Remember(Status status) {
        if (status != Ok) lastStatus_ = status;
        return status;
    }

    Status lastStatus_;
};
}  // namespace detail

class ImageAttributes;  // not built; pass null
using GetThumbnailImageAbort = BOOL (*)(void*);

class Image : public detail::LastStatus {
public:
    explicit Image(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Never null: a picture that fails to load reports why through GetLastStatus.
    static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    // Reads the stream from its position to its end.
    static Image* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);

    // The same picture (shared: pictures never change); the clone of an image that holds none
    // reports InvalidParameter.
    virtual Image* Clone();
    UINT GetWidth();
    UINT GetHeight();
    // A bitmap of exactly that size, the whole picture scaled into it (each pixel the average of
    // the pixels it covers). The abort callback is not called: thumbnails are made in one step.
    Image* GetThumbnailImage(UINT thumbWidth, UINT thumbHeight, GetThumbnailImageAbort callback = nullptr,
                             void* callbackData = nullptr);

protected:
    using PicturePtr = std::shared_ptr<const px::win::gdiplus::Picture>;
    Image(PicturePtr picture, Status status) : LastStatus(status), picture_(std::move(picture)) {}

    PicturePtr picture_;  // null when nothing loaded

    friend class Graphics;
};

class Bitmap : public Image {
public:
    explicit Bitmap(const WCHAR* filename, BOOL useIcm = FALSE);
    explicit Bitmap(IStream* stream, BOOL useIcm = FALSE);

    static Bitmap* FromFile(const WCHAR* filename, BOOL useIcm = FALSE);
    static Bitmap* FromStream(IStream* stream, BOOL useIcm = FALSE);

    Bitmap* Clone() override;
    // A new icon of the picture with its alpha (the caller destroys it).
    Status GetHICON(HICON* icon);
    // A new opaque bitmap of the picture blended over the background colour (the caller deletes it).
    Status GetHBITMAP(const Color& colorBackground, HBITMAP* returnBitmap);

private:
    Bitmap(PicturePtr picture, Status status) : Image(std::move(picture), status) {}
    friend class Image;
};

class Graphics : public detail::LastStatus {
public:
    explicit Graphics(HDC hdc);
    static Graphics* FromHDC(HDC hdc);
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // The whole picture stretched into the rectangle.
    Status DrawImage(Image* image, const Rect& destRect);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    // The part (srcx, srcy, srcwidth, srcheight) of the picture stretched into the rectangle;
    // parts of the source outside the picture draw nothing. Destinations above the layer's
    // picture limit are refused (OutOfMemory).
    Status DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                     Unit srcUnit, const ImageAttributes* imageAttributes = nullptr);

private:
    HDC hdc_;
};

}  // namespace Gdiplus
