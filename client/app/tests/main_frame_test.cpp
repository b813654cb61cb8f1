// The main frame in the running program: the gate of the window's sizing, the close (rights,
// question, login with auto logout), the exit's page layout read at the next start, open-all
// on a wall with fewer tiles than cameras.
#include <gtest/gtest.h>

#include "core/device_kinds.h"
#include "core/frame_exit.h"
#include "haldor_view.h"
#include "profile.h"
#include "px_mfc_testing/program_harness.h"
#include "px_ui_testing/message_boxes.h"
#include "started_app.h"

namespace {

using namespace ostrel_test;
using px::ui_testing::MessageBoxScript;

// The always-granted rights plus the exit right: enough to close the program, but the sizing
// commands below are still refused.
constexpr UserRights kAllButWindowSize = kRightsAlwaysGranted | kRightExit;

TEST_F(StartUpTest, SizingTheWindowNeedsItsRight) {
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
    };
    // The double click arrives as a non-client mouse message with its hit-test code, the other two
    // as system commands, so the gate has to cover both messages.
    const Case cases[] = {
        {"caption double click", WM_NCLBUTTONDBLCLK, HTCAPTION},
        {"minimise", WM_SYSCOMMAND, SC_MINIMIZE},
        {"restore", WM_SYSCOMMAND, SC_RESTORE},
    };
    StartedApp app;
    RunLoggedIn(app, [&](CMainFrame& frame) {
        C_HaldorApp& running = HaldorApp();
        running.m_session.LogIn(L"guard", L"", kAllButWindowSize);
        for (const Case& c : cases) {
            // A new script for each case, so the count of one box below belongs to this case
            // alone.
            MessageBoxScript boxes;
            boxes.AnswerAny(IDOK);
            EXPECT_EQ(frame.SendMessage(c.message, c.wParam, 0), 0) << c.what;
            EXPECT_EQ(boxes.Boxes().size(), 1u) << c.what << ": the rights message";
            EXPECT_FALSE(frame.IsIconic()) << c.what;
        }
        running.m_session.LogIn(L"admin", L"vorlk", kSuperAdministrator);
        // With no answer scripted, a rights message here would fail the test.
        MessageBoxScript none;
        frame.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        EXPECT_TRUE(frame.IsIconic()) << "with the right the window goes down";
        // Restoring is gated too, so it has to come while the super administrator is still logged
        // in.
        frame.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    });
    ASSERT_TRUE(app.started);
}

TEST_F(StartUpTest, ClosingAsksFirstAndStoresTheExit) {
    StartedApp app;
    // Each flag starts at the opposite of what is expected at the end, so a run that never reaches
    // the checks can't pass.
    bool afterCancel = false, afterNoRight = false, afterOk = true;
    int rowsBeforeOk = 0, rowsAfterOk = 0;
    RunLoggedIn(app, [&](CMainFrame& frame) {
        C_HaldorApp& running = HaldorApp();
        // With auto logout on, the close would show the login dialog in place of the question.
        running.m_bAutoLogout = FALSE;
        {
            MessageBoxScript boxes;
            boxes.AnswerString(IDS_CONFIRM_EXIT, IDCANCEL);
            frame.SendMessage(WM_CLOSE);
            afterCancel = IsWindow(frame.m_hWnd) != FALSE;
        }
        {
            running.m_session.LogIn(L"guard", L"", kRightsAlwaysGranted);
            MessageBoxScript boxes;
            boxes.AnswerAny(IDOK);  // the rights message, no question
            frame.SendMessage(WM_CLOSE);
            afterNoRight = IsWindow(frame.m_hWnd) != FALSE;
            EXPECT_EQ(boxes.Boxes().size(), 1u);
            // The last close needs the exit right again, or it would end at the rights message
            // like the one before.
            running.m_session.LogIn(L"admin", L"vorlk", kSuperAdministrator);
        }
        // One row here also shows that neither refused close stored an exit.
        rowsBeforeOk = StartedApp::CountStoredLogs();
        MessageBoxScript boxes;
        boxes.AnswerString(IDS_CONFIRM_EXIT, IDOK);
        // The handle is copied first, so the check after the close doesn't read the frame again.
        const HWND window = frame.m_hWnd;
        frame.SendMessage(WM_CLOSE);
        afterOk = IsWindow(window) != FALSE;
        rowsAfterOk = StartedApp::CountStoredLogs();
    });
    ASSERT_TRUE(app.started);
    EXPECT_TRUE(afterCancel) << "Cancel keeps the program";
    EXPECT_TRUE(afterNoRight) << "without right 256 nothing closes";
    EXPECT_FALSE(afterOk) << "OK closes";
    EXPECT_EQ(rowsBeforeOk, 1) << "the login row";
    EXPECT_EQ(rowsAfterOk, 2) << "and the exit row";
}

TEST_F(StartUpTest, AHiddenPageStaysHiddenAtTheNextStart) {
    {
        // The command hides the log page, and the exit of this run writes the layout. The file is
        // read only after that run has ended.
        StartedApp first;
        RunLoggedIn(first, [](CMainFrame& frame) { frame.SendMessage(WM_COMMAND, ID_VIEW_LOG_LIST); });
        ASSERT_TRUE(first.started);
    }
    const PageLayout written = ReadPageLayout(CString(folder_.Path().c_str()) + L"/Data/config.ini");
    EXPECT_FALSE(written.logList);
    EXPECT_TRUE(written.deviceTree);
    EXPECT_TRUE(written.ptzBar);
    EXPECT_TRUE(written.toolBar);
    StartedApp second;
    // Both start opposite to the expected values, so the checks rest on what the second run really
    // shows.
    bool logShown = true, treeShown = false;
    RunLoggedIn(second, [&](CMainFrame& frame) {
        logShown = frame.m_wndLogList.IsWindowVisible() != FALSE;
        treeShown = frame.m_wndDeviceTreeContainer.IsWindowVisible() != FALSE;
    });
    ASSERT_TRUE(second.started);
    EXPECT_FALSE(logShown);
    EXPECT_TRUE(treeShown);
}

TEST_F(StartUpTest, OpenAllFillsTheLayoutsTilesInTreeOrder) {
    StartedApp app;
    std::vector<int> shown, added;
    RunLoggedIn(app, [&](CMainFrame& frame) {
        for (int i = 1; i <= 6; ++i) {
            auto* camera = new CTUTKCamera;
            camera->SetID(frame.Registry().NewDeviceId());
            camera->SetName(L"Camera " + CString(std::to_wstring(i).c_str()));
            camera->SetHost(L"CAMS-00000" + CString(std::to_wstring(i).c_str()) + L"-TESTS");
            // Only a refused camera is deleted here; an accepted one is left to the registry.
            if (frame.Registry().AddDevice(camera))
                added.push_back(camera->GetID());
            else
                delete camera;
        }
        // Four tiles for six cameras: the layout must be set before open-all for the limit to
        // show.
        frame.SendMessage(WM_COMMAND, ID_MAIN_LAYOUT_4);
        frame.SendMessage(WM_TAB_OPENALL);
        const liveview::TileWall& wall = frame.PaneManager().Pane(0)->Wall();
        // Looks at nine positions, more than the four tiles, so a fifth opened camera would be
        // noticed. Positions without a device add nothing.
        for (int position = 0; position < 9; ++position)
            if (const CIDevice* device = wall.Current(wall.TileAt(position)))
                shown.push_back(device->GetID());
        frame.StopAllLiveView();
    });
    ASSERT_TRUE(app.started);
    // Checked before the cut, because resize would pad a shorter list with zeros.
    ASSERT_EQ(added.size(), 6u);
    // The ids are in the order of adding: of cameras 1 to 6 the first four remain, and the tiles
    // must show them in that order.
    added.resize(4);
    EXPECT_EQ(shown, added) << "four tiles, the first four cameras";
}

}  // namespace
