// A presenter drawing from its own thread while the window's thread lays the wall out again and
// again: each present finds a region consistent with one layout, and once all is painted no
// picture is left where the video window no longer is.
#include <algorithm>
#include <atomic>
#include <thread>

#include "surface.h"
#include "window_fixture.h"

using namespace px::win::test;
using px::win::PresentTarget;

namespace {

constexpr COLORREF kPicture = RGB(255, 0, 255);

// Windows whose client area belongs to a presenter: WM_PAINT only validates.
LRESULT VideoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return DefWindowProc(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
}

bool FillWithPicture(uint32_t* pixels, int stride) {
    for (int y = 0; y < 100; ++y)
        std::fill_n(pixels + static_cast<ptrdiff_t>(y) * stride, 100,
                    (GetRValue(kPicture) << 16) | GetBValue(kPicture));
    return true;
}

bool Inside(const RECT& r, const RECT& outer) {
    return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right && r.bottom <= outer.bottom;
}

}  // namespace

TEST_F(WindowTest, PresenterRacingLayoutPassesSeesConsistentRegionsAndLeavesNoStalePixels) {
    WNDCLASS wc;
    wc.lpfnWndProc = VideoProc;
    wc.lpszClassName = L"PxRaceVideo";
    RegisterClass(&wc);
    HWND top = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300);
    PaintColours()[top] = RGB(0, 160, 0);
    HWND video = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 100, 100, top, 1, L"PxRaceVideo");
    std::vector<HWND> tiles{video};
    for (int i = 1; i < 12; ++i) {
        tiles.push_back(Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 100, 100, top, i + 1));
        PaintColours()[tiles.back()] = RGB(0, 0, 20 * i);
    }
    // A cover that the video window slides under now and then.
    HWND cover = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 150, 50, 100, 100, top, 99);
    PaintColours()[cover] = RGB(200, 200, 0);
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Pump();
    HBITMAP picture = CreateBitmap(100, 100, 1, 32, nullptr);
    HDC memory = CreateCompatibleDC(0);
    SelectObject(memory, picture);
    HBRUSH fill = CreateSolidBrush(kPicture);
    RECT all{0, 0, 100, 100};
    FillRect(memory, &all, fill);
    DeleteObject(fill);
    DeleteDC(memory);

    // The picture is copied from a bitmap, or drawn straight into the backbuffer.
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "drawn into the backbuffer" : "copied");
        std::atomic<bool> stop{false};
        std::atomic<int> copies{0};
        std::atomic<int> inconsistent{0};
        std::thread presenter([&] {
            while (!stop) {
                const PresentTarget t = px::win::GetPresentTarget(video);
                if (t.state == PresentTarget::State::kShown)
                    for (const RECT& r : *t.visible) inconsistent += !Inside(r, t.client);
                if (!direct || px::win::DrawIntoClient(video, 100, 100, 0, FillWithPicture) ==
                                   px::win::ClientDraw::kNotWhole)
                    px::win::CopyBitmapToClient(video, picture);
                ++copies;
            }
        });
        // Every pass deals the tiles out again over a 4 x 3 grid, the video window one cell on.
        for (int pass = 0; pass < 60; ++pass) {
            HDWP batch = BeginDeferWindowPos(static_cast<int>(tiles.size()));
            for (size_t i = 0; i < tiles.size(); ++i) {
                const size_t cell = (i + static_cast<size_t>(pass)) % tiles.size();
                batch = DeferWindowPos(batch, tiles[i], 0, static_cast<int>(cell % 4) * 100,
                                       static_cast<int>(cell / 4) * 100, 100, 100, SWP_NOZORDER);
            }
            EndDeferWindowPos(batch);
            Pump();
        }
        const int seen = copies;
        while (copies < seen + 2) std::this_thread::yield();
        stop = true;
        presenter.join();
        Pump();
        EXPECT_EQ(inconsistent, 0);
        const PresentTarget last = px::win::GetPresentTarget(video);
        ASSERT_EQ(last.state, PresentTarget::State::kShown);
        const px::win::Image img = Picture(top);
        int stale = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                if (At(img, x, y) != kPicture) continue;
                bool shown = false;
                for (const RECT& r : *last.visible)
                    shown = shown || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                stale += !shown;
            }
        EXPECT_EQ(stale, 0);
    }
    DeleteObject(picture);
}

// Windows that overlap without clipping each other both draw their whole client straight into
// the backbuffer, each on its own thread, while the window's thread paints over all of them:
// a window's pixels are its own from the first word it writes to the last it reads back.
TEST_F(WindowTest, OverlappingClientsDrawnAtOnceNeverMixTheirPixels) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    PaintColours()[top] = RGB(0, 160, 0);
    const std::vector<HWND> videos{Make(WS_CHILD | WS_VISIBLE, 0, 0, 120, 100, top, 1),
                                   Make(WS_CHILD | WS_VISIBLE, 60, 50, 120, 100, top, 2),
                                   Make(WS_CHILD | WS_VISIBLE, 180, 0, 120, 100, top, 3)};
    Pump();
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::atomic<int> rounds{0};
    std::vector<std::thread> presenters;
    for (size_t i = 0; i < videos.size(); ++i)
        presenters.emplace_back([&, i] {
            const uint32_t word = 0x010101u * static_cast<uint32_t>(i + 1);
            while (!stop) {
                px::win::DrawIntoClient(videos[i], 120, 100, 8, [&](uint32_t* pixels, int stride) {
                    for (int y = 0; y < 100; ++y)
                        std::fill_n(pixels + static_cast<ptrdiff_t>(y) * stride, 128, word);
                    for (int y = 0; y < 100; ++y)
                        mixed += std::count(pixels + static_cast<ptrdiff_t>(y) * stride,
                                            pixels + static_cast<ptrdiff_t>(y) * stride + 120, word) != 120;
                    return true;
                });
                ++rounds;
            }
        });
    for (int pass = 0; pass < 40 || rounds < 300; ++pass) {
        InvalidateRect(top, nullptr, TRUE);
        Pump();
    }
    stop = true;
    for (auto& presenter : presenters) presenter.join();
    EXPECT_EQ(mixed, 0);
}

// Presenters writing their parts one after another hold a backbuffer shared without a gap; a
// window's thread (or the backend) waiting to hold it alone must still get it after those that
// hold it now, not after the last presenter that comes: no one holds it shared once it waits.
TEST(PixelsMutex, NoNewSharedHolderWhileAnExclusiveOneWaits) {
    px::win::Surface surface(8, 8);
    px::win::PixelsMutex& pixels = surface.Mutex();
    pixels.lock_shared();
    std::atomic<bool> held{false};
    std::thread alone([&] {
        std::lock_guard lock(pixels);
        held = true;
    });
    // Once the exclusive holder waits, a shared one is refused; with readers first this never ends.
    while (pixels.try_lock_shared()) pixels.unlock_shared();
    EXPECT_FALSE(held);
    pixels.unlock_shared();
    alone.join();
    EXPECT_TRUE(held);
    EXPECT_TRUE(pixels.try_lock_shared());
    pixels.unlock_shared();
}
