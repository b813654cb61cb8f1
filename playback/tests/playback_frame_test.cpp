// The playback core end to end in the test frame, on record files the device library wrote on
// a temporary volume: the local search fills the time line, playing goes across two files and
// over a gap, two snapshots in one second keep two pictures, and a file argument plays in the
// large pane (what is no record file leaves it idle).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Pallox.h"
#include "codepage.h"
#include "frame_fixture.h"
#include "library_events.h"
#include "px_ui_testing/message_boxes.h"
#include "record_files.h"
#include "snapshot_files.h"
#include "volumes.h"

namespace {

namespace fs = std::filesystem;
using playback::test::PlaybackFrameTest;
using playback::test::Probe;
using playback::test::WaitForClosedFile;
using playback::test::WriteRecording;

TEST_F(PlaybackFrameTest, PlaysAcrossTwoFilesAndOverAGap) {
    WriteRecording(day_ / Name("10_00_00"), 10, 0, 0, 6);
    WriteRecording(day_ / Name("10_00_07"), 10, 0, 7, 6);
    WriteRecording(day_ / Name("10_00_30"), 10, 0, 30, 6);
    WriteRecording(day_ / L"Door10(CAMS-000009-SIMUL)_2024_03_01_10_00_00.h265", 10, 0, 0, 6);
    OpenFrame();
    frame_->SearchLocal(SearchDay::Of(2024, 3, 1));
    EXPECT_TRUE(frame_->Timeline().IsSearching()) << "the time line says that it searches";
    WaitForSearch();
    std::vector<std::pair<int, int>> pieces;
    for (const RecordSegment& piece : frame_->Timeline().Row().segments)
        pieces.emplace_back(piece.start, piece.end);
    std::sort(pieces.begin(), pieces.end());
    // Local ends are the last second played (the last write less one).
    EXPECT_EQ(pieces, (std::vector<std::pair<int, int>>{{36000, 36005}, {36007, 36012}, {36030, 36035}}));
    EXPECT_EQ(frame_->Timeline().Row().name, L"Door");

    frame_->View().PostMessage(WM_PLAY_COMMAND, kPlayGoTo, 36000);
    Pump();
    ASSERT_FALSE(requests_.empty());
    EXPECT_TRUE(frame_->View().ChannelPane().IsPlaying());
    RunClock();
    // A second a tick, the gaps (36005-36006 and 36012-36029) stepped over, until nothing follows
    // the last piece: the play time goes to the day's end and the clock stops there.
    std::vector<float> positions;
    while (frame_->View().PlayPosition() != 0) {
        MSG msg;
        ASSERT_GT(GetMessage(&msg, 0, 0, 0), 0);
        DispatchMessage(&msg);
        if (positions.empty() || positions.back() != frame_->View().PlayPosition())
            positions.push_back(frame_->View().PlayPosition());
    }
    EXPECT_EQ(requests_,
              (std::vector<Request>{
                  {36000, Name("10_00_00")}, {36007, Name("10_00_07")}, {36030, Name("10_00_30")}}));
    EXPECT_EQ(positions, (std::vector<float>{36001, 36002, 36003, 36004, 36007, 36008, 36009, 36010, 36011,
                                             36030, 36031, 36032, 36033, 36034, 86399, 0}));
    EXPECT_FALSE(frame_->View().ChannelPane().IsPlaying());
}

TEST_F(PlaybackFrameTest, ADayWithoutRecordingsSaysSoAndAClosedFrameDropsItsSearch) {
    OpenFrame();
    {
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerAny(IDOK);
        frame_->SearchLocal(SearchDay::Of(2024, 3, 2));
        WaitForSearch();
        EXPECT_EQ(frame_->Timeline().RowCount(), 0);
    }
    frame_->SearchLocal(SearchDay::Of(2024, 3, 2));
    frame_->DestroyWindow();  // while the worker searches
    Pump();
    EXPECT_FALSE(::IsWindow(window_));
}

TEST_F(PlaybackFrameTest, TwoSnapshotsInOneSecondKeepTwoPictures) {
    WriteRecording(day_ / Name("10_00_00"), 10, 0, 0, 6);
    OpenFrame();
    frame_->SearchLocal(SearchDay::Of(2024, 3, 1));
    WaitForSearch();
    const size_t waiting = clock_.TimedWaiters();
    frame_->View().PostMessage(WM_PLAY_COMMAND, kPlayGoTo, 36001);
    Pump();
    ASSERT_TRUE(frame_->View().ChannelPane().IsPlaying());
    clock_.WaitForTimedWaiters(waiting + 1);  // the first picture shown

    // The library keeps one snapshot request until its next picture: each is written before the
    // next is asked for, all within the clock's first second.
    std::vector<fs::path> pictures;
    px::ui_testing::MessageBoxScript boxes;
    for (int shot = 0; shot < 2; ++shot) {
        boxes.AnswerAny(IDOK);
        frame_->View().OnPlayCommand(kPlaySnapshot, 0);
        ASSERT_EQ(boxes.Boxes().size(), static_cast<size_t>(shot + 1));
        const std::wstring& told = boxes.Boxes().back().text;
        const size_t start = told.find(L"D:\\"), end = told.find(L".jpg");
        ASSERT_TRUE(start != std::wstring::npos && end != std::wstring::npos) << px::ToUtf8(told);
        pictures.push_back(px::NativePath(told.substr(start, end + 4 - start)));
        // Only once the player waits for its next picture: an advance while it still shows the
        // last one would carry its next deadline along.
        const auto nextPicture = [this, waiting] {
            clock_.WaitForWaitsAhead(waiting + 1);
            clock_.Advance(100);
        };
        // Should the advance still come too early (another thread's wait counted as the player's),
        // a further step of the clock every second of real time lets the player go on.
        const auto nudge = [this] { clock_.Advance(100); };
        ASSERT_TRUE(WaitForClosedFile(pictures.back(), nextPicture, 30, nudge)) << pictures.back();
    }
    EXPECT_EQ(pictures[1].filename().string(), pictures[0].stem().string() + " (2).jpg");
    for (const fs::path& picture : pictures) {
        const std::string probe = Probe(picture);
        EXPECT_EQ(probe.substr(0, probe.find(',')), "mjpeg") << picture;
        EXPECT_EQ(probe, Probe(pictures[0])) << "the same picture size";
    }
}

using LargePaneTest = PlaybackFrameTest;

TEST_F(LargePaneTest, AFileArgumentPlaysItsSpeedStaysAndPlayLeavesStepMode) {
    const fs::path file = folder_.Tree().Root() / "recordings" / "my clip.H265";
    WriteRecording(file, 10, 0, 0, 6);
    const CString commandLine = L"\"C:\\Brindle.exe\" D:\\my clip.H265";
    EXPECT_EQ(std::wstring(CPlayerView::RecordFileArgument(commandLine).GetString()), L"D:\\my clip.H265");
    OpenFrame();
    CPopVideoPane& pane = frame_->View().LargePane();
    frame_->View().OpenRecordFile(CPlayerView::RecordFileArgument(commandLine));
    Pump();
    ASSERT_TRUE(pane.IsWindowVisible());
    ASSERT_TRUE(pane.IsPlaying());
    EXPECT_EQ(NET_ReplayTotalTime(pane.File()), 5) << "sixty pictures at ten a second";

    pane.SendMessage(WM_SET_SPEED, static_cast<WPARAM>(-2), 0);
    EXPECT_EQ(pane.Speed(), -2);
    pane.StepFrame();
    EXPECT_TRUE(pane.IsStepMode());
    const NET_CLIENT stepped = pane.File();
    pane.SetFocus();
    Key(VK_SPACE);  // Play in step mode
    EXPECT_FALSE(pane.IsStepMode());
    EXPECT_TRUE(pane.IsPlaying());
    EXPECT_EQ(pane.File(), stepped) << "goes on from the steps: no restart";

    RunClock();  // closing the file waits for its display thread
    frame_->View().OpenRecordFile(L"D:\\my clip.H265");
    Pump();
    EXPECT_EQ(pane.Speed(), -2) << "1/4x is kept for the next file";
    pane.SetFocus();
    Key(VK_ESCAPE);
    EXPECT_FALSE(pane.IsWindowVisible()) << "Esc stops and hides it";
    EXPECT_FALSE(pane.IsPlaying());
    EXPECT_EQ(pane.File(), nullptr);
}

TEST_F(LargePaneTest, WhatIsNoRecordFileLeavesThePaneIdle) {
    const fs::path recordings = folder_.Tree().Root() / "recordings";
    fs::create_directories(recordings / "folder.h265");
    folder_.Tree().Write("recordings/text.h265", "not a record file");
    OpenFrame();
    CPopVideoPane& pane = frame_->View().LargePane();
    for (const wchar_t* path : {L"D:\\text.h265", L"D:\\folder.h265", L"D:\\missing.h265"}) {
        frame_->View().OpenRecordFile(path);
        Pump();
        EXPECT_FALSE(pane.IsPlaying()) << px::ToUtf8(path);
        EXPECT_EQ(pane.File(), nullptr) << px::ToUtf8(path);
    }
}

}  // namespace
