// Two monitors on the sdl backend under Xvfb: the window layer cuts the screen into two
// (PX_SDL_MONITORS), the monitor dialog finds them and, with dual output stored, closes itself;
// the pane manager puts the second monitor's pane into its holder over the right half. A camsim
// camera on each monitor; the holder is saved as screenshots/ostrel_two_monitors.png and
// compared with its golden, the live picture and the caption masked, the picture checked not
// uniform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "monitor_config.h"
#include "ostrel_resource.h"
#include "pane_camsim_fixture.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/pixel_checks.h"

namespace liveview::test {
namespace {

namespace fs = std::filesystem;

// Read when the sdl backend starts, before the first test selects it.
const bool kTwoScreenHalves = ::setenv("PX_SDL_MONITORS", "960x1080,960x1080", 1) == 0;

class TwoMonitorsGui : public PaneCamsimTest {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ASSERT_TRUE(kTwoScreenHalves);
        PaneCamsimTest::SetUp();
        fs::copy(fs::path(std::getenv("PX_PROGRAM_DIR")) / "skin", folder_.Path() / "skin",
                 fs::copy_options::recursive);
    }
    const char* Backend() const override { return "sdl"; }

    int PicturesShownIn(CVideoPlayer& tile) {
        std::lock_guard lock(shownLock_);
        return shown_[tile.Picture().m_hWnd].pictures;
    }
};

TEST_F(TwoMonitorsGui, ACameraOnEachMonitor) {
    StartCameras(2);
    folder_.Write("Data/config.ini", "[MONITOR]\nShowMonitors=2\n");
    MonitorRecord records[2]{};
    {
        px::ui_testing::DialogDriver driver;  // fails the test should the dialog stay up
        CMonitorConfig dialog(records, false, &frame_);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        ASSERT_EQ(dialog.MonitorCount(), 2);
    }
    EXPECT_EQ(CRect(records[1].rect), CRect(960, 0, 1920, 1080));
    manager_->DestroyExtraMonitors();
    ASSERT_TRUE(manager_->SetMonitors(2, records, &frame_));
    CVideoPane& second = *manager_->Pane(1);
    CVideoPaneContainer& holder = *manager_->Container();
    second.SetLayout(4);

    ASSERT_EQ(DragCameraTo(0, 0), DROPEFFECT_MOVE);
    second.StartView(cameras_[1].get(), second.Wall().TileAt(1));
    ASSERT_TRUE(PicturesArrive(0));
    CVideoPlayer& tile = second.Tile(second.Wall().TileAt(1));
    ASSERT_TRUE(RunUntil([&] { return PicturesShownIn(tile) >= 3; }));
    EXPECT_EQ(cameras_[1]->GetMonitorIndex(), 1);

    const auto inHolder = [&](CWnd& child, CRect area) {
        ::MapWindowPoints(child.m_hWnd, holder.m_hWnd, reinterpret_cast<POINT*>(&area), 2);
        return RECT(area);
    };
    CRect picture, caption;
    tile.Picture().GetClientRect(&picture);
    tile.Bar().GetClientRect(&caption);
    caption.left = 98;
    const std::vector<RECT> mask{inHolder(tile.Picture(), picture), inHolder(tile.Bar(), caption)};
    // Live video, not a plain fill.
    const auto pixels = px::ui_testing::WindowPixels(holder.m_hWnd, mask[0]);
    ASSERT_FALSE(pixels.empty());
    EXPECT_LT(pixels.Count(pixels.At(pixels.width / 2, pixels.height / 2)), pixels.width * pixels.height / 2);

    const fs::path screenshot = fs::current_path() / "screenshots" / "ostrel_two_monitors.png";
    fs::create_directories(screenshot.parent_path());
    EXPECT_TRUE(px::win::SaveWindowPng(holder.m_hWnd, screenshot.string()));
    const std::string golden =
        std::string(std::getenv("PX_SOURCE_DIR")) + "/client/liveview/tests/golden/two_monitors.png";
    const auto check = px::ui_testing::CheckGolden(holder.m_hWnd, golden, mask);
    EXPECT_TRUE(check.matches) << check.message;
}

}  // namespace
}  // namespace liveview::test
