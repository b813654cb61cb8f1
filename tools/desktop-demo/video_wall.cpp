/*
 * Puts a child video window over each tile's picture area and runs one thread per tile that feeds
 * it generated YUV pictures. Each thread loops over PictureMaker, CopyPicture and Present, and
 * counts what was presented in shown, the counter that WaitForPictures waits on. Stop destroys the
 * tiles, and each tile's destructor ends its thread first.
 */
#include "video_wall.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "jthread.h"
#include "tile_wall.h"
#include "video_presenter.h"
#include "wingdi.h"

namespace desktop_demo {
namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 180;
constexpr DWORD kFrameMs = 40;    // 25 pictures a second
constexpr int kStripHeight = 21;  // the tile's tool strip and its frame line stay GDI-painted

// The display thread owns the video window's pixels; a repaint waits for its next picture.
HWND CreateVideoWindow(HWND tile) {
    // Clipping children keeps the tile's own GDI painting from drawing over the video window.
    SetWindowLongPtr(tile, GWL_STYLE, GetWindowLongPtr(tile, GWL_STYLE) | WS_CLIPCHILDREN);
    RECT client;
    GetClientRect(tile, &client);
    // In a tile 100 pixels high the video covers rows 1 to 78, and the tool strip starts at row
    // 79. The size is read once, so the wall must be laid out by then.
    return CreateWindowEx(0, px::media::VideoWindowClass(), L"", WS_CHILD | WS_VISIBLE, 1, 1,
                          client.right - 2, client.bottom - kStripHeight - 1, tile, 0, 0, nullptr);
}

// A synthetic camera: diagonal bands drifting at the tile's own speed over its own hue, and
// a square bouncing across.
class PictureMaker {
public:
    explicit PictureMaker(int index)
        : m_y(kPictureWidth * kPictureHeight), m_u(m_y.size() / 4), m_v(m_y.size() / 4), m_index(index) {}

    // The returned picture points into this object's buffers, so it holds only until the next call
    // overwrites them.
    px::media::YuvPicture Next() {
        const int n = m_frame++;
        // The 36 tiles divide the colour circle evenly: tile 0 gets u = 188 and v = 128, tile 9
        // gets u = 128 and v = 188.
        const double hue = 2 * 3.14159265 * m_index / 36;
        const auto u = static_cast<uint8_t>(128 + 60 * std::cos(hue));
        const auto v = static_cast<uint8_t>(128 + 60 * std::sin(hue));
        const int speed = 1 + m_index % 5;
        // The remainder runs from 0 to 559, and its distance from 280 makes the square go from the
        // right edge to the left and back.
        const int boxX = std::abs((n * 3 + m_index * 17) % (2 * (kPictureWidth - 40)) - (kPictureWidth - 40));
        const int boxY =
            std::abs((n * 2 + m_index * 11) % (2 * (kPictureHeight - 40)) - (kPictureHeight - 40));
        for (int row = 0; row < kPictureHeight; ++row)
            for (int column = 0; column < kPictureWidth; ++column) {
                const bool box = column >= boxX && column < boxX + 40 && row >= boxY && row < boxY + 40;
                // Bands repeat every 64 pixels with brightness 60 to 186, so the square at 235
                // stands out.
                m_y[row * kPictureWidth + column] =
                    static_cast<uint8_t>(box ? 235 : 60 + (column + row + n * speed) % 64 * 2);
            }
        for (size_t i = 0; i < m_u.size(); ++i) {
            m_u[i] = u;
            m_v[i] = v;
        }
        return {m_y.data(),    m_u.data(),     m_v.data(), kPictureWidth, kPictureWidth / 2,
                kPictureWidth, kPictureHeight, false,      nullptr};
    }

private:
    // m_y has to be declared first, because the other two take their size from it.
    std::vector<uint8_t> m_y, m_u, m_v;
    const int m_index;
    int m_frame = 0;
};

}  // namespace

// One tile's display thread: makes a picture, copies it into its presenter and presents it,
// rebuilding the surfaces when the window's size changes.
class VideoWall::Tile : public JThread {
public:
    Tile(HWND window, int index) : m_window(window), m_index(index) {
        if (m_index % 3 == 0)
            m_presenter.SetOverlay([](HDC dc) {
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, RGB(255, 0, 0));
                TextOut(dc, 4, 2, L"REC", 3);
            });
        // The thread uses the presenter at once, so the overlay is set before the start.
        Start();
    }
    ~Tile() override {
        // The thread must end here, while the members it uses still exist.
        RequestStop();
        Wait();
    }

    std::atomic<int> shown{0};

protected:
    void* Thread() override {
        ThreadStarted();
        PictureMaker maker(m_index);
        bool ready = false;
        while (!IsStopRequested()) {
            // The picture advances even while the presenter is not ready.
            const px::media::YuvPicture picture = maker.Next();
            if (!ready) ready = m_presenter.Create(m_window, kPictureWidth, kPictureHeight, true);
            if (ready && m_presenter.CopyPicture(picture, false)) {
                switch (m_presenter.Present()) {
                    case px::media::PresentResult::kPresented:
                        shown.fetch_add(1);
                        shown.notify_all();
                        break;
                    case px::media::PresentResult::kResized:
                    // The next round calls Create again, which picks up the window's new size.
                    case px::media::PresentResult::kLost: ready = false; break;
                    default: break;
                }
            }
            // The pause is added to the time spent on the picture, so 25 a second is an upper
            // limit.
            Sleep(kFrameMs);
        }
        return nullptr;
    }

private:
    const HWND m_window;
    const int m_index;
    px::media::VideoPresenter m_presenter;
};

VideoWall::VideoWall(HWND wall) {
    for (int i = 0; i < kColumns * kRows; ++i)
        m_tiles.push_back(std::make_unique<Tile>(CreateVideoWindow(TileAt(wall, i)), i));
}

VideoWall::~VideoWall() { Stop(); }

void VideoWall::WaitForPictures(int pictures) {
    // Counters only rise, so waiting for the tiles in turn is enough. There is no timeout: a tile
    // that never presents blocks the caller.
    for (auto& tile : m_tiles)
        for (int seen = tile->shown.load(); seen < pictures; seen = tile->shown.load())
            tile->shown.wait(seen);
}

void VideoWall::Stop() { m_tiles.clear(); }

}  // namespace desktop_demo
