// The playback view's play commands and play requests in the test frame. The day's pieces are
// files that open nothing, so nothing plays and the virtual clock stands still until the test
// moves it: what each command does to the play position, the clock, the pane and the time
// line's requests, in each state the view can be in; then where a play request starts a file.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "px_ui_testing/message_boxes.h"
#include "record_files.h"

namespace {

using playback::test::PlaybackFrameTest;
using playback::test::WriteRecording;
using playback::test::WriteUnplayable;

enum class From { kStopped, kPlaying, kPaused, kNoRows };

class PlayerViewTest : public PlaybackFrameTest {
protected:
    // Two pieces: 10:00:00-10:00:29 and 10:01:00-10:01:29.
    void OpenDay() {
        WriteUnplayable(day_ / Name("10_00_00"), 10, 0, 0, 30);
        WriteUnplayable(day_ / Name("10_01_00"), 10, 1, 0, 30);
        OpenFrame();
        View().SetFullScreenHandler([this](BOOL onlyLeave) { fullScreen_.push_back(onlyLeave); });
        frame_->SearchLocal(SearchDay::Of(2024, 3, 1));
        WaitForSearch();
        ASSERT_EQ(frame_->Timeline().Row().SegmentCount(), 2);
    }
    // The view stopped at 0 after its search, playing from 10:00:10 with the clock running,
    // paused there, or with an empty time line.
    void Enter(From state) {
        switch (state) {
            case From::kStopped: break;
            case From::kPlaying:
            case From::kPaused:
                View().PostMessage(WM_PLAY_COMMAND, kPlayGoTo, 36010);
                Pump();
                if (state == From::kPaused) View().OnPlayCommand(kPlayPauseToggle, 0);
                break;
            case From::kNoRows:
                frame_->Timeline().Row().Reset();
                frame_->Timeline().RebuildMinuteMaps(0, FALSE);
                break;
        }
        Pump();
        requests_.clear();
    }
    CPlayerView& View() { return frame_->View(); }
    std::vector<int> RequestedSeconds() const {
        std::vector<int> seconds;
        for (const Request& request : requests_) seconds.push_back(request.second);
        return seconds;
    }

    std::vector<BOOL> fullScreen_;
};

TEST_F(PlayerViewTest, EachPlayCommandInEachState) {
    struct Case {
        const char* name;
        From from;
        int code;
        LPARAM parameter;
        float at;            // the play position once the command is handled
        float afterASecond;  // and a second later on the clock
        std::vector<int> requested;
        bool paused = false;
    };
    const Case cases[] = {
        // Play follows the position into the next piece and starts the clock at 1 s.
        {"play, stopped", From::kStopped, kPlayStart, 0, 36000, 36001, {36000}},
        {"play, playing", From::kPlaying, kPlayStart, 0, 36010, 36011, {}},
        {"play, no rows", From::kNoRows, kPlayStart, 0, 0, 0, {}},
        // Pause stops the clock; continue runs it at the speed's interval.
        {"pause, playing", From::kPlaying, kPlayPauseToggle, 0, 36010, 36010, {}, true},
        {"continue, paused", From::kPaused, kPlayPauseToggle, 1, 36010, 36011, {}},
        // Stop goes to 0; with a second it plays from there when there are rows.
        {"stop, playing", From::kPlaying, kPlayStop, 0, 0, 0, {}},
        {"stop at a second, playing", From::kPlaying, kPlayStop, 36070, 36070, 36071, {36070}},
        {"stop at a second, stopped", From::kStopped, kPlayStop, 36070, 36070, 36071, {36070}},
        {"stop at a second, no rows", From::kNoRows, kPlayStop, 36070, 0, 0, {}},
        // Leaving step mode goes on from the position, or only stops.
        {"leave step, playing", From::kPlaying, kPlayLeaveStep, 1, 36010, 36011, {36010}},
        {"leave step and stop, playing", From::kPlaying, kPlayLeaveStep, 0, 36010, 36010, {}},
        {"leave step, paused", From::kPaused, kPlayLeaveStep, 1, 36010, 36011, {36010}},
        {"leave step, no rows", From::kNoRows, kPlayLeaveStep, 1, 0, 0, {}},
        // Go to a second; in a gap the position goes on to the next piece.
        {"go to, playing", From::kPlaying, kPlayGoTo, 36070, 36070, 36071, {36070}},
        {"go to a gap, playing", From::kPlaying, kPlayGoTo, 36040, 36060, 36061, {36060}},
        {"go to, paused", From::kPaused, kPlayGoTo, 36070, 36070, 36071, {36070}},
        {"go to, no rows", From::kNoRows, kPlayGoTo, 36070, 36070, 36070, {}},
        // A step stops the clock.
        {"step, playing", From::kPlaying, kPlayStep, 0, 36010, 36010, {}},
        // Speeds: 4x ticks 2 s every 500 ms, 1/2x 1 s every 2 s, 16x 2 s every 125 ms.
        {"4x, playing", From::kPlaying, kPlaySpeed, 2, 36010, 36014, {}},
        {"1/2x, playing", From::kPlaying, kPlaySpeed, -1, 36010, 36010, {}},
        {"16x, playing", From::kPlaying, kPlaySpeed, 4, 36010, 36026, {}},
        {"a speed past 16x is 16x", From::kPlaying, kPlaySpeed, 9, 36010, 36026, {}},
        {"1/16x, paused", From::kPaused, kPlaySpeed, -4, 36010, 36010, {}, true},
        // Full screen, sound and the unused codes leave the clock running.
        {"full screen, playing", From::kPlaying, kPlayFullScreen, 0, 36010, 36011, {}},
        {"leave full screen, playing", From::kPlaying, kPlayFullScreen, 1, 36010, 36011, {}},
        {"code 8, playing", From::kPlaying, 8, 0, 36010, 36011, {}},
        {"sound without a stream, playing", From::kPlaying, kPlaySound, 0, 36010, 36011, {}},
        {"code 14, playing", From::kPlaying, 14, 0, 36010, 36011, {}},
        // A channel: stop, and follow again from the position.
        {"channel, playing", From::kPlaying, kPlayChannel, 1, 36010, 36011, {36010}},
        {"channel, stopped", From::kStopped, kPlayChannel, 1, 36000, 36001, {36000}},
        {"channel, no rows", From::kNoRows, kPlayChannel, 1, 0, 0, {}},
        // Clip marks keep the clock.
        {"clip start, playing", From::kPlaying, kPlayClipStart, 0, 36010, 36011, {}},
        {"clip end, paused", From::kPaused, kPlayClipEnd, 0, 36010, 36010, {}, true},
        // Arrows: 6 s on or back and play from there (over a gap to the next piece).
        {"right, playing", From::kPlaying, kPlayForward, 1, 36016, 36017, {36016}},
        {"left, playing", From::kPlaying, kPlayBack, 1, 36004, 36005, {36004}},
        {"left from 0 into the day's first piece", From::kStopped, kPlayBack, 1, 36000, 36001, {36000}},
        {"right, paused", From::kPaused, kPlayForward, 1, 36016, 36017, {36016}},
        {"right, no rows", From::kNoRows, kPlayForward, 1, 6, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDay();
        Enter(c.from);
        View().OnPlayCommand(c.code, c.parameter);
        Pump();
        EXPECT_EQ(View().PlayPosition(), c.at);
        EXPECT_EQ(View().ChannelPane().IsPaused(), c.paused);
        Advance(1000, 25);
        EXPECT_EQ(View().PlayPosition(), c.afterASecond);
        EXPECT_EQ(RequestedSeconds(), c.requested);
        EXPECT_FALSE(View().ChannelPane().IsPlaying()) << "the files open nothing";
        frame_->DestroyWindow();
        Pump();
        fullScreen_.clear();
    }
}

TEST_F(PlayerViewTest, WhatTheOtherCommandsLeaveBehind) {
    OpenDay();
    Enter(From::kPlaying);
    View().OnPlayCommand(kPlayFullScreen, 0);
    View().OnPlayCommand(kPlayFullScreen, 1);
    EXPECT_EQ(fullScreen_, (std::vector<BOOL>{FALSE, TRUE})) << "the frame is asked, with only leave";

    View().OnPlayCommand(kPlayClipStart, 0);
    Advance(5000);
    View().OnPlayCommand(kPlayClipEnd, 0);
    EXPECT_EQ(View().ChannelPane().ClipStart(), COleDateTime(1899, 12, 30, 10, 0, 10));
    EXPECT_EQ(View().ChannelPane().ClipEnd(), COleDateTime(1899, 12, 30, 10, 0, 15));

    px::ui_testing::MessageBoxScript boxes;
    boxes.AnswerAny(IDOK);
    View().OnPlayCommand(kPlaySnapshot, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "a snapshot without a stream fails and says so";
    EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
}

TEST_F(PlayerViewTest, TheDaysEdges) {
    OpenDay();
    // The clock stops by itself at 23:59:59: nothing after the last piece sends the position
    // there, and the next tick ends the day.
    View().OnPlayCommand(kPlayGoTo, 36085);
    Pump();
    std::vector<float> positions;
    for (int second = 0; second < 6; ++second) {
        Advance(1000);
        positions.push_back(View().PlayPosition());
    }
    EXPECT_EQ(positions, (std::vector<float>{36086, 36087, 36088, 86399, 0, 0}));

    // Without rows the arrows only move the position, within the day.
    Enter(From::kNoRows);
    struct Case {
        int from, code;
        float to;
    };
    for (const Case& c : {Case{86398, kPlayForward, 86399}, Case{86394, kPlayForward, 86399},
                          Case{3, kPlayBack, 0}, Case{6, kPlayBack, 0}}) {
        View().OnPlayCommand(kPlayGoTo, c.from);
        View().OnPlayCommand(c.code, 1);
        Pump();
        EXPECT_EQ(View().PlayPosition(), c.to) << c.from << " " << c.code;
    }
}

TEST_F(PlaybackFrameTest, APlayRequestOpensThePiecesFileAtThePlaySecondLessItsStart) {
    const std::filesystem::path file = day_ / Name("10_00_00");
    WriteRecording(file, 10, 0, 0, 6);
    OpenFrame();
    SetPlaybackMode(kPlaybackLocal);
    CChnVideoForm& pane = frame_->View().ChannelPane();
    const std::wstring path = L"D:\\Record\\Manual\\2024-03-01\\" + Name("10_00_00");
    struct Case {
        const char* name;
        int pieceStart, playSecond, offset;
    };
    for (const Case& c :
         {Case{"the piece's first second", 36000, 36000, 0}, Case{"inside the piece", 36000, 36004, 4},
          Case{"a piece begun the evening before", -2, 3, 5}}) {
        SCOPED_TRACE(c.name);
        const size_t waiting = clock_.TimedWaiters();
        frame_->View().RequestPlay(pane.Channel(), 0, c.pieceStart, c.playSecond, path);
        Pump();
        ASSERT_NE(pane.Stream(), nullptr);
        // The file's source waits for its next picture, the display for one to show.
        clock_.WaitForTimedWaiters(waiting + 2);
        EXPECT_EQ(NET_ReplayCurTime(pane.Stream()), c.offset);
        const NET_CLIENT open = pane.Stream();
        frame_->View().RequestPlay(pane.Channel(), 0, c.pieceStart, c.playSecond + 1, path);
        EXPECT_EQ(pane.Stream(), open) << "a pane that plays is left alone";
        RunClock();  // closing the file waits for its display thread
        frame_->View().CloseChannel(pane.Channel());
        Pump();
        HoldClock();
    }
}

}  // namespace
