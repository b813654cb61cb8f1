// The whole program on the sdl backend on a real X server (Xvfb in CI), playing a recording of a
// camsim camera's card after the operator picked the camera and the day: the frame compared with
// tests/golden/brindle_program.png (PX_UPDATE_GOLDENS=1 writes it) and on the X screen with what
// the layer drew, the video left aside and checked to show a picture; saved as
// screenshots/brindle_program.png in the test folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "brindle_camsim_fixture.h"
#include "playback_messages.h"
#include "px_ui_testing/pixel_checks.h"
#include "px_ui_testing/x_screen.h"
#include "screen_checks.h"

namespace {

namespace fs = std::filesystem;
using playback::test::ScriptedApp;
using playback::test::Within;

constexpr int kTimeWidth = 120;  // room for the pane's "hh:mm:ss"

class BrindleGui : public playback::test::BrindleCamsimTest {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        backend_ = "sdl";
        BrindleCamsimTest::SetUp();
    }
    px::ui_testing::XScreen screen_;
};

TEST_F(BrindleGui, TheProgramPlayingACardRecording) {
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    // The same card on every run: the calendar's month and the time line do not move with the date.
    const SearchDay day = SearchDay::Of(2024, 3, 1);
    camera_.MoveClipsTo(day, 10 * 3600);
    ScriptedApp app([&](CMainFrame& frame) {
        ASSERT_NO_FATAL_FAILURE(WaitForCamera());
        CQueryRecFileDlg& panel = frame.QueryPanel();
        ASSERT_NO_FATAL_FAILURE(ClickCamera(panel, 0));
        ASSERT_TRUE(waiter_.RunUntil([&] { return !panel.IsAskingDays(); }, 30));
        ASSERT_TRUE(panel.Calendar().IsMarked(ZUDate(2024, 3, 1)));
        ASSERT_NO_FATAL_FAILURE(ClickDay(panel, day));
        CPlayerView& view = *frame.View();
        ASSERT_TRUE(waiter_.RunUntil([&] { return !view.IsSearching(); }, 60));
        ASSERT_NO_FATAL_FAILURE(DoubleClickTime(frame.Timeline(), 10 * 3600 + 30));
        CChnVideoForm& pane = view.ChannelPane();
        ASSERT_TRUE(
            waiter_.RunUntil([&] { return pane.Stream() && NET_ReplayCurTime(pane.Stream()) >= 1; }, 30))
            << "camsim sends the recording";
        view.OnPlayCommand(kPlayPauseToggle, 0);  // the picture and the time hold still
        Pump();

        const HWND window = frame.m_hWnd;
        const fs::path picture = fs::current_path() / "screenshots" / "brindle_program.png";
        fs::create_directories(picture.parent_path());
        ::RedrawWindow(window, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        px::win::FlushDisplay();
        EXPECT_TRUE(px::win::SaveWindowPng(window, picture.string()));

        // The video shows camsim's picture; what moves with the play time is left aside: the
        // video, the pane's time and the time line's cursor.
        const RECT video = Within(window, pane.Video().m_hWnd);
        const px::ui_testing::Pixels shown = px::ui_testing::WindowPixels(window, video);
        ASSERT_FALSE(shown.empty());
        EXPECT_LT(shown.Count(shown.At(0, 0)), shown.width * shown.height / 2)
            << "a picture, not a plain area";
        CRect cursor = frame.Timeline().CursorRect();
        frame.Timeline().ClientToScreen(&cursor);
        CRect outer;
        ::GetWindowRect(window, &outer);
        cursor.OffsetRect(-outer.left, -outer.top);
        cursor.InflateRect(2, 0);
        // The pane's play time, right in its strip below the video.
        const RECT whole = Within(window, pane.m_hWnd);
        const RECT time{whole.right - kTimeWidth, video.bottom, whole.right, whole.bottom};
        const std::vector<RECT> moving{video, cursor, time};
        const char* source = std::getenv("PX_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        const auto check = px::ui_testing::CheckGolden(
            window, std::string(source) + "/playback/tests/golden/brindle_program.png", moving);
        EXPECT_TRUE(check.matches) << check.message;

        CRect videoOnScreen;
        ::GetWindowRect(pane.Video().m_hWnd, &videoOnScreen);
        EXPECT_EQ(playback::test::MismatchesOnScreen(screen_, window, videoOnScreen), 0);
        CloseWaiter();
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
}

}  // namespace
