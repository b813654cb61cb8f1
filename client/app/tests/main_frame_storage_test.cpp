// The main frame's record disks and watchdog in the running program, on a virtual clock with a
// fake free-space source: the disk check at creation (the clean-up's threads already running)
// and on timer 5002 moves the recordings to another record disk, names a lost one in the error
// box, stops recording when no disk has room; the watchdog hears 0xDC4 at creation, its heartbeat on timer
// 5004 and the quit at exit, and a close met while the exit waits for it leaves that exit to finish.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>

#include "common/helpers.h"
#include "core/device_kinds.h"
#include "core/frame_timers.h"
#include "core/program_launcher.h"
#include "error_msg_box_dlg.h"
#include "fake_free_space.h"
#include "process.h"
#include "px_mfc_testing/advancing_clock.h"
#include "px_mfc_testing/program_harness.h"
#include "started_app.h"
#include "volumes.h"
#include "winclock.h"

namespace {

using namespace ostrel_test;

// A camera whose recording is only noted: the files it was asked to start and whether its
// stream was to stay connected when a recording stopped.
class NotedCamera final : public CTUTKCamera {
public:
    BOOL StartRecord(LPCWSTR path, int) override {
        files.emplace_back(path);
        recording_ = TRUE;
        return TRUE;
    }
    BOOL StopRecord() override {
        stopsKeepingStream.push_back(keep_);
        recording_ = FALSE;
        return TRUE;
    }
    BOOL IsRecording() const override { return recording_; }
    void SetKeepStreamOnStopRecord(BOOL keep) override { keep_ = keep; }

    std::vector<CString> files;
    std::vector<BOOL> stopsKeepingStream;

private:
    BOOL recording_ = FALSE;
    BOOL keep_ = FALSE;
};

// Runs the thread's messages until the frame has taken the result of one finished disk check.
void TakeOneDiskCheck() {
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (msg.message == CMainFrame::kDiskCheckDone) return;
    }
}

// The program on a clock that stands still unless the test moves it, logged in as the default
// account; record disks D (the recordings folder) and E (a folder of the program folder).
class FrameStorageTest : public StartUpTest {
protected:
    void SetUp() override {
        StartUpTest::SetUp();
        folder_.Write("Data/volumes.ini", "[Volumes]\nE=disk2\n");
        fs::create_directories(folder_.Path() / "disk2");
        px::SetProgramFolder(folder_.Path().string());
        px::SetLaunchHook([this](const px::LaunchRequest& request) { launched_.push_back(request.file); });
    }
    void TearDown() override {
        px::SetLaunchHook(nullptr);
        StartUpTest::TearDown();
    }
    // The watchdog's program, once for each start that found no watchdog window.
    std::vector<std::wstring> WatchdogStarts(size_t starts) const {
        return std::vector<std::wstring>(starts, std::wstring(GetAppPath().GetString()) + kGuardianProgram);
    }

    // The exit waits for a watchdog on the clock: from the end of `inspect` it moves by itself.
    void Run(StartedApp& app, const std::function<void(CMainFrame&)>& inspect) {
        px::ui_testing::DialogDriver driver;
        LogInAsAdmin(driver);
        std::optional<px::mfc::test::AdvancingClock> advancing;
        app.inspect = [&](CMainFrame& frame) {
            inspect(frame);
            advancing.emplace(clock_);
        };
        px::mfc::test::RunProgram(app);
    }

    // A first run stores the record disks D and E with a reserve of 1 GB.
    void StoreRecordDisks() {
        StartedApp first;
        Run(first, [](CMainFrame& frame) {
            frame.m_recordSettings.recordDisks = L"DE";
            frame.m_recordSettings.reservedSpaceGB = 1;
            frame.m_recordSettings.diskFullAction = kDiskFullDeleteOldest;
            ASSERT_TRUE(CSQLiteHelper::SaveSoftConfig(frame.m_recordSettings, frame.m_localSettings));
        });
        ASSERT_TRUE(first.started);
    }

    px::VirtualClock clock_;
    px::ScopedClock scope_{clock_};
    FakeFreeSpace freeSpace_;
    ScopedFreeSpace useFreeSpace_{freeSpace_};
    std::vector<std::wstring> launched_;
};

bool StartsWith(const CString& text, LPCWSTR start) { return text.Find(start) == 0; }

TEST_F(FrameStorageTest, RecordingsMoveToARecordDiskWithRoomAndStopWhenNoneHasAny) {
    ASSERT_NO_FATAL_FAILURE(StoreRecordDisks());
    // At creation D is below the reserve and E has room: the first check moves to E.
    freeSpace_.Set(L'D', kGB / 2);
    freeSpace_.Set(L'E', 2 * kGB);
    StartedApp app;
    wchar_t atCreation = 0, withHalfAGigabyteMore = 0, afterSwitch = 0;
    BOOL noDiskWhenFull = FALSE, noDiskWhenBack = TRUE;
    NotedCamera* camera = nullptr;
    Run(app, [&](CMainFrame& frame) {
        if (frame.m_chRecordDrive != L'E') TakeOneDiskCheck();
        atCreation = frame.m_chRecordDrive;

        camera = new NotedCamera;
        camera->SetID(frame.Registry().NewDeviceId());
        camera->SetName(L"Gate");
        camera->SetHost(L"CAMS-000001-TESTS");
        ASSERT_TRUE(frame.Registry().AddDevice(camera));
        frame.PaneManager().SetRecord(camera, true, false);

        // E is lost; D has 1.5 GB, not a whole gigabyte beyond the reserve: no move.
        freeSpace_.Lose(L'E');
        freeSpace_.Set(L'D', kGB + kGB / 2);
        clock_.Advance(kDiskCheckPeriodMs);
        TakeOneDiskCheck();
        withHalfAGigabyteMore = frame.m_chRecordDrive;
        CString box;
        if (CErrorMsgBox* errors = HaldorApp().m_pErrorBox) errors->GetDlgItemText(IDC_ERROR_TEXT, box);
        EXPECT_GE(box.Find(L"Record disk E is lost"), 0)
            << "the error box names the lost disk: " << box.GetString();

        freeSpace_.Set(L'D', 3 * kGB);
        clock_.Advance(kDiskCheckPeriodMs);
        TakeOneDiskCheck();
        afterSwitch = frame.m_chRecordDrive;

        // No disk has room and the disk-full action stops recording.
        frame.m_recordSettings.diskFullAction = kDiskFullStopRecording;
        freeSpace_.Set(L'D', 0);
        clock_.Advance(kDiskCheckPeriodMs);
        TakeOneDiskCheck();
        noDiskWhenFull = frame.m_bNoRecordDisk;
        frame.PaneManager().SetRecord(camera, true, false);  // refused while no disk has room
        EXPECT_FALSE(camera->IsRecording());

        freeSpace_.Set(L'D', 3 * kGB);
        clock_.Advance(kDiskCheckPeriodMs);
        TakeOneDiskCheck();
        noDiskWhenBack = frame.m_bNoRecordDisk;
        ASSERT_EQ(camera->files.size(), 2u);
        EXPECT_TRUE(StartsWith(camera->files[0], L"E:\\Record\\Manual\\")) << camera->files[0].GetString();
        EXPECT_TRUE(StartsWith(camera->files[1], L"D:\\Record\\Manual\\")) << camera->files[1].GetString();
        EXPECT_EQ(camera->stopsKeepingStream, (std::vector<BOOL>{TRUE, FALSE}))
            << "the move keeps the stream; the stop for a full disk does not ask to";
    });
    ASSERT_TRUE(app.started);
    EXPECT_EQ(atCreation, L'E');
    EXPECT_EQ(withHalfAGigabyteMore, L'E');
    EXPECT_EQ(afterSwitch, L'D');
    EXPECT_TRUE(noDiskWhenFull);
    EXPECT_FALSE(noDiskWhenBack) << "room on the record drive clears the flag at the next check";
    EXPECT_EQ(launched_, WatchdogStarts(2)) << "each start starts the watchdog";
}

// A top-level window standing for the watchdog: it notes WM_GUARDIAN's codes and goes at the
// second quit request; at the first it asks the frame to close without asking, as a second
// Ctrl-C during the exit would. It has an owner, so other programs (tests running beside this
// one) never find it.
class WatchdogWindow {
public:
    WatchdogWindow() {
        WNDCLASS wc{};
        wc.lpfnWndProc = &Procedure;
        wc.lpszClassName = kGuardianClass;
        RegisterClass(&wc);
        owner_ = CreateWindowEx(0, L"STATIC", nullptr, WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
        hwnd = CreateWindowEx(0, kGuardianClass, kGuardianTitle, WS_POPUP, 0, 0, 200, 100, owner_, 0, 0,
                              nullptr);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~WatchdogWindow() {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        DestroyWindow(owner_);
    }

    HWND hwnd = 0;
    HWND frame = 0;
    std::vector<WPARAM> codes;

private:
    HWND owner_ = 0;
    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<WatchdogWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        if (!self || message != WM_GUARDIAN) return DefWindowProc(hwnd, message, wParam, lParam);
        self->codes.push_back(wParam);
        if (wParam == kGuardianQuit) {
            if (std::count(self->codes.begin(), self->codes.end(), kGuardianQuit) == 1)
                PostMessage(self->frame, WM_EXIT_NO_CONFIRM, 0, 0);
            else
                DestroyWindow(hwnd);
        }
        return 0;
    }
};

TEST_F(FrameStorageTest, TheWatchdogHearsTheStartItsHeartbeatAndTheQuit) {
    WatchdogWindow watchdog;
    ASSERT_TRUE(watchdog.hwnd);
    StartedApp app;
    std::vector<WPARAM> atCreation, heartbeatOff, heartbeatOn;
    int rowsBeforeExit = 0;
    Run(app, [&](CMainFrame& frame) {
        watchdog.frame = frame.m_hWnd;
        MSG msg;
        const auto drain = [&] {
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        };
        drain();
        atCreation = watchdog.codes;
        frame.m_localSettings.watchdogOn = 0;
        clock_.Advance(kGuardianPeriodMs);
        drain();
        heartbeatOff = watchdog.codes;
        frame.m_localSettings.watchdogOn = 1;
        clock_.Advance(kGuardianPeriodMs);
        drain();
        heartbeatOn = watchdog.codes;
        rowsBeforeExit = StartedApp::CountStoredLogs();
    });
    ASSERT_TRUE(app.started);
    EXPECT_EQ(atCreation, (std::vector<WPARAM>{kGuardianStarted}));
    EXPECT_EQ(heartbeatOff, atCreation) << "no heartbeat while the setting is off";
    EXPECT_EQ(heartbeatOn, (std::vector<WPARAM>{kGuardianStarted, kGuardianHeartbeat}));
    EXPECT_EQ(watchdog.codes,
              (std::vector<WPARAM>{kGuardianStarted, kGuardianHeartbeat, kGuardianQuit, kGuardianQuit}));
    EXPECT_FALSE(IsWindow(watchdog.hwnd));
    EXPECT_EQ(launched_, WatchdogStarts(0)) << "a running watchdog is not started again";
    EXPECT_EQ(app.storedLogsAfterExit, rowsBeforeExit + 1) << "one exit, one exit row";
}

}  // namespace
