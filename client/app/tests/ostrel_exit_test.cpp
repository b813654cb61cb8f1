// Ostrel's exit with every kind of worker running, against camsim cameras behind p2pd on
// loopback (headless; also run under ThreadSanitizer): live views and a recording in the library,
// the disk clean-up's threads, the auto-hidden PTZ page. The exit stores its row, writes
// [LAYOUT] with the PTZ page "0", leaves no device with a client, and frees nothing a thread
// still uses.
#include <gtest/gtest.h>

#include <array>

#include "camsim_cameras.h"
#include "core/frame_exit.h"
#include "haldor_view.h"
#include "profile.h"
#include "px_mfc_testing/program_harness.h"
#include "started_app.h"
#include "win_display.h"

namespace {

using namespace ostrel_test;

constexpr int kCameras = 2;

// What a camera held when the exit had disconnected both its streams.
struct ClientsAtExit {
    bool seen = false;
    bool viewStream = true;
    bool recording = true;
    std::array<StreamState, 2> streams{kStreamStreaming, kStreamStreaming};
};

class WatchedCamera final : public CTUTKCamera {
public:
    explicit WatchedCamera(ClientsAtExit& note) : note_(note) {}
    BOOL Disconnect(int stream) override {
        const BOOL done = CTUTKCamera::Disconnect(stream);
        if (stream == 1)
            note_ = {true,
                     HasViewStream() != FALSE,
                     IsRecording() != FALSE,
                     {GetStreamState(0), GetStreamState(1)}};
        return done;
    }

private:
    ClientsAtExit& note_;
};

class OstrelExit : public StartUpTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        StartUpTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(cameras_.Start(kCameras, {"--size", "160x90", "--fps", "10"}));
    }

    CamsimCameras cameras_;
};

TEST_F(OstrelExit, StopsEveryClientJoinsItsWorkersAndKeepsTheLayout) {
    StartedApp app;
    px::ui_testing::DialogDriver driver;
    LogInAsAdmin(driver);
    std::array<ClientsAtExit, kCameras> atExit;
    bool live = false, recording = false, ptzHidden = false;
    int rowsBeforeExit = 0, rowsAfterExit = 0;
    app.inspect = [&](CMainFrame& frame) {
        for (int i = 0; i < kCameras; ++i)
            ASSERT_TRUE(AddCamsimCamera(frame, i + 1, new WatchedCamera(atExit[i])));
        frame.m_recordSettings.recordDisks = L"D";
        frame.m_chRecordDrive = L'D';
        live = OpenAllLive(frame);
        CIDevice* first = frame.Devices().begin()->second;
        frame.PaneManager().SetRecord(first, true, false);
        recording = first->IsRecording() != FALSE;

        frame.m_wndDockBars[0].SendMessage(WM_NCLBUTTONUP, HTPIN, 0);  // the pin of the PTZ page's bar
        ptzHidden = frame.IsAutoHidden(frame.PtzPanel()) != FALSE;
        rowsBeforeExit = StartedApp::CountStoredLogs();
        frame.SendMessage(WM_EXIT_NO_CONFIRM);
        rowsAfterExit = StartedApp::CountStoredLogs();
    };
    px::mfc::test::RunProgram(app);
    ASSERT_TRUE(app.started);
    EXPECT_TRUE(live) << "both cameras streamed";
    EXPECT_TRUE(recording);
    ASSERT_TRUE(ptzHidden);
    EXPECT_EQ(rowsAfterExit, rowsBeforeExit + 1) << "the exit row";
    for (int i = 0; i < kCameras; ++i) {
        EXPECT_TRUE(atExit[i].seen) << i;
        EXPECT_FALSE(atExit[i].viewStream) << i;
        EXPECT_FALSE(atExit[i].recording) << i;
        EXPECT_EQ(atExit[i].streams, (std::array<StreamState, 2>{kStreamNone, kStreamNone})) << i;
    }
    const std::string ini = (folder_.Path() / "Data" / "config.ini").string();
    wchar_t ptz[8] = {}, tree[8] = {};
    const CString iniFile(ini.c_str());
    GetPrivateProfileString(L"LAYOUT", L"ptz bar", L"", ptz, 8, iniFile);
    GetPrivateProfileString(L"LAYOUT", L"device tree", L"", tree, 8, iniFile);
    EXPECT_EQ(std::wstring(ptz), L"0") << "an auto-hidden page counts as hidden";
    EXPECT_EQ(std::wstring(tree), L"1");
}

}  // namespace
