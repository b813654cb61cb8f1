// A pixel surface: the storage of a bitmap or of a top-level window's backbuffer. Pixels are
// 32-bit words 0x00RRGGBB (the layout of a 32-bit DIB), drawn by Cairo as RGB24; icon
// surfaces are premultiplied ARGB32. Monochrome bitmaps use the same storage and hold only
// black and white.
#pragma once

#include <cairo.h>
#include <pthread.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "image/image.h"
#include "wintypes.h"

namespace px::win {

// A shared mutex that lets no new shared holder in while an exclusive one waits: a window's
// thread drawing, or a backend showing the pixels, gets the surface as soon as the presenters
// that hold it now are done, however many come after them (std::shared_mutex prefers readers).
class PixelsMutex {
public:
    PixelsMutex();
    ~PixelsMutex();
    PixelsMutex(const PixelsMutex&) = delete;
    PixelsMutex& operator=(const PixelsMutex&) = delete;

    void lock() { pthread_rwlock_wrlock(&lock_); }
    bool try_lock() { return pthread_rwlock_trywrlock(&lock_) == 0; }
    void unlock() { pthread_rwlock_unlock(&lock_); }
    void lock_shared() { pthread_rwlock_rdlock(&lock_); }
    bool try_lock_shared() { return pthread_rwlock_tryrdlock(&lock_) == 0; }
    void unlock_shared() { pthread_rwlock_unlock(&lock_); }

private:
    pthread_rwlock_t lock_;
};

// What was drawn on a surface since it was last shown: a few rectangles, so that pictures drawn
// far apart (the tiles of a video wall) are shown without what lies between them.
struct DirtyRects {
    static constexpr int kMost = 8;
    std::array<RECT, kMost> rects{};
    int count = 0;

    // Adds `r` (not empty): into a rectangle it overlaps or touches, else as one of its own;
    // beyond kMost into the one whose area grows the least.
    void Add(const RECT& r);
    bool Empty() const { return count == 0; }
};

class Surface {
public:
    enum class Format { kRgb, kMono, kArgb };

    Surface(int width, int height, Format format = Format::kRgb);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    static std::shared_ptr<Surface> FromImage(const Image& image, Format format);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Format PixelFormat() const { return format_; }
    bool Monochrome() const { return format_ == Format::kMono; }
    cairo_surface_t* Cairo() const { return surface_; }

    // Direct pixel access: call beginRaw before reading or writing words and endRaw after
    // writing, so that Cairo's caches stay true.
    void BeginRaw() { cairo_surface_flush(surface_); }
    void EndRaw() { cairo_surface_mark_dirty(surface_); }
    uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(data_ + static_cast<size_t>(y) * stride_); }
    const uint32_t* Row(int y) const {
        return reinterpret_cast<const uint32_t*>(data_ + static_cast<size_t>(y) * stride_);
    }

    // Maps every pixel to black or white (after Cairo drew into a monochrome surface).
    void NormalizeMono(const RECT& area);

    // A copy of the pixels (opaque words for Rgb and Mono, straight alpha for Argb).
    Image ToImage() const;

    // Held exclusively by every drawing call and by whoever reads the pixels from another thread
    // (the display backend, a video presenter's copy). Held shared by writers of parts of the
    // surface (video presenters scaling into their windows), each of which claims its part
    // first, so parts are written at once on several threads while nothing else draws. Such
    // writers bypass Cairo, which keeps no copy of an image surface's pixels of its own.
    PixelsMutex& Mutex() { return mutex_; }

    // With the surface held shared: waits until no other claimed part overlaps `part`, then
    // claims it until ReleasePart.
    void ClaimPart(const RECT& part);
    void ReleasePart(const RECT& part);

    // What was drawn since the last TakeDirty (surface coordinates, cut to the surface).
    void AddDirty(const RECT& r);
    DirtyRects TakeDirty();

private:
    int width_;
    int height_;
    Format format_;
    cairo_surface_t* surface_;
    uint8_t* data_;
    int stride_;
    PixelsMutex mutex_;
    std::mutex partsMutex_;  // the claimed parts and the dirty rectangles, written by the shared holders
    std::condition_variable partReleased_;
    std::vector<RECT> claimedParts_;
    DirtyRects dirty_;
};

using SurfacePtr = std::shared_ptr<Surface>;

constexpr uint32_t ColorToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
constexpr COLORREF PixelToColor(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }
// The black or white a colour becomes on a monochrome surface.
constexpr uint32_t MonoPixel(uint32_t p) {
    return (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100 >= 128 ? 0xFFFFFF : 0;
}

}  // namespace px::win
