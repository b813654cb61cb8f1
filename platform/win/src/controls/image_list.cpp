// Image lists: images of one size kept as straight ARGB pixels, with their transparency
// (from a mask bitmap, a mask colour, an icon's mask or a 32-bit picture's alpha), drawn with
// AlphaBlend. Each list has its own lock, so lists may be drawn from any thread.
//
// The drag image (one per process, as there is one mouse) is a copy of the dragged image drawn
// into the locked window's DC; the pixels it covers are kept and put back whenever it moves or
// hides, so the window itself never repaints for it.
#include <algorithm>
#include <mutex>
#include <vector>

#include "commctrl.h"
#include "gdi_object.h"
#include "handle_table.h"
#include "icon.h"

namespace px::win::controls {

namespace {

// The alpha byte of a straight ARGB pixel; OR-ing it in makes the pixel opaque and leaves the
// colour alone.
constexpr uint32_t kOpaque = 0xFF000000u;

// The mutex guards images_ and background_; the size and flags are const and are read without it.
// No method calls another locking method while holding it, since a thread can't take a std::mutex
// twice.
class ImageList {
public:
    ImageList(int width, int height, UINT flags) : width_(width), height_(height), flags_(flags) {}

    int Width() const { return width_; }
    int Height() const { return height_; }

    int Count() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(images_.size());
    }

    // Adds each image-sized piece of the picture from left to right; returns the first index.
    int AddStrip(const std::vector<uint32_t>& pixels, int pictureWidth, int pictureHeight) {
        // A picture smaller than one image adds nothing. Past this check the loop runs at least
        // once, so the index returned is that of a real image.
        if (pictureWidth < width_ || pictureHeight < height_) return -1;
        std::lock_guard lock(mutex_);
        const int first = static_cast<int>(images_.size());
        // Columns that don't fill a whole image are dropped, as are rows below height_: a
        // 50-pixel-wide picture in a 16-pixel list gives three images, from columns 0, 16 and 32.
        for (int left = 0; left + width_ <= pictureWidth; left += width_) {
            std::vector<uint32_t> image(static_cast<size_t>(width_) * height_);
            for (int y = 0; y < height_; ++y)
                for (int x = 0; x < width_; ++x)
                    image[static_cast<size_t>(y) * width_ + x] =
                        Reduce(pixels[static_cast<size_t>(y) * pictureWidth + left + x]);
            images_.push_back(std::move(image));
        }
        return first;
    }

    // Index -1 appends. The caller must bring width_ * height_ pixels, as Draw hands the buffer to
    // CreateBitmap by that size.
    bool Replace(int index, std::vector<uint32_t> image) {
        std::lock_guard lock(mutex_);
        for (uint32_t& p : image) p = Reduce(p);
        if (index == -1) {
            images_.push_back(std::move(image));
            return true;
        }
        if (index < 0 || static_cast<size_t>(index) >= images_.size()) return false;
        images_[static_cast<size_t>(index)] = std::move(image);
        return true;
    }

    // Index -1 empties the list. Removing one image moves the later ones down by one, so indexes
    // kept from before shift too.
    bool Remove(int index) {
        std::lock_guard lock(mutex_);
        if (index == -1) {
            images_.clear();
            return true;
        }
        if (index < 0 || static_cast<size_t>(index) >= images_.size()) return false;
        images_.erase(images_.begin() + index);
        return true;
    }

    COLORREF SetBackground(COLORREF colour) {
        std::lock_guard lock(mutex_);
        return std::exchange(background_, colour);
    }
    COLORREF Background() const {
        std::lock_guard lock(mutex_);
        return background_;
    }

    // Builds a premultiplied copy under the lock and does the GDI work after releasing it, so
    // another thread may change the list without disturbing the drawing.
    bool Draw(int index, HDC dc, int x, int y, UINT style) const {
        std::vector<uint32_t> premultiplied;
        COLORREF background;
        {
            std::lock_guard lock(mutex_);
            if (index < 0 || static_cast<size_t>(index) >= images_.size()) return false;
            background = (style & ILD_TRANSPARENT) ? CLR_NONE : background_;
            // Selected and focused images are tinted with the highlight colour.
            const int tint = (style & ILD_BLEND50) ? 128 : (style & ILD_BLEND25) ? 64 : 0;
            const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
            for (uint32_t p : images_[static_cast<size_t>(index)]) {
                const uint32_t a = p >> 24;
                uint32_t word = a << 24;
                for (int shift = 0; shift <= 16; shift += 8) {
                    uint32_t c = (p >> shift) & 0xFF;
                    // The pixel word has blue in its low byte where a COLORREF has red, so the
                    // same shift can't serve for both.
                    const uint32_t h = (shift == 16  ? GetRValue(highlight)
                                        : shift == 8 ? GetGValue(highlight)
                                                     : GetBValue(highlight));
                    // tint is a share of 256: at 128, a channel of 200 under a highlight of 100
                    // becomes (200 * 128 + 100 * 128) >> 8 = 150; at 0 it stays as it is.
                    c = (c * (256 - tint) + h * tint) >> 8;
                    // AC_SRC_ALPHA wants colours already multiplied by alpha. The 127 rounds to
                    // nearest: 255 at alpha 128 gives 32767 / 255 = 128.
                    word |= ((c * a + 127) / 255) << shift;
                }
                premultiplied.push_back(word);
            }
        }
        if (background != CLR_NONE) {
            const RECT r{x, y, x + width_, y + height_};
            HBRUSH brush = CreateSolidBrush(background);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
        }
        HBITMAP bitmap = CreateBitmap(width_, height_, 1, 32, premultiplied.data());
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, bitmap);
        BLENDFUNCTION blend;
        blend.AlphaFormat = AC_SRC_ALPHA;
        AlphaBlend(dc, x, y, width_, height_, source, 0, 0, width_, height_, blend);
        SelectObject(source, old);
        DeleteDC(source);
        DeleteObject(bitmap);
        return true;
    }

    UINT Flags() const { return flags_; }

    std::vector<uint32_t> Image(int index) const {
        std::lock_guard lock(mutex_);
        if (index < 0 || static_cast<size_t>(index) >= images_.size()) return {};
        return images_[static_cast<size_t>(index)];
    }

private:
    // What a pixel becomes in the list: opaque unless the list has a mask or alpha (32 bits);
    // five bits of each colour channel in 16-bit lists.
    uint32_t Reduce(uint32_t p) const {
        const UINT depth = flags_ & 0xFE;
        if (!(flags_ & ILC_MASK) && depth != ILC_COLOR32) p |= kOpaque;
        if (depth != ILC_COLOR16) return p;
        uint32_t out = p & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t c = ((p >> shift) & 0xFF) >> 3;
            // The top bits are repeated at the bottom so that full intensity stays full: 255 gives
            // 31, then 248 | 7 = 255; 128 gives 16, then 132. A reduced pixel passes through again
            // unchanged, so copying an image between lists with the same flags loses nothing.
            out |= ((c << 3) | (c >> 2)) << shift;
        }
        return out;
    }

    mutable std::mutex mutex_;
    const int width_;
    const int height_;
    const UINT flags_;
    COLORREF background_ = CLR_NONE;
    std::vector<std::vector<uint32_t>> images_;  // straight ARGB
};

HandleTable<ImageList>& Lists() {
    static HandleTable<ImageList> table(0x00700000);
    return table;
}

// A bitmap's pixels as straight ARGB; opaque unless a 32-bit bitmap carries alpha.
bool ReadBitmap(HBITMAP bitmap, std::vector<uint32_t>& pixels, int& width, int& height) {
    auto object = GetBitmap(bitmap);
    if (!object) return false;
    Surface& surface = *object->surface;
    // Held until the last pixel is read and released on return, before a caller takes a list's
    // lock.
    std::lock_guard lock(surface.Mutex());
    surface.BeginRaw();
    width = surface.Width();
    height = surface.Height();
    pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = surface.Row(y)[x];
            pixels[static_cast<size_t>(y) * width + x] = object->alpha ? p : (p | kOpaque);
        }
    return true;
}

}  // namespace

}  // namespace px::win::controls

using px::win::controls::ImageList;
using px::win::controls::Lists;

// The last two arguments, the initial count and the growth step, are ignored: the list grows as
// images are added.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0 || !px::win::ImageSizeAllowed(cx, cy)) return 0;
    return Lists().Add(std::make_shared<ImageList>(cx, cy, flags));
}

BOOL ImageList_Destroy(HIMAGELIST himl) { return Lists().Remove(himl) ? TRUE : FALSE; }

int ImageList_GetImageCount(HIMAGELIST himl) {
    auto list = Lists().Get(himl);
    return list ? list->Count() : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
    auto list = Lists().Get(himl);
    if (!list || !cx || !cy) return FALSE;
    *cx = list->Width();
    *cy = list->Height();
    return TRUE;
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
    auto list = Lists().Get(himl);
    std::vector<uint32_t> pixels, mask;
    int width = 0, height = 0, maskWidth = 0, maskHeight = 0;
    if (!list || !px::win::controls::ReadBitmap(hbmImage, pixels, width, height)) return -1;
    // A mask counts only in a list made with ILC_MASK; otherwise, or when it can't be read, the
    // picture is added without it.
    if (hbmMask && (list->Flags() & ILC_MASK) &&
        px::win::controls::ReadBitmap(hbmMask, mask, maskWidth, maskHeight)) {
        // White in the mask means transparent. Only the area both bitmaps cover is looked at, so
        // picture pixels beyond a smaller mask stay as they are.
        for (int y = 0; y < std::min(height, maskHeight); ++y)
            for (int x = 0; x < std::min(width, maskWidth); ++x)
                if ((mask[static_cast<size_t>(y) * maskWidth + x] & 0xFFFFFF) == 0xFFFFFF)
                    pixels[static_cast<size_t>(y) * width + x] = 0;
    }
    return list->AddStrip(pixels, width, height);
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
    auto list = Lists().Get(himl);
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!list || !px::win::controls::ReadBitmap(hbmImage, pixels, width, height)) return -1;
    // Turned from COLORREF order into the pixels' order: RGB(255, 128, 0) is 0x0080FF as a
    // COLORREF and 0xFF8000 as the key.
    const uint32_t key = (GetRValue(crMask) << 16) | (GetGValue(crMask) << 8) | GetBValue(crMask);
    for (uint32_t& p : pixels)
        if ((p & 0xFFFFFF) == key) p = 0;
    return list->AddStrip(pixels, width, height);
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
    auto list = Lists().Get(himl);
    auto icon = px::win::GetIcon(hicon);
    if (!list || !icon) return -1;
    px::win::Surface& surface = *icon->image;
    const int w = list->Width(), h = list->Height();
    std::vector<uint32_t> image(static_cast<size_t>(w) * h);
    {
        std::lock_guard lock(surface.Mutex());
        surface.BeginRaw();
        // Nearest pixels for another size; premultiplied colours made straight again.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Each target pixel takes one source pixel: going from 32 rows to 16, row 5 reads
                // row 10. As y stays below h, the source row stays inside the surface.
                const uint32_t p = surface.Row(y * surface.Height() / h)[x * surface.Width() / w];
                const uint32_t a = p >> 24;
                uint32_t straight = a << 24;
                // Alpha 0 leaves no colour to recover and would divide by zero, so the pixel stays
                // 0. Otherwise 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128, and the cap
                // holds a channel larger than its alpha to 255.
                if (a)
                    for (int shift = 0; shift <= 16; shift += 8)
                        straight |= std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a)
                                    << shift;
                image[static_cast<size_t>(y) * w + x] = straight;
            }
    }
    if (!list->Replace(i, std::move(image))) return -1;
    return i == -1 ? list->Count() - 1 : i;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
    auto list = Lists().Get(himl);
    return list && list->Remove(i) ? TRUE : FALSE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
    auto list = Lists().Get(himl);
    return list ? list->SetBackground(clrBk) : CLR_NONE;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl) {
    auto list = Lists().Get(himl);
    return list ? list->Background() : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
    auto list = Lists().Get(himl);
    return list && list->Draw(i, hdcDst, x, y, fStyle) ? TRUE : FALSE;
}

namespace px::win::controls {

namespace {

// The mutex guards the other fields. A list of 0 means no drag; while shown is true, saved holds
// the covered pixels and savedAt their place in the window.
struct DragImage {
    std::mutex mutex;
    HIMAGELIST list = 0;  // a copy holding the dragged image
    POINT hotSpot{};
    HWND lock = 0;
    POINT at{};  // the hot spot's place in the locked window's coordinates
    bool shown = false;
    HBITMAP saved = 0;  // what the image covers
    POINT savedAt{};
};

DragImage& CurrentDragImage() {
    static DragImage drag;
    return drag;
}

// Call with the mutex held and before lock or list changes: the window to restore and the size of
// the piece come from them.
void HideDragImage(DragImage& drag) {
    if (!drag.shown) return;
    drag.shown = false;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(drag.list, &cx, &cy);
    HDC dc = GetWindowDC(drag.lock);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, drag.saved);
    BitBlt(dc, drag.savedAt.x, drag.savedAt.y, cx, cy, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(drag.lock, dc);
    DeleteObject(std::exchange(drag.saved, HBITMAP{0}));
}

// Call with the mutex held. An image already up must not be shown again, or the image itself would
// be saved as the background.
void ShowDragImage(DragImage& drag) {
    if (drag.shown || !drag.lock || !drag.list) return;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(drag.list, &cx, &cy);
    HDC dc = GetWindowDC(drag.lock);
    // Puts the hot spot on the drag position: at (100, 80) with a hot spot of (4, 6), the image's
    // corner is (96, 74).
    drag.savedAt = POINT{drag.at.x - drag.hotSpot.x, drag.at.y - drag.hotSpot.y};
    drag.saved = CreateCompatibleBitmap(dc, cx, cy);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, drag.saved);
    BitBlt(memory, 0, 0, cx, cy, dc, drag.savedAt.x, drag.savedAt.y, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    // The copy holds a single image, so its index is 0. Drawing locks that list's own mutex, not
    // the drag's.
    ImageList_Draw(drag.list, 0, dc, drag.savedAt.x, drag.savedAt.y, ILD_TRANSPARENT);
    ReleaseDC(drag.lock, dc);
    drag.shown = true;
}

}  // namespace

}  // namespace px::win::controls

using px::win::controls::CurrentDragImage;

// Copying the image lets the source list change or go away during the drag. Nothing shows yet: the
// window comes with ImageList_DragEnter.
BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot) {
    auto list = Lists().Get(himlTrack);
    if (!list) return FALSE;
    std::vector<uint32_t> image = list->Image(iTrack);
    if (image.empty()) return FALSE;
    // An earlier drag ends only once the new image is known to exist. This call takes drag.mutex
    // itself, so it must come before the lock below.
    ImageList_EndDrag();
    auto& drag = CurrentDragImage();
    std::lock_guard lock(drag.mutex);
    auto copy = std::make_shared<ImageList>(list->Width(), list->Height(), list->Flags());
    copy->Replace(-1, std::move(image));
    drag.list = Lists().Add(std::move(copy));
    drag.hotSpot = POINT{dxHotspot, dyHotspot};
    return TRUE;
}

BOOL ImageList_DragEnter(HWND hwndLock, int x, int y) {
    auto& drag = CurrentDragImage();
    std::lock_guard lock(drag.mutex);
    if (!drag.list || !IsWindow(hwndLock)) return FALSE;
    // Done while lock still names the old window, so that the saved pixels go back there.
    px::win::controls::HideDragImage(drag);
    drag.lock = hwndLock;
    drag.at = POINT{x, y};
    px::win::controls::ShowDragImage(drag);
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
    auto& drag = CurrentDragImage();
    std::lock_guard lock(drag.mutex);
    if (!drag.list) return FALSE;
    // A hidden image stays hidden; only its place is updated, for the next time it is shown.
    const bool shown = drag.shown;
    px::win::controls::HideDragImage(drag);
    drag.at = POINT{x, y};
    if (shown) px::win::controls::ShowDragImage(drag);
    return TRUE;
}

// The window argument is ignored. The image is kept, so a later ImageList_DragEnter can show it
// again.
BOOL ImageList_DragLeave(HWND) {
    auto& drag = CurrentDragImage();
    std::lock_guard lock(drag.mutex);
    px::win::controls::HideDragImage(drag);
    drag.lock = 0;
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL fShow) {
    auto& drag = CurrentDragImage();
    std::lock_guard lock(drag.mutex);
    if (!drag.list || !drag.lock) return FALSE;
    if (fShow)
        px::win::controls::ShowDragImage(drag);
    else
        px::win::controls::HideDragImage(drag);
    return TRUE;
}

// May be called with no drag running, as ImageList_BeginDrag does. Hiding comes before the removal
// because it asks the list for its size.
void ImageList_EndDrag() {
    auto& drag = CurrentDragImage();
    std::lock_guard lock(drag.mutex);
    px::win::controls::HideDragImage(drag);
    if (drag.list) Lists().Remove(std::exchange(drag.list, HIMAGELIST{0}));
    drag.lock = 0;
}

// The handle still belongs to the drag and ends with it, so the caller must not destroy it. Either
// pointer may be null.
HIMAGELIST ImageList_GetDragImage(POINT* ppt, POINT* pptHotspot) {
    auto& drag = CurrentDragImage();
    std::lock_guard lock(drag.mutex);
    if (ppt) *ppt = drag.at;
    if (pptHotspot) *pptHotspot = drag.hotSpot;
    return drag.list;
}
