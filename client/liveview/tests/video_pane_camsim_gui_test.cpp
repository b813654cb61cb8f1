// A wall of four camsim cameras in layout 4 on the sdl backend under Xvfb, with the skin's tool
// strips: saved as screenshots/ostrel_video_pane_camsim.png and compared with its golden, the
// picture areas (live video) and captions (fonts) masked, the pictures checked not uniform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "pane_camsim_fixture.h"
#include "px_ui_testing/pixel_checks.h"

namespace liveview::test {
namespace {

namespace fs = std::filesystem;

class PaneCamsimGui : public PaneCamsimTest {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        PaneCamsimTest::SetUp();
        fs::copy(fs::path(std::getenv("PX_PROGRAM_DIR")) / "skin", folder_.Path() / "skin",
                 fs::copy_options::recursive);
    }
    const char* Backend() const override { return "sdl"; }

    // A child's rectangle in the frame's window coordinates.
    RECT InFrame(CWnd& child, RECT area) {
        ::MapWindowPoints(child.m_hWnd, frame_.m_hWnd, reinterpret_cast<POINT*>(&area), 2);
        return area;
    }
};

TEST_F(PaneCamsimGui, AWallOfFourCameras) {
    StartCameras(4);
    pane_->SetLayout(4);
    for (int camera = 0; camera < 4; ++camera) ASSERT_EQ(DragCameraTo(camera, camera), DROPEFFECT_MOVE);
    for (int position = 0; position < 4; ++position) ASSERT_TRUE(PicturesArrive(position)) << position;
    pane_->ToggleRecordByOperator(cameras_[1].get());
    ASSERT_TRUE(cameras_[1]->IsRecording());

    std::vector<RECT> mask;
    for (int position = 0; position < 4; ++position) {
        CVideoPlayer& tile = pane_->Tile(pane_->Wall().TileAt(position));
        CRect picture;
        tile.Picture().GetClientRect(&picture);
        mask.push_back(InFrame(tile.Picture(), picture));
        CRect caption;
        tile.Bar().GetClientRect(&caption);
        caption.left = 98;
        mask.push_back(InFrame(tile.Bar(), caption));
        // Live video, not a plain fill.
        const auto pixels = px::ui_testing::WindowPixels(frame_.m_hWnd, mask[mask.size() - 2]);
        ASSERT_FALSE(pixels.empty());
        EXPECT_LT(pixels.Count(pixels.At(pixels.width / 2, pixels.height / 2)),
                  pixels.width * pixels.height / 2)
            << position;
    }
    const fs::path screenshot = fs::current_path() / "screenshots" / "ostrel_video_pane_camsim.png";
    fs::create_directories(screenshot.parent_path());
    EXPECT_TRUE(px::win::SaveWindowPng(frame_.m_hWnd, screenshot.string()));
    const std::string golden =
        std::string(std::getenv("PX_SOURCE_DIR")) + "/client/liveview/tests/golden/video_pane_camsim.png";
    const auto check = px::ui_testing::CheckGolden(frame_.m_hWnd, golden, mask);
    EXPECT_TRUE(check.matches) << check.message;
}

}  // namespace
}  // namespace liveview::test
