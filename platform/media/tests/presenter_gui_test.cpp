// A presenter's pictures in a real window: the sdl display backend under an X server (Xvfb in
// CI), read back from the screen.
#include <chrono>
#include <thread>

#include "presenter_test_support.h"
#include "x_screen.h"

namespace px::media::test {
namespace {

class SdlPresenterTest : public PresenterTest {
protected:
    std::string BackendName() const override { return "sdl"; }
};

// The backend shows windows on its own thread: waits (at most 10 s) until the screen shows
// the colour.
bool ScreenShows(const XScreen& screen, int x, int y, COLORREF colour) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Near(screen.ColourAt(x, y), colour)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST_F(SdlPresenterTest, PicturesAppearInARealWindow) {
    const XScreen screen;
    ASSERT_TRUE(screen.Open()) << "no X display";
    const HWND top = Make(L"PxBackground", WS_POPUP | WS_CLIPCHILDREN, 100, 100, 200, 150);
    const HWND video = Tile(top, 20, 20, 160, 90);
    ShowWindow(top, SW_SHOW);
    Pump();
    VideoPresenter presenter;
    ASSERT_TRUE(presenter.Create(video, 64, 36, true));
    for (const Yuv colour : {kBlue, kRed}) {
        const TestPicture frame(64, 36, colour);
        ASSERT_TRUE(presenter.CopyPicture(frame.Planes(), false));
        ASSERT_EQ(presenter.Present(), PresentResult::kPresented);
        EXPECT_TRUE(ScreenShows(screen, 100 + 100, 100 + 65, RgbOf(colour.y, colour.u, colour.v)));
        EXPECT_TRUE(ScreenShows(screen, 100 + 5, 100 + 5, kBackground));
    }
}

}  // namespace
}  // namespace px::media::test
