// Ostrel end to end on the sdl backend under Xvfb, through the real library against four camsim
// cameras behind p2pd on loopback: the cameras in the store come online in the device tree, the
// tab strip's open-all puts them live on a wall of four, the window is compared with its golden
// (pictures, captions, the load meter and the log's times masked; the pictures checked not
// uniform), and the exit is stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "camsim_cameras.h"
#include "core/device_kinds.h"
#include "haldor_view.h"
#include "px_mfc_testing/program_harness.h"
#include "px_ui_testing/message_boxes.h"
#include "px_ui_testing/pixel_checks.h"
#include "started_app.h"
#include "win_display.h"

namespace {

using namespace ostrel_test;

constexpr int kCameras = 4;

class OstrelCamsimGui : public StartUpTest {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
        StartUpTest::SetUp();
        fs::copy(fs::path(std::getenv("PX_PROGRAM_DIR")) / "skin", folder_.Path() / "skin",
                 fs::copy_options::recursive);
        ASSERT_NO_FATAL_FAILURE(cameras_.Start(kCameras, {"--size", "320x180", "--fps", "10"}));
    }

    // A window's client area in the frame's window coordinates (its caption and border
    // included).
    static RECT InFrame(CWnd& frame, CWnd& child) {
        CRect area, outer;
        child.GetClientRect(&area);
        child.ClientToScreen(&area);
        frame.GetWindowRect(&outer);
        area.OffsetRect(-outer.left, -outer.top);
        return area;
    }

    CamsimCameras cameras_;
};

TEST_F(OstrelCamsimGui, FourCamerasLiveAfterOpenAll) {
    StartedApp app;
    px::ui_testing::DialogDriver driver;
    LogInAsAdmin(driver);
    bool online = false, live = false;
    int rowsBeforeExit = 0, rowsAfterExit = 0;
    std::vector<bool> varied;
    app.inspect = [&](CMainFrame& frame) {
        for (int i = 1; i <= kCameras; ++i) AddCamsimCamera(frame, i);
        frame.SendMessage(WM_COMMAND, ID_MAIN_LAYOUT_4);
        online = RunUntil(frame, [&] {
            for (const auto& [id, device] : frame.Devices())
                if (device->GetConnectState() != kOnline) return false;
            return frame.Devices().size() == kCameras;
        });
        frame.SendMessage(WM_TAB_OPENALL);
        CVideoPane& pane = *frame.PaneManager().Pane(0);
        live = RunUntil(frame, [&] {
            for (const auto& [id, device] : frame.Devices())
                if (!device->HasViewStream()) return false;
            return true;
        });
        RunUntil(
            frame, [] { return false; }, 3000);  // a few pictures in every tile

        std::vector<RECT> mask;
        for (int position = 0; position < kCameras; ++position) {
            CVideoPlayer& tile = pane.Tile(pane.Wall().TileAt(position));
            mask.push_back(InFrame(frame, tile.Picture()));
            const auto pixels = px::ui_testing::WindowPixels(frame.m_hWnd, mask.back());
            varied.push_back(!pixels.empty() && pixels.Count(pixels.At(pixels.width / 2, pixels.height / 2)) <
                                                    pixels.width * pixels.height / 2);
            RECT tileCaption = InFrame(frame, tile.Bar());
            tileCaption.left += 98;
            mask.push_back(tileCaption);
        }
        // The title: the test folder's name.
        CRect outer;
        frame.GetWindowRect(&outer);
        mask.push_back(
            RECT{0, 0, outer.Width(), GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME)});
        mask.push_back(InFrame(frame, frame.ToolBar()));     // the load meter's figures
        mask.push_back(InFrame(frame, frame.m_wndLogList));  // the login's date and time
        const fs::path screenshot = fs::current_path() / "screenshots" / "ostrel_main_frame_camsim.png";
        fs::create_directories(screenshot.parent_path());
        EXPECT_TRUE(px::win::SaveWindowPng(frame.m_hWnd, screenshot.string()));
        const std::string golden =
            std::string(std::getenv("PX_SOURCE_DIR")) + "/client/app/tests/golden/main_frame_camsim.png";
        const auto check = px::ui_testing::CheckGolden(frame.m_hWnd, golden, mask);
        EXPECT_TRUE(check.matches) << check.message;

        rowsBeforeExit = StartedApp::CountStoredLogs();
        frame.SendMessage(WM_EXIT_NO_CONFIRM);
        rowsAfterExit = StartedApp::CountStoredLogs();
    };
    px::mfc::test::RunProgram(app);
    ASSERT_TRUE(app.started);
    EXPECT_TRUE(online) << "the stored cameras came online";
    EXPECT_TRUE(live) << "open-all put every camera on the wall";
    EXPECT_EQ(varied, std::vector<bool>(kCameras, true)) << "live pictures, not a plain fill";
    EXPECT_EQ(rowsAfterExit, rowsBeforeExit + 1) << "the exit row";
}

}  // namespace
