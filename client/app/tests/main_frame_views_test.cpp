// The frame's views in the running program, on two headless monitors: full screen through the
// pop-out window and back without restarting a view, monitor 2's page, the monitor set-up and
// back, the play modes with their question and their tours stepping on the panes' timers,
// groups opened from the group tree, and the pop-up players.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "common/language.h"
#include "core/device_kinds.h"
#include "haldor_view.h"
#include "profile.h"
#include "px_mfc_testing/program_harness.h"
#include "px_ui_testing/message_boxes.h"
#include "started_app.h"
#include "tour.h"
#include "win_display.h"

namespace {

using namespace ostrel_test;
using px::ui_testing::DialogActions;
using px::ui_testing::DialogDriver;
using px::ui_testing::MessageBoxScript;

// The headless layer reads its monitors once: a 1920 x 1080 primary with a 1280 x 1024 monitor
// to its right.
const bool kTwoHeadlessMonitors = ::setenv("PX_HEADLESS_MONITORS", "1920x1080,1280x1024", 1) == 0;

// Handles what was posted so far (the pop-out window posts the page it gives back).
void HandlePosted() {
    // PeekMessage returns at once when the queue is empty, so the loop ends as soon as nothing is
    // left to handle and cannot hang a test. A message posted by a handler during the loop is
    // handled in the same call, so one call covers a chain of posts.
    MSG msg;
    while (::PeekMessage(&msg, 0, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

// The program's start, the callback with the frame and the exit all happen inside one call of Run.
// Dialog answers therefore have to be registered before it, and whatever a test wants to check
// after the exit has to be copied into a local from within the callback.
class FrameViewsTest : public StartUpTest {
protected:
    // Ostrel logged in as the default account; `inspect` works on the frame.
    void Run(const std::function<void(CMainFrame&)>& inspect) {
        // The constant is set during static initialisation, before main and so before a test can
        // wake the headless layer; setenv returns 0 on success, which makes it true. A failed
        // ASSERT here leaves Run and not the test that called it, so a test with checks after Run
        // still goes on to them.
        ASSERT_TRUE(kTwoHeadlessMonitors);
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless")) << "the monitors are the headless ones";
        StartedApp app;
        // The login is prepared before RunProgram because that call does not come back until the
        // program has ended.
        LogInAsAdmin(driver_);
        app.inspect = inspect;
        px::mfc::test::RunProgram(app);
        // The expectations sit in the callback, so a program that never got as far as calling it
        // would pass with none of them run. This check turns such a start into a failure.
        ASSERT_TRUE(app.started);
    }

    // Cameras in the store, online as far as the frame knows (nothing answers them).
    static std::vector<CIDevice*> AddCameras(CMainFrame& frame, int count) {
        // Names and hosts count from 1 while the vector counts from 0: cameras[1] is "Camera 2"
        // with the host "VIEW-000002-TESTS". A camera the registry refuses is left out, so the
        // result can be shorter than `count`, and the tests index it on the understanding that
        // each one was accepted.
        std::vector<CIDevice*> cameras;
        for (int i = 1; i <= count; ++i) {
            auto* camera = new CTUTKCamera;
            camera->SetID(frame.Registry().NewDeviceId());
            camera->SetName(L"Camera " + CString(std::to_wstring(i).c_str()));
            camera->SetHost(L"VIEW-00000" + CString(std::to_wstring(i).c_str()) + L"-TESTS");
            // After a successful AddDevice the camera is the registry's and the vector keeps a
            // plain pointer to it. After a refusal it still belongs to this loop, which has to
            // delete it.
            if (!frame.Registry().AddDevice(camera)) {
                delete camera;
                continue;
            }
            camera->SetConnectState(kOnline);
            cameras.push_back(camera);
        }
        return cameras;
    }

    // The id each of the first positions of the monitor's pane shows (0 for none).
    static std::vector<int> Shown(CMainFrame& frame, int monitor, int positions) {
        // Positions are places on the wall as seen and are turned into tile numbers by TileAt
        // before the wall is asked for the device. Asking for one position more than the cameras
        // expected, as in {id(0), id(1), 0}, also proves that the next place is empty.
        std::vector<int> ids;
        const liveview::TileWall& wall = frame.PaneManager().Pane(monitor)->Wall();
        for (int position = 0; position < positions; ++position) {
            const CIDevice* device = wall.Current(wall.TileAt(position));
            ids.push_back(device ? device->GetID() : 0);
        }
        return ids;
    }

    // The handles of the running views, null for a camera without one. Taken before and after a
    // step, two equal lists show that the views ran on, as a view started again would be expected
    // to come with another handle.
    static std::vector<NET_CLIENT> ViewClients(const std::vector<CIDevice*>& cameras) {
        std::vector<NET_CLIENT> clients;
        for (const CIDevice* camera : cameras) clients.push_back(camera->GetViewClient());
        return clients;
    }

    // Registers the answer to one showing of the set-up dialog, so a test calls this once for each
    // time it expects the dialog, in that order. `control` is captured by value because the
    // handler runs long after this function has returned.
    void ChooseMonitors(int control) {
        driver_.OnDialogShown(IDD_MONITOR_CONFIG, [control](DialogActions& d) {
            d.Click(control);
            d.Click(IDOK);
        });
    }

    // Lives as long as the test, so answers registered before Run are still there when the dialogs
    // open inside it.
    DialogDriver driver_;
};

// The pane window itself moves between the tab window and the pop-out window, and the views run on
// inside it. The test follows its parent, its tab and the view handles through the round trip.
TEST_F(FrameViewsTest, FullScreenTakesThePaneOutAndBackWithoutRestartingItsViews) {
    Run([&](CMainFrame& frame) {
        const std::vector<CIDevice*> cameras = AddCameras(frame, 4);
        // Four tiles first, so that open-all has a place for each of the four cameras.
        frame.SendMessage(WM_COMMAND, ID_MAIN_LAYOUT_4);
        frame.SendMessage(WM_TAB_OPENALL);
        const std::vector<NET_CLIENT> clients = ViewClients(cameras);
        // Without this, the comparison at the end would also hold for four null handles, that is,
        // for views that never started.
        ASSERT_EQ(std::count(clients.begin(), clients.end(), nullptr), 0);

        CVideoPane& pane = *frame.PaneManager().Pane(0);
        CGuiTabWnd& tabs = frame.m_pMainView->Tabs();
        CPopWndPane& popOut = frame.m_wndPopPane;
        // SendMessage returns after the pane has handled the command, so the new parent and the
        // window's size can be checked straight away with no message loop in between.
        pane.SendMessage(WM_COMMAND, ID_TILE_FULL_SCREEN);
        EXPECT_FALSE(tabs.HasTab(pane.m_hWnd));
        EXPECT_EQ(pane.GetParent(), &popOut);
        EXPECT_TRUE(popOut.IsWindowVisible());
        EXPECT_TRUE(popOut.FullScreen());
        CString caption;
        popOut.GetWindowText(caption);
        EXPECT_EQ(caption, LoadLangString(IDS_VIDEO_MONITOR));
        CRect screen;
        popOut.GetWindowRect(&screen);
        EXPECT_EQ(screen, CRect(0, 0, 1920, 1080)) << "the primary screen";
        // Neither a caption nor a sizing border is left, so the picture can reach the edges of the
        // screen.
        EXPECT_EQ(popOut.GetStyle() & (WS_CAPTION | WS_THICKFRAME), 0u);

        popOut.SendMessage(WM_CLOSE);
        // A page is given back by a posted message. Handling the queue here gives a wrongly
        // accepted close the chance to show; without it the checks below would pass too early.
        HandlePosted();
        EXPECT_TRUE(popOut.FullScreen()) << "closing is ignored in full screen";
        EXPECT_EQ(pane.GetParent(), &popOut);

        // Escape in a tile comes back.
        pane.Tile(pane.Wall().TileAt(0)).SendMessage(WM_KEYDOWN, VK_ESCAPE);
        EXPECT_FALSE(pane.FullScreen());
        EXPECT_FALSE(popOut.FullScreen());
        EXPECT_FALSE(popOut.IsWindowVisible());
        ASSERT_TRUE(tabs.HasTab(pane.m_hWnd));
        // The page has to come back at its old place, with its old caption and selected, not
        // merely be somewhere in the tab window.
        EXPECT_EQ(tabs.GetTab(0)->pWnd, &pane);
        EXPECT_EQ(tabs.GetTab(0)->strCaption, LoadLangString(IDS_VIDEO_MONITOR));
        EXPECT_EQ(frame.m_pMainView->ActivePage(), 0);
        EXPECT_TRUE(pane.IsWindowVisible());
        EXPECT_EQ(ViewClients(cameras), clients) << "no view started again";
        frame.StopAllLiveView();
    });
}

TEST_F(FrameViewsTest, TheProgramEndsCleanlyInFullScreen) {
    // Set while the frame is still there and read after the exit. It proves that the program
    // really ended out of full screen, so the test cannot pass on an ordinary exit after a
    // full-screen command that did nothing.
    bool fullScreen = false;
    Run([&](CMainFrame& frame) {
        const std::vector<CIDevice*> cameras = AddCameras(frame, 2);
        frame.SendMessage(WM_TAB_OPENALL);
        frame.PaneManager().Pane(0)->SendMessage(WM_COMMAND, ID_TILE_FULL_SCREEN);
        fullScreen = frame.m_wndPopPane.FullScreen();
    });  // the exit request comes with the pane in the pop-out window
    EXPECT_TRUE(fullScreen);
}

TEST_F(FrameViewsTest, ThePopOutWindowGivesThePaneBackAndIgnoresOtherPages) {
    Run([&](CMainFrame& frame) {
        CVideoPane& pane = *frame.PaneManager().Pane(0);
        CGuiTabWnd& tabs = frame.m_pMainView->Tabs();
        CPopWndPane& popOut = frame.m_wndPopPane;

        // Pages that are not the monitor's pane stay where they are.
        frame.SendMessage(WM_TAB_REMOVED, reinterpret_cast<WPARAM>(&frame.m_wndLogList));
        EXPECT_EQ(popOut.Page(), HWND(0));
        // Two returns that must change nothing: the first names a window that is not the monitor's
        // pane, the second names the pane while its tab is still there. The tab count stays at 1
        // after both.
        frame.SendMessage(liveview::WM_PANE_RETURNED, static_cast<WPARAM>(frame.m_wndLogList.m_hWnd));
        frame.SendMessage(liveview::WM_PANE_RETURNED, static_cast<WPARAM>(pane.m_hWnd));
        EXPECT_EQ(tabs.GetCount(), 1) << "a page the view holds is not added twice";

        // The page taken off the tab window goes into the pop-out window; closing it gives it
        // back at its place.
        tabs.DeleteTab(&pane);
        EXPECT_EQ(popOut.Page(), pane.m_hWnd);
        EXPECT_TRUE(popOut.IsWindowVisible());
        EXPECT_FALSE(popOut.FullScreen());
        // Back from the task bar, the frame shows it again.
        popOut.ShowWindow(SW_HIDE);
        // Windows sends WM_QUERYOPEN to a minimised window that is about to be restored. Sending
        // it directly tests the frame's answer without minimising anything.
        frame.SendMessage(WM_QUERYOPEN);
        EXPECT_TRUE(popOut.IsWindowVisible());
        popOut.SendMessage(WM_CLOSE);
        // The close only posts the page back, so the tab is not there until the queue has been
        // handled.
        HandlePosted();
        EXPECT_FALSE(popOut.IsWindowVisible());
        ASSERT_EQ(tabs.GetCount(), 1);
        EXPECT_EQ(tabs.GetTab(0)->pWnd, &pane);
        EXPECT_EQ(frame.m_pMainView->ActivePage(), 0);
    });
}

TEST_F(FrameViewsTest, MonitorSetUpMakesMonitorTwosPageAndGoesBack) {
    // One choice for each of the three ID_MONITORS commands below: two monitors first, then one
    // monitor twice, because the first attempt to go back is cancelled at the question and the
    // second goes through.
    ChooseMonitors(IDC_MONITOR_DUAL);
    ChooseMonitors(IDC_MONITOR_SINGLE);
    ChooseMonitors(IDC_MONITOR_SINGLE);
    Run([&](CMainFrame& frame) {
        CVideoPaneManager& panes = frame.PaneManager();
        CGuiTabWnd& tabs = frame.m_pMainView->Tabs();
        CVideoPane* first = panes.Pane(0);

        // One monitor: a tab change moves no pane.
        frame.SendMessage(WM_TAB_SELCHANGE, 0, 1);
        EXPECT_EQ(first->GetParent(), &tabs);

        frame.SendMessage(WM_COMMAND, ID_MONITORS);
        ASSERT_EQ(panes.MonitorCount(), 2);
        CVideoPane* second = panes.Pane(1);
        ASSERT_TRUE(second && panes.Container());
        ASSERT_EQ(tabs.GetCount(), 2);
        const CString caption = LoadLangString(IDS_VIDEO_MONITOR);
        // With two pages the captions tell the monitors apart: the first page keeps its text and
        // gains "-1", the second is just "2". Back on one monitor the plain caption returns.
        EXPECT_EQ(tabs.GetTab(0)->strCaption, caption + L"-1");
        EXPECT_EQ(tabs.GetTab(1)->strCaption, L"2");
        EXPECT_EQ(tabs.GetTab(0)->pWnd, first);
        EXPECT_EQ(second->GetParent(), panes.Container()) << "the pane lives on its monitor";
        CRect holder;
        panes.Container()->GetWindowRect(&holder);
        // The second monitor starts where the primary ends, at x = 1920, and is 1280 wide and 1024
        // high, so its right edge is 1920 + 1280 = 3200.
        EXPECT_EQ(holder, CRect(1920, 0, 3200, 1024));

        // Its page borrows it while selected and gives it back when left (clicks on the tabs).
        const auto click = [&tabs](int tab) {
            const CPoint at = tabs.GetTab(tab)->rect.CenterPoint();
            tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
            tabs.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        };
        click(1);
        // Selecting page 2 changes the pane's parent to the container in the main window; leaving
        // it puts the pane back in the window on monitor 2, where it has to fill the same
        // rectangle as before.
        EXPECT_EQ(second->GetParent(), &frame.m_wndPaneContainer);
        EXPECT_TRUE(second->IsWindowVisible());
        click(0);
        EXPECT_EQ(second->GetParent(), panes.Container());
        CRect onMonitor;
        second->GetWindowRect(&onMonitor);
        EXPECT_EQ(onMonitor, holder);

        // Back to one monitor; with a view running the question comes first.
        const std::vector<CIDevice*> cameras = AddCameras(frame, 1);
        frame.SendMessage(liveview::WM_DEVICE_OPEN_VIDEO, cameras[0]->GetID());
        ASSERT_TRUE(cameras[0]->HasViewStream());
        {
            // The box appears while SendMessage is still running, so the script has to exist
            // before the command. Each question has a block of its own, which ends one script
            // before the next begins.
            MessageBoxScript boxes;
            boxes.AnswerString(IDS_SWITCH_MODE_STOPS_ALL, IDCANCEL);
            frame.SendMessage(WM_COMMAND, ID_MONITORS);
        }
        EXPECT_EQ(panes.MonitorCount(), 2) << "Cancel keeps both monitors";
        EXPECT_TRUE(cameras[0]->HasViewStream());
        {
            MessageBoxScript boxes;
            boxes.AnswerString(IDS_SWITCH_MODE_STOPS_ALL, IDOK);
            frame.SendMessage(WM_COMMAND, ID_MONITORS);
        }
        // Agreeing takes away everything the second monitor brought: its pane, its container
        // window and its tab. The running view is stopped as well.
        EXPECT_EQ(panes.MonitorCount(), 1);
        EXPECT_EQ(panes.Container(), nullptr);
        EXPECT_FALSE(cameras[0]->HasViewStream());
        ASSERT_EQ(tabs.GetCount(), 1);
        EXPECT_EQ(tabs.GetTab(0)->strCaption, caption);
        EXPECT_EQ(frame.m_pMainView->ActivePage(), 0);
    });
}

TEST_F(FrameViewsTest, PlayModesAskFirstAndTourOnThePanesTimers) {
    Run([&](CMainFrame& frame) {
        const std::vector<CIDevice*> cameras = AddCameras(frame, 4);
        const auto id = [&](int camera) { return cameras[camera]->GetID(); };
        // Groups 3 and 7 are marked with Is_Patrol and form the tour between groups, 3, 7, 3 and
        // so on. Group 1 has a lower number but no such mark, so that tour starts at 3; its Field6
        // puts it in the tour inside a group, where one tile changes between id(2) and id(3).
        auto& groups = frame.References().m_groups;
        groups[3].members = {id(0), id(1)};
        groups[3].Is_Patrol = 1;
        groups[3].Layout = 4;
        groups[7].members = {id(2)};
        groups[7].Is_Patrol = 1;
        groups[1].members = {id(2), id(3)};
        groups[1].Field6 = 1;
        // Nine tiles with camera id(3) alone at the first place are the state the wall has to
        // return to at the end. The layout differs from group 3's four tiles, so a layout that was
        // not restored would show.
        frame.SendMessage(WM_COMMAND, ID_MAIN_LAYOUT_9);
        frame.SendMessage(liveview::WM_DEVICE_OPEN_VIDEO, id(3));
        CVideoPane& pane = *frame.PaneManager().Pane(0);

        {
            MessageBoxScript boxes;
            boxes.AnswerString(IDS_SWITCH_MODE_STOPS_ALL, IDCANCEL);
            frame.SendMessage(WM_COMMAND, ID_TOUR_GROUPS);
        }
        EXPECT_EQ(frame.m_nPlayMode, liveview::kPlayFree) << "Cancel keeps free mode";
        EXPECT_TRUE(cameras[3]->HasViewStream());

        {
            MessageBoxScript boxes;
            boxes.AnswerString(IDS_SWITCH_MODE_STOPS_ALL, IDOK);
            frame.SendMessage(WM_COMMAND, ID_TOUR_GROUPS);
        }
        EXPECT_EQ(frame.m_nPlayMode, liveview::kPlayTourGroups);
        EXPECT_FALSE(cameras[3]->HasViewStream()) << "every view stopped";
        EXPECT_EQ(pane.Tours().CurrentGroup(), 3);
        EXPECT_EQ(pane.Layout(), 4);
        // Group 3 has two members on four tiles, so the third place is empty.
        EXPECT_EQ(Shown(frame, 0, 3), (std::vector<int>{id(0), id(1), 0}));
        const CString ini = CString(folder_.Path().c_str()) + L"/Data/config.ini";
        // The mode is stored as soon as it changes: 2 for the tour between groups, 1 for the tour
        // inside a group and 0 for free mode. The default of -1 is none of these, so a missing key
        // cannot pass for a stored mode.
        EXPECT_EQ(GetPrivateProfileInt(L"PLAY", L"patrol", -1, ini), 2);

        // The pane's tour timer steps to the next group and wraps.
        pane.SendMessage(WM_TIMER, liveview::kTourTimerId);
        EXPECT_EQ(pane.Tours().CurrentGroup(), 7);
        EXPECT_EQ(Shown(frame, 0, 2), (std::vector<int>{id(2), 0}));
        pane.SendMessage(WM_TIMER, liveview::kTourTimerId);
        EXPECT_EQ(pane.Tours().CurrentGroup(), 3);
        // The group tree's jump goes to the group at once.
        frame.TourToGroup(7);
        EXPECT_EQ(pane.Tours().CurrentGroup(), 7);

        {
            MessageBoxScript boxes;
            boxes.AnswerString(IDS_SWITCH_MODE_STOPS_ALL, IDOK);
            frame.SendMessage(WM_COMMAND, ID_TOUR_IN_GROUP);
        }
        EXPECT_EQ(frame.m_nPlayMode, liveview::kPlayTourInGroup);
        EXPECT_EQ(GetPrivateProfileInt(L"PLAY", L"patrol", -1, ini), 1);
        // The tile number is kept for the rest of the test, as the tile's tour group is asked for
        // once more after the return to free mode.
        const int tile = pane.Wall().TileAt(0);
        EXPECT_EQ(pane.Tours().TileTourGroup(tile), 1);
        EXPECT_EQ(Shown(frame, 0, 1), std::vector<int>{id(2)});
        // The tour inside a group belongs to a tile, so the timer message goes to the tile and not
        // to the pane as above. The tile goes from id(2) to id(3), the group's next member.
        pane.Tile(tile).SendMessage(WM_TIMER, liveview::kTourTimerId);
        EXPECT_EQ(Shown(frame, 0, 1), std::vector<int>{id(3)});

        // Back in free mode the wall shows what it showed before the tours.
        {
            MessageBoxScript boxes;
            boxes.AnswerString(IDS_SWITCH_MODE_STOPS_ALL, IDOK);
            frame.SendMessage(WM_COMMAND, ID_FREE_MODE);
        }
        EXPECT_EQ(frame.m_nPlayMode, liveview::kPlayFree);
        EXPECT_EQ(pane.Tours().TileTourGroup(tile), -1);
        EXPECT_EQ(pane.Layout(), 9);
        EXPECT_EQ(Shown(frame, 0, 2), (std::vector<int>{id(3), 0}));
        EXPECT_EQ(GetPrivateProfileInt(L"PLAY", L"patrol", -1, ini), 0);

        // The same mode again asks nothing and changes nothing.
        MessageBoxScript none;
        frame.SendMessage(WM_COMMAND, ID_FREE_MODE);
        EXPECT_TRUE(cameras[3]->HasViewStream());
        frame.StopAllLiveView();
    });
}

TEST_F(FrameViewsTest, OpeningAGroupReplacesTheMonitorsViews) {
    Run([&](CMainFrame& frame) {
        const std::vector<CIDevice*> cameras = AddCameras(frame, 3);
        const auto id = [&](int camera) { return cameras[camera]->GetID(); };
        frame.References().m_groups[2].members = {id(1), id(2)};
        // Camera id(0) is not a member of group 2, so its stream must be gone after OpenGroup; had
        // it been a member, a stop followed by a new start could not be told from no stop at all.
        frame.SendMessage(liveview::WM_DEVICE_OPEN_VIDEO, id(0));
        frame.OpenGroup(2);
        EXPECT_FALSE(cameras[0]->HasViewStream()) << "the monitor's views stop first";
        EXPECT_EQ(Shown(frame, 0, 3), (std::vector<int>{id(1), id(2), 0}));
        // A group of a monitor that is not set up stops nothing.
        frame.OpenGroup(12);
        // This view was started by group 2. That it still runs shows that the call for group 12
        // gave up before it stopped anything.
        EXPECT_TRUE(cameras[1]->HasViewStream());
        frame.StopAllLiveView();
    });
}

TEST_F(FrameViewsTest, PopUpPlayersFollowTheirDevice) {
    Run([&](CMainFrame& frame) {
        const std::vector<CIDevice*> cameras = AddCameras(frame, 2);
        // The alarm message carries the device's id, and the first pop-up takes player 0. The
        // title expected below is "Camera 2" because cameras[1] is the second camera.
        frame.SendMessage(liveview::WM_ALARM_POPUP_VIDEO, cameras[1]->GetID());
        CPopPlayer& player = frame.m_popPlayers.Player(0);
        EXPECT_TRUE(player.IsWindowVisible());
        EXPECT_TRUE(player.InUse());
        EXPECT_EQ(player.DeviceId(), cameras[1]->GetID());
        EXPECT_NE(player.Client(), nullptr);
        CString title;
        player.GetWindowText(title);
        EXPECT_EQ(title, L"Camera 2");

        // Setting the name changes the device alone. ModifyDevice is the call that announces it,
        // and the player's title is read after that.
        cameras[1]->SetName(L"Gate");
        frame.Registry().ModifyDevice(cameras[1]);
        player.GetWindowText(title);
        EXPECT_EQ(title, L"Gate") << "a renamed device renames its player";

        // From here on the device must not be touched through cameras[1], so the checks below ask
        // the player and nothing else.
        frame.Registry().DeleteDevice(cameras[1]);
        EXPECT_FALSE(player.IsWindowVisible()) << "a deleted device's player stops at once";
        EXPECT_EQ(player.DeviceId(), 0);
        EXPECT_EQ(player.Client(), nullptr);
    });
}

}  // namespace
