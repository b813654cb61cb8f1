/*
 * Shows video pictures in a window: CopyPicture keeps a picture, Present scales it to the client
 * area with an optional zoom and overlay, and a repaint of the window shows it again. The state
 * lives in Surfaces, which VideoPresenter reaches only under the Surfaces mutex. Create must
 * succeed before Present can show anything, and a change of the client size calls for another
 * Create. The window's repaint callback holds Surfaces weakly, so it can run on the window's
 * thread while the presenter is being destroyed.
 */
#include "video_presenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

#include "picture_surface.h"
#include "scaler.h"
#include "win_display.h"
#include "win_video_target.h"

namespace px::media {

namespace {

// Shared by all presenters. Present loads its own reference, so an observer replaced during a call
// lives until that call returns.
std::atomic<std::shared_ptr<const PresentObserver>> g_presentObserver;

LRESULT VideoWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // BeginPaint marks the window's invalid area as painted; without it WM_PAINT would keep
        // coming, even when there is no picture to show again.
        BeginPaint(hwnd, &paint);
        win::PresentVideoTargetAgain(hwnd);
        EndPaint(hwnd, &paint);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

const wchar_t* VideoWindowClass() {
    // The static's initializer registers the class on the first call only, even when several
    // threads make that call at once.
    static const wchar_t* const name = [] {
        WNDCLASS video{};
        video.lpfnWndProc = VideoWindowProc;
        video.lpszClassName = L"PxVideoWindow";
        RegisterClass(&video);
        return video.lpszClassName;
    }();
    return name;
}

void SetPresentObserver(PresentObserver observer) {
    // An empty observer is stored as null, which is what Present tests for.
    g_presentObserver.store(observer ? std::make_shared<const PresentObserver>(std::move(observer))
                                     : nullptr);
}

class VideoPresenter::Surfaces {
public:
    ~Surfaces() { ReleaseBack(); }

    // With `full` the picture surface is made anew and is black until the next copy; without it
    // the held picture stays and only the back surface follows the window's size. The old back
    // surface goes first, so after a failure Present reports kNoSurfaces.
    bool Create(HWND window, int pictureWidth, int pictureHeight, bool full) {
        ReleaseBack();
        if (full) m_picture.reset();
        if (!window || pictureWidth <= 0 || pictureHeight <= 0 || pictureWidth > PictureSurface::kMaxSide ||
            pictureHeight > PictureSurface::kMaxSide)
            return false;
        RECT client;
        if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return false;
        m_window = window;
        m_back = CreateBitmap(client.right, client.bottom, 1, 32, nullptr);
        if (!m_back) return false;
        m_backWidth = client.right;
        m_backHeight = client.bottom;
        m_backDc = CreateCompatibleDC(0);
        SelectObject(m_backDc, m_back);
        if (full) m_picture = std::make_unique<PictureSurface>(pictureWidth, pictureHeight);
        return true;
    }

    void Release(bool full) {
        ReleaseBack();
        if (full) m_picture.reset();
    }

    bool CopyPicture(const YuvPicture& picture, bool flip) {
        return m_picture && m_picture->Take(picture, flip);
    }

    // The checks run from the most final to the least: no surfaces, window gone, hidden, resized.
    // Composing relies on the last one, because the back surface must match the client area pixel
    // for pixel.
    PresentResult Present(const RECT* source) {
        if (!m_back || !m_picture) return PresentResult::kNoSurfaces;
        // One look at the window tree tells all of it.
        const win::PresentTarget target = win::GetPresentTarget(m_window);
        if (target.state == win::PresentTarget::State::kGone) return PresentResult::kLost;
        if (target.state == win::PresentTarget::State::kHidden) return PresentResult::kHidden;
        if (target.clientWidth != m_backWidth || target.clientHeight != m_backHeight)
            return PresentResult::kResized;
        const std::optional<RECT> zoom = ZoomPart(source);
        // An overlay without a shows function is always drawn. Overlay, shows function and
        // observer all run with the presenter's mutex held, so they must not call back into the
        // same presenter.
        const PresentResult result = Compose(zoom, m_overlay && (!m_overlayShows || m_overlayShows()));
        if (result != PresentResult::kPresented) return result;
        if (const auto observer = g_presentObserver.load()) (*observer)(m_window, m_picture->Picture());
        return PresentResult::kPresented;
    }

    // The last picture shown, put into the window again as it was composed; false when there is
    // none or the window cannot show it (gone, hidden, another size).
    bool PresentAgain() {
        // m_shownOnce is false after every ReleaseBack, so a repaint between Create and the first
        // Present shows nothing. The root window is asked because a child is not iconic itself
        // when its top-level window is minimized.
        if (!m_shownOnce || !IsWindowVisible(m_window) || IsIconic(GetAncestor(m_window, GA_ROOT)))
            return false;
        RECT client;
        if (!GetClientRect(m_window, &client) || client.right != m_backWidth || client.bottom != m_backHeight)
            return false;
        // Scaled straight into the window, it is in no bitmap: it is scaled again.
        if (!m_lastShown) return Compose(std::nullopt, false) == PresentResult::kPresented;
        return win::CopyBitmapToClient(m_window, m_lastShown);
    }

    void SetOverlay(Overlay overlay, OverlayShows shows) {
        m_overlay = std::move(overlay);
        m_overlayShows = std::move(shows);
    }

    HWND Window() const { return m_window; }
    bool HasPictureSurface() const { return m_picture != nullptr; }
    bool HasBackSurface() const { return m_back != 0; }
    int PictureWidth() const { return m_picture ? m_picture->Width() : 0; }
    int PictureHeight() const { return m_picture ? m_picture->Height() : 0; }

    // Taken by VideoPresenter and by the repaint callback before they call in. The methods here do
    // not lock, and a thread cannot take this mutex twice.
    mutable std::mutex mutex;

private:
    // Without a zoom or an overlay to draw the picture needs no back surface: it is scaled
    // straight into the window's part of the backbuffer, where other presenters scale into
    // theirs at the same time. Covered in part, or with either, it is composed on the back
    // surface and copied into what of the window shows.
    PresentResult Compose(const std::optional<RECT>& zoom, bool overlay) {
        if (!zoom && !overlay) {
            // The spill tells the target how many words past each row the scaler may write, so
            // that they do not land in what lies beside the window. A back surface 1278 wide gives
            // 1280 - 1278 = 2 words.
            const win::ClientDraw drawn = win::DrawIntoClient(
                m_window, m_backWidth, m_backHeight, Scaler::Spill(m_backWidth),
                [&](uint32_t* pixels, int stride) {
                    return m_scaler.Convert(m_picture->Picture(), pixels, stride, m_backWidth, m_backHeight);
                });
            // A failed conversion ends here, since it would fail on the back surface too. A result
            // that is neither failed nor drawn falls through to the back surface.
            if (drawn == win::ClientDraw::kDrawFailed) return PresentResult::kNoSurfaces;
            if (drawn == win::ClientDraw::kDrawn) {
                m_lastShown = 0;
                m_shownOnce = true;
                return PresentResult::kPresented;
            }
        }
        // Stays false when the pixels cannot be reached and the lambda does not run.
        bool converted = false;
        win::AccessBitmapPixels(m_back, [&](uint32_t* pixels, int stride) {
            converted = m_scaler.Convert(m_picture->Picture(), pixels, stride, m_backWidth, m_backHeight);
        });
        if (!converted) return PresentResult::kNoSurfaces;
        // Drawn before the zoom, so the overlay is enlarged together with the picture.
        if (overlay) m_overlay(m_backDc);
        HBITMAP shown = m_back;
        if (zoom) {
            // Made at the first zoom and kept until the back surface is released. The stretch
            // needs a second bitmap because it would otherwise overwrite pixels it has yet to
            // read. If either step fails, the picture is shown without the zoom.
            if (!m_zoom) m_zoom = CreateBitmap(m_backWidth, m_backHeight, 1, 32, nullptr);
            if (m_zoom && StretchInto(m_zoom, *zoom)) shown = m_zoom;
        }
        if (!win::CopyBitmapToClient(m_window, shown))
            return IsWindow(m_window) ? PresentResult::kHidden : PresentResult::kLost;
        m_lastShown = shown;
        m_shownOnce = true;
        return PresentResult::kPresented;
    }

    // The part of the back surface to stretch over the window: the source cut to the back
    // surface, none when that leaves nothing or the whole.
    std::optional<RECT> ZoomPart(const RECT* source) const {
        // The source is in pixels of the back surface, not of the picture. On a 640 x 360 back
        // surface, (-10, 0, 320, 180) becomes (0, 0, 320, 180), while (0, 0, 800, 600) is cut to
        // the whole and gives no zoom, which leaves the direct path open.
        if (!source) return std::nullopt;
        RECT part{std::max<LONG>(source->left, 0), std::max<LONG>(source->top, 0),
                  std::min<LONG>(source->right, m_backWidth), std::min<LONG>(source->bottom, m_backHeight)};
        if (part.left >= part.right || part.top >= part.bottom) return std::nullopt;
        if (part.left == 0 && part.top == 0 && part.right == m_backWidth && part.bottom == m_backHeight)
            return std::nullopt;
        return part;
    }

    bool StretchInto(HBITMAP target, const RECT& part) {
        bool stretched = false;
        win::AccessBitmapPixels(m_back, [&](uint32_t* source, int sourceStride) {
            win::AccessBitmapPixels(target, [&](uint32_t* pixels, int stride) {
                stretched =
                    m_scaler.Stretch(source, sourceStride, part, pixels, stride, m_backWidth, m_backHeight);
            });
        });
        return stretched;
    }

    void ReleaseBack() {
        m_lastShown = 0;
        m_shownOnce = false;
        // The DC goes before the bitmap, because GDI does not delete a bitmap that is still
        // selected into a DC.
        if (m_backDc) DeleteDC(m_backDc);
        if (m_back) DeleteObject(m_back);
        if (m_zoom) DeleteObject(m_zoom);
        m_backDc = 0;
        m_back = 0;
        m_zoom = 0;
        m_backWidth = 0;
        m_backHeight = 0;
    }

    HWND m_window = 0;
    std::unique_ptr<PictureSurface> m_picture;
    HBITMAP m_back = 0;
    HDC m_backDc = 0;
    HBITMAP m_zoom = 0;
    // Not owned: it names one of the two bitmaps above and is cleared before they are deleted.
    HBITMAP m_lastShown = 0;  // the back surface or the zoom bitmap, as last presented; 0 when
                              // the last picture went straight into the window
    bool m_shownOnce = false;
    int m_backWidth = 0;
    int m_backHeight = 0;
    // Outlives the bitmaps; its contexts compare the sizes themselves and are rebuilt when a new
    // back surface needs it.
    Scaler m_scaler;
    Overlay m_overlay;
    OverlayShows m_overlayShows;
};

VideoPresenter::VideoPresenter() : m_surfaces(std::make_shared<Surfaces>()) {}

// The lock waits for a repaint in progress. A repaint that already holds Surfaces but comes after
// it finds nothing shown and returns false.
VideoPresenter::~VideoPresenter() {
    std::lock_guard lock(m_surfaces->mutex);
    win::RemoveVideoTarget(m_surfaces->Window(), this);
    m_surfaces->Release(true);
}

bool VideoPresenter::Create(HWND window, int pictureWidth, int pictureHeight, bool full) {
    std::lock_guard lock(m_surfaces->mutex);
    // The old window is unhooked before Surfaces takes the new one, while Window() still names it.
    // After a failed Create no window calls this presenter.
    win::RemoveVideoTarget(m_surfaces->Window(), this);
    if (!m_surfaces->Create(window, pictureWidth, pictureHeight, full)) return false;
    // The window asks on its own thread; a presenter gone by then has nothing to show.
    win::SetVideoTarget(window, this, [surfaces = std::weak_ptr<Surfaces>(m_surfaces)] {
        // The strong reference keeps Surfaces and its mutex alive until the repaint is over.
        const auto held = surfaces.lock();
        if (!held) return false;
        std::lock_guard presenting(held->mutex);
        return held->PresentAgain();
    });
    return true;
}

void VideoPresenter::Release(bool full) {
    std::lock_guard lock(m_surfaces->mutex);
    win::RemoveVideoTarget(m_surfaces->Window(), this);
    m_surfaces->Release(full);
}

bool VideoPresenter::CopyPicture(const YuvPicture& picture, bool flip) {
    std::lock_guard lock(m_surfaces->mutex);
    return m_surfaces->CopyPicture(picture, flip);
}

PresentResult VideoPresenter::Present(const RECT* source) {
    std::lock_guard lock(m_surfaces->mutex);
    return m_surfaces->Present(source);
}

void VideoPresenter::SetOverlay(Overlay overlay, OverlayShows shows) {
    std::lock_guard lock(m_surfaces->mutex);
    m_surfaces->SetOverlay(std::move(overlay), std::move(shows));
}

HWND VideoPresenter::Window() const {
    std::lock_guard lock(m_surfaces->mutex);
    return m_surfaces->Window();
}

bool VideoPresenter::HasPictureSurface() const {
    std::lock_guard lock(m_surfaces->mutex);
    return m_surfaces->HasPictureSurface();
}

bool VideoPresenter::HasBackSurface() const {
    std::lock_guard lock(m_surfaces->mutex);
    return m_surfaces->HasBackSurface();
}

int VideoPresenter::PictureWidth() const {
    std::lock_guard lock(m_surfaces->mutex);
    return m_surfaces->PictureWidth();
}

int VideoPresenter::PictureHeight() const {
    std::lock_guard lock(m_surfaces->mutex);
    return m_surfaces->PictureHeight();
}

}  // namespace px::media
