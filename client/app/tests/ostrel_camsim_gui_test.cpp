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

// The tests rely on this being four: they use the layout of four tiles, and the tour test hands
// out ids[0] to ids[3]. Another count needs those places changed too.
constexpr int kCameras = 4;

class OstrelCamsimGui : public StartUpTest {
protected:
    // The order matters. The display is looked for first, because GTEST_SKIP leaves SetUp before
    // anything has been started. The backend is selected before the base class sets up, and the
    // skin is copied after that, into the test folder the program runs on. PX_PROGRAM_DIR has to
    // be set in the environment.
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
        StartUpTest::SetUp();
        fs::copy(fs::path(std::getenv("PX_PROGRAM_DIR")) / "skin", folder_.Path() / "skin",
                 fs::copy_options::recursive);
        // A fatal failure inside Start would only leave Start. The macro makes it end SetUp as
        // well, so the test body does not run without its cameras.
        ASSERT_NO_FATAL_FAILURE(cameras_.Start(kCameras, {"--size", "320x180", "--fps", "10"}));
    }

    // The cameras in the store; true once all of them are online.
    static bool AddCamerasOnline(CMainFrame& frame) {
        for (int i = 1; i <= kCameras; ++i) AddCamsimCamera(frame, i);
        return RunUntil(frame, [&] {
            // The loop alone would also be satisfied by an empty store, so the count is compared
            // as well: all devices present are online, and there are four of them.
            for (const auto& [id, device] : frame.Devices())
                if (device->GetConnectState() != kOnline) return false;
            return frame.Devices().size() == kCameras;
        });
    }

    // A window's client area in the frame's window coordinates (its caption and border
    // included).
    static RECT InFrame(CWnd& frame, CWnd& child) {
        // The client area starts at 0, 0, is moved to screen coordinates and then made relative to
        // the frame's outer corner. With the frame at 100, 100 and the child's client area
        // starting at 110, 150 on the screen, the result starts at 10, 50. The masks and the pixel
        // reads of the frame's window both use these coordinates.
        CRect area, outer;
        child.GetClientRect(&area);
        child.ClientToScreen(&area);
        frame.GetWindowRect(&outer);
        area.OffsetRect(-outer.left, -outer.top);
        return area;
    }

    // A member, so the cameras stay up for the whole test body, including the program's exit.
    CamsimCameras cameras_;
};

TEST_F(OstrelCamsimGui, FourCamerasLiveAfterOpenAll) {
    StartedApp app;
    px::ui_testing::DialogDriver driver;
    LogInAsAdmin(driver);
    // The results are carried out of the callback in these variables and checked after the program
    // has ended. They start as false or empty, so a callback that stopped early fails those
    // checks.
    bool online = false, live = false;
    int rowsBeforeExit = 0, rowsAfterExit = 0;
    std::vector<bool> varied;
    app.inspect = [&](CMainFrame& frame) {
        frame.SendMessage(WM_COMMAND, ID_MAIN_LAYOUT_4);
        online = AddCamerasOnline(frame);
        frame.SendMessage(WM_TAB_OPENALL);
        CVideoPane& pane = *frame.PaneManager().Pane(0);
        // Waits until each device has a view stream. A stream can exist before its first picture
        // has arrived, which is why a fixed wait follows.
        live = RunUntil(frame, [&] {
            for (const auto& [id, device] : frame.Devices())
                if (!device->HasViewStream()) return false;
            return true;
        });
        // The condition is never true, so this runs the program for the full time, with its
        // messages handled, instead of stopping them as a plain sleep would.
        RunUntil(
            frame, [] { return false; }, 3000);  // a few pictures in every tile

        std::vector<RECT> mask;
        for (int position = 0; position < kCameras; ++position) {
            CVideoPlayer& tile = pane.Tile(pane.Wall().TileAt(position));
            mask.push_back(InFrame(frame, tile.Picture()));
            const auto pixels = px::ui_testing::WindowPixels(frame.m_hWnd, mask.back());
            // A picture counts as live when fewer than half of its pixels have the colour of the
            // centre pixel. At 300 x 170 that is fewer than 25500 of 51000, while a plain fill
            // would count all 51000. The empty check stands first so that no pixel is asked for
            // when nothing could be read.
            varied.push_back(!pixels.empty() && pixels.Count(pixels.At(pixels.width / 2, pixels.height / 2)) <
                                                    pixels.width * pixels.height / 2);
            RECT tileCaption = InFrame(frame, tile.Bar());
            // The first 98 pixels of the tile's bar stay in the comparison with the golden; the
            // rest, which holds the caption, is masked.
            tileCaption.left += 98;
            mask.push_back(tileCaption);
        }
        // The title: the test folder's name.
        CRect outer;
        frame.GetWindowRect(&outer);
        // The strip across the top of the window, as high as the caption and the sizing frame
        // together. It starts at 0, 0 because the masks count from the window's outer corner.
        mask.push_back(
            RECT{0, 0, outer.Width(), GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME)});
        mask.push_back(InFrame(frame, frame.ToolBar()));     // the load meter's figures
        mask.push_back(InFrame(frame, frame.m_wndLogList));  // the login's date and time
        const fs::path screenshot = fs::current_path() / "screenshots" / "ostrel_main_frame_camsim.png";
        fs::create_directories(screenshot.parent_path());
        // The screenshot is written before the comparison, so it is there to look at when the
        // golden does not match.
        EXPECT_TRUE(px::win::SaveWindowPng(frame.m_hWnd, screenshot.string()));
        const std::string golden =
            std::string(std::getenv("PX_SOURCE_DIR")) + "/client/app/tests/golden/main_frame_camsim.png";
        const auto check = px::ui_testing::CheckGolden(frame.m_hWnd, golden, mask);
        EXPECT_TRUE(check.matches) << check.message;

        // Both counts are taken inside the callback, on either side of the exit message.
        // SendMessage returns after the frame has handled it, so the second count already includes
        // the row.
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

// The frame's views on two monitors (the Xvfb screen cut in two): the monitor set-up, a tour
// between groups on both panes stepping, monitor 2's page, a pop-up player, full screen and
// back; screenshots of each window, the live pictures checked not uniform.
class OstrelViewsGui : public OstrelCamsimGui {
protected:
    void SetUp() override {
        // Has to be set before the base class selects the sdl backend. The two widths, 1280 and
        // 640, add up to a screen of 1920 x 1080.
        setenv("PX_SDL_MONITORS", "1280x1080,640x1080", 1);
        OstrelCamsimGui::SetUp();
    }
    // The same measure as in the test above, but for any window, with `area` counted in that
    // window's own coordinates. It is needed here because the pictures are spread over the main
    // window, monitor 2's window and the pop-up player.
    static bool Varied(HWND window, const RECT& area) {
        const auto pixels = px::ui_testing::WindowPixels(window, area);
        return !pixels.empty() && pixels.Count(pixels.At(pixels.width / 2, pixels.height / 2)) <
                                      pixels.width * pixels.height / 2;
    }
    // Creating a directory that already exists is no error, so each call can do it. The result
    // goes back to the caller, whose EXPECT then points to the picture that failed.
    static bool Save(HWND window, const std::string& name) {
        const fs::path file = fs::current_path() / "screenshots" / (name + ".png");
        fs::create_directories(file.parent_path());
        return px::win::SaveWindowPng(window, file.string());
    }
};

TEST_F(OstrelViewsGui, ToursOnTwoMonitorsAPopUpPlayerAndFullScreen) {
    StartedApp app;
    px::ui_testing::DialogDriver driver;
    LogInAsAdmin(driver);
    // Registered before the program runs, because the dialog opens while the callback is still
    // sending ID_MONITORS.
    driver.OnDialogShown(IDD_MONITOR_CONFIG, [](px::ui_testing::DialogActions& d) {
        d.Click(IDC_MONITOR_DUAL);
        d.Click(IDOK);
    });
    bool online = false, toured = false, stepped = false, popped = false;
    std::vector<bool> varied;
    app.inspect = [&](CMainFrame& frame) {
        online = AddCamerasOnline(frame);
        frame.SendMessage(WM_COMMAND, ID_MONITORS);
        // A failed ASSERT leaves the callback and not the test. The flags set further down then
        // stay false, and the checks after RunProgram fail too.
        ASSERT_EQ(frame.PaneManager().MonitorCount(), 2);
        std::vector<int> ids;
        // The ids are taken in the order in which the frame lists its devices, and the groups
        // below need all four of them.
        for (const auto& [id, device] : frame.Devices()) ids.push_back(id);
        auto& groups = frame.References().m_groups;
        // Monitor 1: cameras 1 and 2, then 3; monitor 2: camera 4.
        groups[0].members = {ids[0], ids[1]};
        groups[2].members = {ids[2]};
        groups[10].members = {ids[3]};
        for (const int record : {0, 2, 10}) {
            groups[record].Is_Patrol = 1;
            groups[record].Layout = 4;
            groups[record].PatrolDelay = 60;  // the test steps the tours itself
        }
        frame.SendMessage(WM_COMMAND, ID_TOUR_GROUPS);
        CVideoPane& first = *frame.PaneManager().Pane(0);
        CVideoPane& second = *frame.PaneManager().Pane(1);
        // Either of the device's two streams may be the one that feeds the tile, so one of them
        // streaming is enough. A place without a device counts as not live.
        const auto live = [&](CVideoPane& pane, int position) {
            const CIDevice* device = pane.Wall().Current(pane.Wall().TileAt(position));
            return device && (device->GetStreamState(0) == kStreamStreaming ||
                              device->GetStreamState(1) == kStreamStreaming);
        };
        // Returns the picture's own window with its client area, so Varied needs no conversion to
        // the frame's coordinates.
        const auto picture = [](CVideoPane& pane, int position) {
            CWnd& shown = pane.Tile(pane.Wall().TileAt(position)).Picture();
            CRect area;
            shown.GetClientRect(&area);
            return std::pair{shown.m_hWnd, RECT(area)};
        };
        // Waits for the last place each group fills: position 1 for the two cameras on monitor 1,
        // position 0 for the single one on monitor 2.
        toured = RunUntil(frame, [&] { return live(first, 1) && live(second, 0); });
        RunUntil(
            frame, [] { return false; }, 2000);
        // Three pictures are live at this point, two on the first pane and one on the second,
        // which is where the three flags expected at the end come from.
        for (auto [pane, position] : {std::pair{&first, 0}, std::pair{&first, 1}, std::pair{&second, 0}}) {
            const auto [window, area] = picture(*pane, position);
            varied.push_back(Varied(window, area));
        }
        EXPECT_TRUE(Save(frame.m_hWnd, "ostrel_tour_monitor1"));
        EXPECT_TRUE(Save(frame.PaneManager().Container()->m_hWnd, "ostrel_tour_monitor2"));

        // Steps monitor 1 from group 0 to group 2, the next one marked for the tour; group 1 is
        // not marked. The wait also asks for a live picture at position 0, because the group
        // changes before the new camera's stream is running.
        first.SendMessage(WM_TIMER, liveview::kTourTimerId);
        stepped = RunUntil(frame, [&] { return first.Tours().CurrentGroup() == 2 && live(first, 0); });
        RunUntil(
            frame, [] { return false; }, 2000);
        EXPECT_TRUE(Save(frame.m_hWnd, "ostrel_tour_stepped"));

        // Monitor 2's page in the main window, then back on its monitor.
        CGuiTabWnd& tabs = frame.m_pMainView->Tabs();
        const auto click = [&tabs](int tab) {
            const CPoint at = tabs.GetTab(tab)->rect.CenterPoint();
            tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
            tabs.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        };
        click(1);
        RunUntil(
            frame, [] { return false; }, 1000);
        EXPECT_TRUE(Save(frame.m_hWnd, "ostrel_monitor2_page"));
        click(0);

        frame.SendMessage(liveview::WM_ALARM_POPUP_VIDEO, ids[0]);
        CPopPlayer& player = frame.m_popPlayers.Player(0);
        // If the player had no such control, `area` would stay empty and `popped` false, so the
        // test reports a failure instead of using a null window.
        CWnd* video = player.GetDlgItem(IDC_POP_PLAYER_VIDEO);
        CRect area;
        if (video) video->GetClientRect(&area);
        RunUntil(
            frame, [] { return false; }, 3000);
        popped = video && Varied(video->m_hWnd, area);
        EXPECT_TRUE(Save(player.m_hWnd, "ostrel_pop_player"));
        // Stops the pop-up player before the full-screen part begins.
        player.Stop();

        first.SendMessage(WM_COMMAND, ID_TILE_FULL_SCREEN);
        RunUntil(
            frame, [] { return false; }, 1000);
        EXPECT_TRUE(Save(frame.m_wndPopPane.m_hWnd, "ostrel_full_screen"));
        // The key goes to a tile of the pane, which at this moment sits in the pop-out window. The
        // screenshot after the wait shows the main window with the pane back in it.
        first.Tile(first.Wall().TileAt(0)).SendMessage(WM_KEYDOWN, VK_ESCAPE);
        RunUntil(
            frame, [] { return false; }, 1000);
        EXPECT_TRUE(Save(frame.m_hWnd, "ostrel_full_screen_back"));
        frame.SendMessage(WM_EXIT_NO_CONFIRM);
    };
    px::mfc::test::RunProgram(app);
    ASSERT_TRUE(app.started);
    EXPECT_TRUE(online);
    EXPECT_TRUE(toured) << "both monitors show their group";
    // One flag for each picture looked at during the tour, so both a plain fill and a missing
    // entry fail the comparison.
    EXPECT_EQ(varied, std::vector<bool>(3, true)) << "live pictures on both monitors";
    EXPECT_TRUE(stepped) << "the next group on monitor 1";
    EXPECT_TRUE(popped) << "the pop-up player shows live pictures";
}

}  // namespace
