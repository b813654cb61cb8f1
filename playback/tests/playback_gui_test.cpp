// The playback core on the sdl backend on a real X server (Xvfb in CI): the test frame with a
// filled time line and a playing channel pane, and the large pane with a file, checked in the
// window layer's pixels and on the X screen against what the layer drew (the video left out),
// and saved as screenshots/brindle_playback_frame.png
// and screenshots/brindle_large_pane.png in the test folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Pallox.h"
#include "library_events.h"
#include "playback_fixture.h"
#include "playback_frame.h"
#include "px_ui_testing/x_screen.h"
#include "record_files.h"
#include "screen_checks.h"

namespace {

namespace fs = std::filesystem;
using playback::test::Within;
using px::ui_testing::WindowPixels;

class PlaybackGui : public playback::test::PlaybackTest {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        backend_ = "sdl";
        PlaybackTest::SetUp();
        ASSERT_EQ(NET_Startup(0, 0, OnLibraryMessage, 0), 1);
    }
    void TearDown() override {
        RunClock();
        if (::IsWindow(window_)) ::DestroyWindow(window_);
        Pump();
        NET_Cleanup();
        PlaybackTest::TearDown();
    }
    static void Save(HWND window, const std::string& name) {
        const fs::path picture = fs::current_path() / "screenshots" / (name + ".png");
        fs::create_directories(picture.parent_path());
        ::RedrawWindow(window, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        px::win::FlushDisplay();
        EXPECT_TRUE(px::win::SaveWindowPng(window, picture.string()));
    }
    static RECT ScreenRect(const CWnd& window) {
        CRect rect;
        window.GetWindowRect(&rect);
        return rect;
    }
    px::ui_testing::XScreen screen_;
    HWND window_ = 0;
};

TEST_F(PlaybackGui, AFilledTimeLineAPlayingPaneAndTheLargePane) {
    const fs::path day = folder_.Tree().Root() / "recordings" / "Record" / "Manual" / "2024-03-01";
    playback::test::WriteRecording(day / "Door(CAMS-000001-SIMUL)_2024_03_01_10_00_00.h265", 10, 0, 0, 6);
    playback::test::WriteRecording(day / "Door(CAMS-000001-SIMUL)_2024_03_01_14_00_00.h265", 14, 0, 0, 6);
    DeviceInfo camera;
    camera.id = 1;
    camera.name = L"Door";
    camera.host = L"CAMS-000001-SIMUL";
    auto* frame = new CPlaybackFrame;  // deletes itself with its window
    ASSERT_TRUE(frame->Open(camera, L"D:\\Captures"));
    window_ = frame->m_hWnd;
    frame->ShowWindow(SW_SHOW);
    frame->SearchLocal(SearchDay::Of(2024, 3, 1));
    while (frame->View().IsSearching()) {
        MSG msg;
        ASSERT_GT(GetMessage(&msg, 0, 0, 0), 0);
        DispatchMessage(&msg);
    }
    // The clock holds still while the panes are checked: the files cannot play to their end.
    frame->View().PostMessage(WM_PLAY_COMMAND, kPlayGoTo, 36001);
    Pump();
    ASSERT_TRUE(frame->View().ChannelPane().IsPlaying());

    // The manual runs of both pieces in the row, the cursor, and the pane's strip.
    const px::ui_testing::Pixels row = WindowPixels(window_, Within(window_, frame->Timeline().m_hWnd));
    EXPECT_GT(row.Count(CChannelForm::MapColor(kFilterManual)), 0) << "the pieces' runs";
    const px::ui_testing::Pixels pane =
        WindowPixels(window_, Within(window_, frame->View().ChannelPane().m_hWnd));
    EXPECT_GT(pane.Count(RGB(122, 122, 122)), 0) << "the tool strip";
    frame->View().SendMessage(WM_PLAY_COMMAND, kPlayPauseToggle, 0);
    Pump();
    EXPECT_EQ(
        playback::test::MismatchesOnScreen(screen_, window_, ScreenRect(frame->View().ChannelPane().Video())),
        0);
    Save(window_, "brindle_playback_frame");

    frame->View().OpenRecordFile(CString((folder_.Tree().Root() / "recordings" / "Record" / "Manual" /
                                          "2024-03-01" / "Door(CAMS-000001-SIMUL)_2024_03_01_14_00_00.h265")
                                             .wstring()
                                             .c_str()));
    Pump();
    CPopVideoPane& large = frame->View().LargePane();
    ASSERT_TRUE(large.IsWindowVisible());
    CRect outer;
    large.GetWindowRect(&outer);  // the strip is the bottom of the client area, above the border
    const px::ui_testing::Pixels strip =
        WindowPixels(large.m_hWnd, RECT{0, outer.Height() - 16, outer.Width(), outer.Height() - 6});
    EXPECT_GT(strip.Count(RGB(122, 122, 122)), 0) << "the large pane's strip";
    large.TogglePause();
    Pump();
    EXPECT_EQ(playback::test::MismatchesOnScreen(screen_, large.m_hWnd, ScreenRect(large.Video())), 0);
    Save(large.m_hWnd, "brindle_large_pane");
}

}  // namespace
