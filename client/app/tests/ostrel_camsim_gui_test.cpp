// Ostrel end to end on the sdl backend under Xvfb, through the real library against four camsim
// cameras behind p2pd on loopback: the cameras in the store come online in the device tree, the
// tab strip's open-all puts them live on a wall of four, the window is compared with its golden
// (pictures, captions, the load meter and the log's times masked; the pictures checked not
// uniform), and the exit is stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/device_kinds.h"
#include "haldor_view.h"
#include "px_mfc_testing/program_harness.h"
#include "px_ui_testing/message_boxes.h"
#include "px_ui_testing/pixel_checks.h"
#include "started_app.h"
#include "support/child_process.h"
#include "win_display.h"

namespace {

using namespace ostrel_test;
using camsim::testing::ChildProcess;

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
        p2pd_ = std::make_unique<ChildProcess>("p2pd", std::vector<std::string>{"--port", "0", "-q"});
        const auto service = p2pd_->ReadLine(10000);
        ASSERT_TRUE(service && service->find(" init ") != std::string::npos);
        const std::string init = service->substr(service->find(" init ") + 6);
        camsim_ = std::make_unique<ChildProcess>(
            "camsim", std::vector<std::string>{"--p2pd", init, "--did", "OSTR-000001-CAM", "--count",
                                               std::to_string(kCameras), "--size", "320x180", "--fps", "10"});
        const auto ready = camsim_->ReadLine(120000);
        ASSERT_TRUE(ready && ready->find("ready") != std::string::npos);
        setenv("PX_P2P_INIT_STRING", init.c_str(), 1);
        setenv("PX_AUDIO", "null", 1);
    }

    // Handles the thread's messages until `done`, at most `limitMs` (the cameras are other
    // processes: their pictures come when they come).
    static bool RunUntil(CWnd& window, const std::function<bool()>& done, DWORD limitMs = 60000) {
        window.SetTimer(1, 20, nullptr);  // wakes the loop to look again
        const DWORD deadline = ::GetTickCount() + limitMs;
        MSG msg;
        while (!done() && ::GetTickCount() < deadline && ::GetMessage(&msg, 0, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        window.KillTimer(1);
        return done();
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

    std::unique_ptr<ChildProcess> p2pd_, camsim_;
};

TEST_F(OstrelCamsimGui, FourCamerasLiveAfterOpenAll) {
    StartedApp app;
    px::ui_testing::DialogDriver driver;
    LogInAsAdmin(driver);
    bool online = false, live = false;
    int rowsBeforeExit = 0, rowsAfterExit = 0;
    std::vector<bool> varied;
    app.inspect = [&](CMainFrame& frame) {
        for (int i = 1; i <= kCameras; ++i) {
            auto* camera = new CTUTKCamera;
            camera->SetID(frame.Registry().NewDeviceId());
            camera->SetName(L"Camera " + CString(std::to_wstring(i).c_str()));
            camera->SetHost(CString(("OSTR-00000" + std::to_string(i) + "-CAM").c_str()));
            camera->SetUser(L"admin");
            camera->SetPassword(L"admin");
            if (!frame.Registry().AddDevice(camera)) delete camera;
        }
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
