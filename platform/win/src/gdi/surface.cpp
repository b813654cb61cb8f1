/*
 * Keeps bitmap pixels in a Cairo image surface and converts them to and from plain images. Code
 * that touches the words directly flushes Cairo first and marks the surface dirty after writing.
 * Two further mechanisms share partsMutex_: claimed parts, which make writers of overlapping areas
 * wait for each other, and the list of dirty rectangles, which gathers until TakeDirty empties it.
 */
#include "surface.h"

#include "winrect.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace px::win {

PixelsMutex::PixelsMutex() {
    pthread_rwlockattr_t attributes;
    pthread_rwlockattr_init(&attributes);
    // The non-recursive kind is what makes waiting writers go first. The price is that a thread
    // holding the lock shared must not take it shared again: with a writer waiting in between, it
    // would block for good.
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    pthread_rwlock_init(&lock_, &attributes);
    pthread_rwlockattr_destroy(&attributes);
}

PixelsMutex::~PixelsMutex() { pthread_rwlock_destroy(&lock_); }

// Sizes below 1 become 1, so there is always at least one pixel. Monochrome surfaces use RGB24
// storage too.
Surface::Surface(int width, int height, Format format)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), format_(format) {
    surface_ = cairo_image_surface_create(format == Format::kArgb ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                          width_, height_);
    // Cairo reports failure through the status of the surface it returns. The destructor does not
    // run when a constructor throws, so the surface is released here.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        throw std::bad_alloc();
    }
    data_ = cairo_image_surface_get_data(surface_);
    stride_ = cairo_image_surface_get_stride(surface_);
    std::memset(data_, 0, static_cast<size_t>(stride_) * height_);  // new bitmaps are black
    cairo_surface_mark_dirty(surface_);
}

Surface::~Surface() { cairo_surface_destroy(surface_); }

// Image rows are packed at `width` words each, while surface rows follow Cairo's stride, so both
// are addressed row by row.
std::shared_ptr<Surface> Surface::FromImage(const Image& image, Format format) {
    auto s = std::make_shared<Surface>(image.width, image.height, format);
    s->BeginRaw();
    for (int y = 0; y < image.height; ++y) {
        uint32_t* dst = s->Row(y);
        const uint32_t* src = image.pixels.data() + static_cast<size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = src[x];
            if (format == Format::kArgb) {
                uint32_t a = p >> 24;
                // Multiplies by alpha with rounding: 200 at alpha 128 becomes (25600 + 127) / 255
                // = 100.
                auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
                p = (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
            } else if (format == Format::kMono) {
                p = MonoPixel(p);
            }
            dst[x] = p;
        }
    }
    s->EndRaw();
    return s;
}

void Surface::NormalizeMono(const RECT& area) {
    if (!Monochrome()) return;
    // The area may reach past the surface; it is cut here, and one wholly outside leaves the loops
    // with nothing to do.
    int l = std::max<int>(area.left, 0), r = std::min<int>(area.right, width_);
    int t = std::max<int>(area.top, 0), b = std::min<int>(area.bottom, height_);
    BeginRaw();
    for (int y = t; y < b; ++y) {
        uint32_t* p = Row(y);
        for (int x = l; x < r; ++x) p[x] = MonoPixel(p[x]);
    }
    EndRaw();
}

Image Surface::ToImage() const {
    Image img;
    img.width = width_;
    img.height = height_;
    img.hasAlpha = format_ == Format::kArgb;
    img.pixels.resize(static_cast<size_t>(width_) * height_);
    cairo_surface_flush(surface_);
    for (int y = 0; y < height_; ++y) {
        const uint32_t* src = Row(y);
        uint32_t* dst = img.pixels.data() + static_cast<size_t>(y) * width_;
        for (int x = 0; x < width_; ++x) {
            uint32_t p = src[x];
            if (format_ == Format::kArgb) {
                uint32_t a = p >> 24;
                // Undoes the premultiplication with rounding. Alpha 0 has no colour to recover and
                // gives 0, and the cap holds channels larger than their alpha. The way back is not
                // exact: 100 at alpha 128 gives 199, where 200 went in.
                auto unmul = [a](uint32_t c) {
                    return a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0;
                };
                p = (a << 24) | (unmul((p >> 16) & 0xFF) << 16) | (unmul((p >> 8) & 0xFF) << 8) |
                    unmul(p & 0xFF);
            } else {
                // The top byte of these formats carries no alpha, so it is set to opaque.
                p |= 0xFF000000u;
            }
            dst[x] = p;
        }
    }
    return img;
}

// Parts that only touch have an empty intersection and can be held together. A thread that claims
// an area overlapping one it already holds waits for itself.
void Surface::ClaimPart(const RECT& part) {
    std::unique_lock lock(partsMutex_);
    partReleased_.wait(lock, [&] {
        return std::none_of(claimedParts_.begin(), claimedParts_.end(), [&](const RECT& claimed) {
            RECT overlap;
            return IntersectRect(&overlap, &claimed, &part) != FALSE;
        });
    });
    claimedParts_.push_back(part);
}

void Surface::ReleasePart(const RECT& part) {
    {
        std::lock_guard lock(partsMutex_);
        // Looks for an equal rectangle, so the caller must pass exactly what it claimed; one entry
        // goes per call.
        const auto claimed = std::find_if(claimedParts_.begin(), claimedParts_.end(),
                                          [&](const RECT& r) { return EqualRect(&r, &part); });
        if (claimed != claimedParts_.end()) claimedParts_.erase(claimed);
    }
    // Wakes all waiters, since each waits for a different area and checks again for itself.
    partReleased_.notify_all();
}

namespace {

LONG Area(const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); }

RECT Union(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

}  // namespace

void DirtyRects::Add(const RECT& r) {
    for (int i = 0; i < count; ++i) {
        const RECT& d = rects[size_t(i)];
        // `<=` counts touching edges as a match. The grown rectangle is not compared with the
        // others, so entries may come to overlap.
        if (r.left <= d.right && d.left <= r.right && r.top <= d.bottom && d.top <= r.bottom) {
            rects[size_t(i)] = Union(d, r);
            return;
        }
    }
    if (count < kMost) {
        rects[size_t(count++)] = r;
        return;
    }
    int best = 0;
    LONG leastGrowth = 0;
    for (int i = 0; i < count; ++i) {
        const RECT& d = rects[size_t(i)];
        // Growth counts the added area, not the final size. With {0,0,10,10} and {100,0,110,10} in
        // a full list, {20,0,30,10} adds 200 to the first and 800 to the second, so it goes into
        // the first.
        const LONG growth = Area(Union(d, r)) - Area(d);
        if (i == 0 || growth < leastGrowth) {
            best = i;
            leastGrowth = growth;
        }
    }
    rects[size_t(best)] = Union(rects[size_t(best)], r);
}

void Surface::AddDirty(const RECT& r) {
    const RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, width_),
                 std::min<LONG>(r.bottom, height_)};
    // Whatever lies outside the surface is dropped here, which keeps Add's rule that its rectangle
    // is not empty.
    if (c.left >= c.right || c.top >= c.bottom) return;
    std::lock_guard lock(partsMutex_);
    dirty_.Add(c);
}

DirtyRects Surface::TakeDirty() {
    std::lock_guard lock(partsMutex_);
    // Reading and clearing happen under one lock, so a rectangle added by another thread lands
    // either in this result or in the next.
    return std::exchange(dirty_, DirtyRects{});
}

}  // namespace px::win
