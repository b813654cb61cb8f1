/*
 * Puts pictures into a window through the platform's VideoPresenter, which holds a picture surface
 * and a back surface. Draw checks the picture, recreates the surfaces when needed, copies the
 * picture in and presents it; Redraw presents the held one without a copy. Both depend on ready_,
 * which says that the surfaces fit window_ and its client size. lock_ covers the surfaces and this
 * state for all three public calls.
 */
#include <mutex>

#include "display_presenter.h"
#include "display_settings.h"
#include "video_presenter.h"
#include "winuser.h"

namespace pallox {

namespace {

// Surfaces are made at the first picture for a window and kept until the window, its client
// size or the picture size changes; every failure only skips the picture.
class DDrawPresenter final : public DisplayPresenter {
public:
    DDrawPresenter(OverlayPainter overlay, OverlayShown shown, const DisplaySettings& settings)
        : overlay_(std::move(overlay)), settings_(settings) {
        if (!overlay_) return;
        // The size is read at each paint, so the overlay follows a new back surface without being
        // set again.
        surfaces_.SetOverlay([this](HDC dc) { overlay_(dc, backWidth_, backHeight_); }, std::move(shown));
    }

    bool Draw(HWND window, const Picture& picture, bool verticalFlip) override {
        // Rounded up for odd widths: 1919 luma samples need 960 chroma samples in a row.
        const int halfWidth = (picture.width + 1) / 2;
        if (!picture.y || !picture.u || !picture.v || picture.width <= 0 || picture.height <= 0 ||
            picture.lumaStride < picture.width || picture.chromaStride < halfWidth)
            return false;
        if (!window || !IsWindowVisible(window)) return false;
        std::lock_guard<std::mutex> guard(lock_);
        if (window != window_) {
            window_ = window;
            ready_ = false;
        }
        if (!ready_ || !surfaces_.HasPictureSurface() || surfaces_.PictureWidth() != picture.width ||
            surfaces_.PictureHeight() != picture.height)
            ready_ = Create(picture.width, picture.height, true);
        if (!ready_) return false;
        const px::media::YuvPicture yuv{
            picture.y,     picture.u,      picture.v,         picture.lumaStride, picture.chromaStride,
            picture.width, picture.height, picture.fullRange, picture.owner};
        // When Present finds the window resized, this picture is skipped and the next Draw makes
        // new surfaces.
        return surfaces_.CopyPicture(yuv, verticalFlip) && Present();
    }

    bool Redraw() override {
        std::lock_guard<std::mutex> guard(lock_);
        if (!surfaces_.HasPictureSurface() || !surfaces_.HasBackSurface()) return false;
        if (Present()) return true;
        // Still ready means the failure was neither a resize nor a loss, so new surfaces are not
        // tried.
        if (ready_) return false;
        // Resized: a back surface of the new size, the held picture kept.
        ready_ = Create(surfaces_.PictureWidth(), surfaces_.PictureHeight(), false);
        return ready_ && Present();
    }

    void SetWindow(HWND window) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (window == window_) return;
        window_ = window;
        ready_ = false;
    }

private:
    bool Create(int pictureWidth, int pictureHeight, bool full) {
        if (!surfaces_.Create(window_, pictureWidth, pictureHeight, full)) return false;
        RECT client{};
        GetClientRect(window_, &client);
        // A client rectangle starts at 0,0, so right and bottom are its width and height.
        backWidth_ = client.right;
        backHeight_ = client.bottom;
        return true;
    }

    // The zoom rectangle, when shown, is the part inside its green frame.
    bool Present() {
        const int x = settings_.zoomX.load(), y = settings_.zoomY.load();
        const int width = settings_.zoomWidth.load(), height = settings_.zoomHeight.load();
        // One pixel is cut from each side: x 100 and width 50 give 101 to 149, leaving out the
        // frame's columns 100 and 149.
        const RECT zoom{x + 1, y + 1, x + width - 1, y + height - 1};
        const bool zoomed = settings_.showZoom.load() != 0 && width > 0 && height > 0;
        const px::media::PresentResult result = surfaces_.Present(zoomed ? &zoom : nullptr);
        // Clearing ready_ makes the next Draw, or the Redraw in progress, create surfaces again.
        if (result == px::media::PresentResult::kResized || result == px::media::PresentResult::kLost)
            ready_ = false;
        return result == px::media::PresentResult::kPresented;
    }

    std::mutex lock_;
    OverlayPainter overlay_;
    const DisplaySettings& settings_;
    px::media::VideoPresenter surfaces_;
    HWND window_ = 0;
    bool ready_ = false;
    int backWidth_ = 0, backHeight_ = 0;
};

}  // namespace

std::unique_ptr<DisplayPresenter> CreateWindowPresenter(OverlayPainter overlay, OverlayShown shown,
                                                        const DisplaySettings& settings) {
    return std::make_unique<DDrawPresenter>(std::move(overlay), std::move(shown), settings);
}

}  // namespace pallox
