// The main frame's timers on a virtual clock and its close with auto logout, in the running
// program: the automatic lock after the stored lock time (once at a time, again after the
// unlock), the operation-log purge on timer 5001, the load meter resting in full screen
// (timer 5005), the close that asks for the password and the exit request of another process.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/frame_timers.h"
#include "core/oper_log.h"
#include "px_mfc_testing/advancing_clock.h"
#include "px_mfc_testing/program_harness.h"
#include "px_ui_testing/message_boxes.h"
#include "px_ui_testing/message_spy.h"
#include "px_ui_testing/pump.h"
#include "started_app.h"
#include "win_display.h"
#include "winclock.h"

namespace {

using namespace ostrel_test;
using px::ui_testing::DialogActions;
using px::ui_testing::DialogDriver;
using px::ui_testing::MessageBoxScript;
using px::ui_testing::PumpUntilIdle;

constexpr uint64_t kMinuteMs = 60000;
constexpr int64_t kDaySeconds = 86400;

// The program on a clock that stands still unless the test moves it, logged in as the default
// account; the dialogs the test expects are scripted on `driver_` before the run.
class FrameTimersTest : public StartUpTest {
protected:
    // The exit may wait on the clock: from the end of `inspect` it moves by itself.
    void Run(StartedApp& app, const std::function<void(CMainFrame&)>& inspect) {
        std::optional<px::mfc::test::AdvancingClock> advancing;
        app.inspect = [&](CMainFrame& frame) {
            inspect(frame);
            advancing.emplace(clock_);
        };
        px::mfc::test::RunProgram(app);
    }
    // A first run stores the local settings `change` makes.
    void StoreLocalSettings(const std::function<void(LocalSettings&)>& change) {
        StartedApp first;
        Run(first, [&](CMainFrame& frame) {
            change(frame.m_localSettings);
            ASSERT_TRUE(CSQLiteHelper::SaveSoftConfig(frame.m_recordSettings, frame.m_localSettings));
        });
        ASSERT_TRUE(first.started);
    }
    // Moves the clock and runs what became due (timers) until the thread is idle.
    void Pass(uint64_t milliseconds) {
        clock_.Advance(milliseconds);
        PumpUntilIdle();
    }
    size_t LockDialogsShown() const {
        const auto& shown = driver_.Shown();
        return static_cast<size_t>(std::count(shown.begin(), shown.end(), UINT{IDD_LOCK}));
    }

    px::VirtualClock clock_;
    px::ScopedClock scope_{clock_};
    DialogDriver driver_;
};

// The lock dialog answered with the logged-in account.
void Unlock(DialogActions& lock) {
    lock.SetText(IDC_LOCK_USER, L"admin");
    lock.SetText(IDC_LOCK_PASSWORD, L"vorlk");
    lock.Click(IDOK);
}

TEST_F(FrameTimersTest, LocksAfterTheLockTimeOnceAtATimeAndAgainAfterTheUnlock) {
    LogInAsAdmin(driver_);
    ASSERT_NO_FATAL_FAILURE(StoreLocalSettings([](LocalSettings& local) { local.lockMinutes = 1; }));

    size_t beforeTheMinute = 0, whileLocked = 0, justBeforeAgain = 0, again = 0;
    bool stillLockedAfterAMinuteMore = false;
    LogInAsAdmin(driver_);
    driver_.OnDialogShown(IDD_LOCK, [&](DialogActions& lock) {
        // A minute more while the dialog shows brings no second one.
        Pass(kMinuteMs);
        whileLocked = LockDialogsShown();
        stillLockedAfterAMinuteMore = IsWindow(lock.Dialog()) != FALSE;
        Unlock(lock);
    });
    driver_.OnDialogShown(IDD_LOCK, Unlock);
    StartedApp app;
    Run(app, [&](CMainFrame&) {
        Pass(kMinuteMs - kAutoLockPeriodMs);
        beforeTheMinute = LockDialogsShown();
        Pass(kAutoLockPeriodMs);
        // The unlock starts the idle time again: the next lock is a whole minute later.
        Pass(kMinuteMs - kAutoLockPeriodMs);
        justBeforeAgain = LockDialogsShown();
        Pass(kAutoLockPeriodMs);
        again = LockDialogsShown();
    });
    ASSERT_TRUE(app.started);
    EXPECT_EQ(beforeTheMinute, 0u) << "no lock before the minute";
    EXPECT_EQ(whileLocked, 1u) << "one lock dialog at a time";
    EXPECT_TRUE(stillLockedAfterAMinuteMore);
    EXPECT_EQ(justBeforeAgain, 1u) << "the idle time restarts at the unlock";
    EXPECT_EQ(again, 2u) << "locks again a minute after the unlock";
}

TEST_F(FrameTimersTest, TimerOfTheDisplayStatePurgesLogRowsPastTheRetention) {
    LogInAsAdmin(driver_);
    ASSERT_NO_FATAL_FAILURE(
        StoreLocalSettings([](LocalSettings& local) { local.operLogRetentionDays = 30; }));
    LogInAsAdmin(driver_);
    int rowsBefore = 0, rowsAfter = 0;
    StartedApp app;
    Run(app, [&](CMainFrame&) {
        const int64_t now = CTime::GetCurrentTime().GetTime();
        // Stored after the purge at creation: only the timer can take them away.
        ASSERT_TRUE(StoreOperLog({now - 31 * kDaySeconds, L"admin", L"test", L"past the retention"}));
        ASSERT_TRUE(StoreOperLog({now - 29 * kDaySeconds, L"admin", L"test", L"inside the retention"}));
        rowsBefore = StartedApp::CountStoredLogs();
        Pass(kSaveDisplayPeriodMs - 1);
        EXPECT_EQ(StartedApp::CountStoredLogs(), rowsBefore) << "nothing goes before the timer";
        Pass(1);
        rowsAfter = StartedApp::CountStoredLogs();
    });
    ASSERT_TRUE(app.started);
    EXPECT_EQ(rowsAfter, rowsBefore - 1) << "only the row past the retention went";
}

// The load meter is left alone while the wall shows in full screen, and follows the load again
// once it is back.
TEST_F(FrameTimersTest, LoadTimerRestsWhileTheWallIsInFullScreen) {
    LogInAsAdmin(driver_);
    constexpr int kNotALoad = -1;
    bool fullScreen = false;
    int cpuInFullScreen = 0, cpuAfter = kNotALoad;
    StartedApp app;
    Run(app, [&](CMainFrame& frame) {
        CSysTable& meter = frame.ToolBar().m_wndLoad;
        CVideoPane& pane = *frame.PaneManager().Pane(0);
        pane.SendMessage(WM_COMMAND, ID_TILE_FULL_SCREEN);
        fullScreen = frame.m_wndPopPane.FullScreen();
        meter.m_nCpu = kNotALoad;
        for (int tick = 0; tick < 3; ++tick) Pass(kLoadPeriodMs);
        cpuInFullScreen = meter.m_nCpu;
        pane.Tile(pane.Wall().TileAt(0)).SendMessage(WM_KEYDOWN, VK_ESCAPE);
        for (int tick = 0; tick < 3; ++tick) Pass(kLoadPeriodMs);
        cpuAfter = meter.m_nCpu;
    });
    ASSERT_TRUE(app.started);
    ASSERT_TRUE(fullScreen);
    EXPECT_EQ(cpuInFullScreen, kNotALoad) << "no load figures in full screen";
    EXPECT_NE(cpuAfter, kNotALoad) << "the figures come again after full screen";
}

TEST_F(FrameTimersTest, CloseWithAutoLogoutAsksForThePassword) {
    LogInAsAdmin(driver_);
    bool afterWrong = false, afterRight = true;
    driver_.OnDialogShown(IDD_LOGIN, [](DialogActions& login) {
        login.SetText(IDC_LOGIN_USER, L"admin");
        login.SetText(IDC_LOGIN_PASSWORD, L"wrong");
        login.Click(IDOK);
        EXPECT_TRUE(IsWindow(login.Dialog())) << "a wrong password keeps the dialog";
        login.Click(IDCANCEL);
    });
    driver_.OnDialogShown(IDD_LOGIN, [](DialogActions& login) {
        login.SetText(IDC_LOGIN_USER, L"admin");
        login.SetText(IDC_LOGIN_PASSWORD, L"vorlk");
        login.Click(IDOK);
    });
    StartedApp app;
    Run(app, [&](CMainFrame& frame) {
        HaldorApp().m_bAutoLogout = TRUE;
        MessageBoxScript noQuestion;  // a box here fails the test: the login asks instead
        const HWND window = frame.m_hWnd;
        frame.SendMessage(WM_CLOSE);
        afterWrong = IsWindow(window) != FALSE;
        frame.SendMessage(WM_CLOSE);
        afterRight = IsWindow(window) != FALSE;
        EXPECT_TRUE(noQuestion.Boxes().empty());
    });
    ASSERT_TRUE(app.started);
    EXPECT_TRUE(afterWrong) << "a wrong password keeps the program";
    EXPECT_FALSE(afterRight) << "the right password closes it";
}

// The exit request of a peer program closes without a question and stores the exit.
TEST_F(FrameTimersTest, ExitRequestFromAnotherProcessClosesWithoutABox) {
    LogInAsAdmin(driver_);
    pid_t peer = -1;
    int peerStatus = -1;
    bool closed = false;
    size_t boxes = 1;
    int rowsBefore = 0, rowsAfter = 0;
    std::vector<px::ui_testing::SpiedMessage> requests;
    StartedApp app;
    Run(app, [&](CMainFrame& frame) {
        const HWND window = frame.m_hWnd;
        MessageBoxScript none;
        px::ui_testing::MessageSpy spy{window};
        rowsBefore = StartedApp::CountStoredLogs();
        px::win::WaitForPublishedWindows();
        const std::string helper =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ostrel_post_to_window")
                .string();
        const std::string message = std::to_string(WM_EXIT_NO_CONFIRM);
        char* const argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(name_.c_str()),
                              const_cast<char*>(message.c_str()), nullptr};
        ASSERT_EQ(posix_spawn(&peer, helper.c_str(), nullptr, nullptr, argv, environ), 0);
        ASSERT_EQ(waitpid(peer, &peerStatus, 0), peer);
        closed = px::ui_testing::RunMessagesUntil([&] { return !IsWindow(window); }, 10000);
        requests = spy.Messages(WM_EXIT_NO_CONFIRM);
        boxes = none.Boxes().size();
        rowsAfter = StartedApp::CountStoredLogs();
    });
    ASSERT_TRUE(app.started);
    ASSERT_TRUE(WIFEXITED(peerStatus) && WEXITSTATUS(peerStatus) == 0)
        << "the peer found the window and posted";
    EXPECT_TRUE(closed);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].senderProcess, static_cast<DWORD>(peer)) << "posted by the other process";
    EXPECT_EQ(boxes, 0u) << "no question";
    EXPECT_EQ(rowsAfter, rowsBefore + 1) << "the exit row";
}

// The layout commands change the current pane's wall only for an operator with right 8192 (the
// rights are the stored account's: "guard" has none); without it the rights message shows and
// the wall stays as it was.
TEST_F(FrameTimersTest, LayoutsNeedTheirRight) {
    struct Case {
        UINT command;
        int tiles;
    };
    const Case cases[] = {{ID_MAIN_LAYOUT_1, 1}, {ID_MAIN_LAYOUT_9, 9}, {ID_MAIN_LAYOUT_36, 36}};
    LogInAsAdmin(driver_);
    StartedApp app;
    Run(app, [&](CMainFrame& frame) {
        const liveview::TileWall& wall = frame.PaneManager().Pane(0)->Wall();
        frame.SendMessage(WM_COMMAND, ID_MAIN_LAYOUT_4);
        ASSERT_EQ(wall.Layout(), 4);
        C_HaldorApp& running = HaldorApp();
        for (const Case& c : cases) {
            running.m_session.LogIn(L"guard", L"", kRightsAlwaysGranted);
            {
                MessageBoxScript boxes;
                boxes.AnswerAny(IDOK);
                frame.SendMessage(WM_COMMAND, c.command);
                EXPECT_EQ(boxes.Boxes().size(), 1u) << c.tiles << " tiles: the rights message";
                EXPECT_EQ(wall.Layout(), 4) << c.tiles << " tiles without the right";
            }
            running.m_session.LogIn(L"admin", L"vorlk", kSuperAdministrator);
            MessageBoxScript none;
            frame.SendMessage(WM_COMMAND, c.command);
            EXPECT_TRUE(none.Boxes().empty()) << c.tiles << " tiles";
            EXPECT_EQ(wall.Layout(), c.tiles) << c.tiles << " tiles with the right";
            frame.SendMessage(WM_COMMAND, ID_MAIN_LAYOUT_4);
        }
    });
    ASSERT_TRUE(app.started);
}

}  // namespace
