// The whole program's query panel against camsim behind p2pd on loopback, on real time: a click
// in a camera's check box marks the card's days in the calendar, a day clicked in the calendar
// searches the card, a double click on the time line plays, two snapshots keep two pictures,
// and the recorder settings are written back; a camera that never answers or answers garbage
// leaves the panel usable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Pallox.h"
#include "brindle_camsim_fixture.h"
#include "brindle_program.h"
#include "codepage.h"
#include "playback_messages.h"
#include "px_base_testing/temp_tree.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_ui_testing/message_boxes.h"
#include "snapshot_files.h"
#include "volumes.h"
#include "win_display.h"

namespace {

namespace fs = std::filesystem;
using playback::test::CardClip;
using playback::test::kClipSeconds;
using playback::test::ScriptedApp;

using playback::test::BrindleCamsimTest;

TEST_F(BrindleCamsimTest, TheCardsDaysAreMarkedSearchedPlayedAndSnapshotsKept) {
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    std::vector<fs::path> pictures;
    ScriptedApp app([&](CMainFrame& frame) {
        ASSERT_NO_FATAL_FAILURE(WaitForCamera());
        CQueryRecFileDlg& panel = frame.QueryPanel();
        ASSERT_NO_FATAL_FAILURE(ClickCamera(panel, 0));
        ASSERT_TRUE(waiter_.RunUntil([&] { return !panel.IsAskingDays(); }, 30));
        std::set<std::tuple<int, int, int>> days;
        for (const CardClip& clip : clips_) {
            days.emplace(clip.day.year, clip.day.month, clip.day.day);
            EXPECT_TRUE(panel.Calendar().IsMarked(ZUDate(clip.day.year, clip.day.month, clip.day.day)));
        }
        const auto [year, month, day] = *days.begin();
        EXPECT_FALSE(panel.Calendar().IsMarked(ZUDate(year, month, day - 1)) && day > 1) << "the day before";

        const CardClip& last = clips_.back();
        ASSERT_NO_FATAL_FAILURE(ClickDay(panel, last.day));
        CPlayerView& view = *frame.View();
        ASSERT_TRUE(waiter_.RunUntil([&] { return !view.IsSearching(); }, 60));
        Pump();
        EXPECT_EQ(frame.Timeline().Row().SegmentCount(), days.size() == 1 ? 2 : 1);
        const std::string ini = folder_.Read("Data/Brindle.ini");
        for (const char* written : {"RecorderPort=5000", "RecorderAddr="})
            EXPECT_NE(ini.find(written), std::string::npos) << "written after the search: " << ini;

        ASSERT_NO_FATAL_FAILURE(DoubleClickTime(frame.Timeline(), last.start + kClipSeconds / 2));
        CChnVideoForm& pane = view.ChannelPane();
        ASSERT_TRUE(
            waiter_.RunUntil([&] { return pane.Stream() && NET_ReplayCurTime(pane.Stream()) >= 1; }, 30))
            << "camsim sends the recording";
        EXPECT_TRUE(pane.IsPlaying());

        // The library keeps one snapshot request until its next picture: each is written before
        // the next is asked for.
        px::ui_testing::MessageBoxScript boxes;
        for (int shot = 0; shot < 2; ++shot) {
            boxes.AnswerAny(IDOK);
            const auto snapshot = [&] { view.OnPlayCommand(kPlaySnapshot, 0); };
            // The box names the picture before it is written: the watch starts on the folder.
            snapshot();
            ASSERT_EQ(boxes.Boxes().size(), static_cast<size_t>(shot + 1));
            const std::wstring& told = boxes.Boxes().back().text;
            const size_t start = told.find(L":\\"), end = told.find(L".jpg");
            ASSERT_TRUE(start != std::wstring::npos && end != std::wstring::npos) << px::ToUtf8(told);
            pictures.push_back(px::NativePath(told.substr(start - 1, end + 4 - (start - 1))));
            ASSERT_TRUE(waiter_.RunUntil([&] { return fs::exists(pictures.back()); }, 30)) << pictures.back();
        }
        CloseWaiter();
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_NE(pictures[0], pictures[1]);
    for (const fs::path& picture : pictures)
        EXPECT_EQ(playback::test::Probe(picture), "mjpeg,320,180") << picture;
}

// Faults of the recording days' replies. camsim's faults of every reply would keep the camera
// from logging in at all: these are the day command's own.
struct DaysFault {
    const char* name;
    std::vector<std::string> options;
    bool answers;  // a reply comes (and marks nothing)
};

void PrintTo(const DaysFault& fault, std::ostream* out) { *out << fault.name; }

class DaysFaultTest : public BrindleCamsimTest, public ::testing::WithParamInterface<DaysFault> {};

TEST_P(DaysFaultTest, ThePanelStaysUsableAndMarksNothing) {
    ASSERT_NO_FATAL_FAILURE(StartCamera(GetParam().options));
    HWND frameWindow = 0;
    ScriptedApp app([&](CMainFrame& frame) {
        frameWindow = frame.m_hWnd;
        ASSERT_NO_FATAL_FAILURE(WaitForCamera());
        CQueryRecFileDlg& panel = frame.QueryPanel();
        ASSERT_NO_FATAL_FAILURE(ClickCamera(panel, 0));
        if (GetParam().answers)
            ASSERT_TRUE(waiter_.RunUntil([&] { return !panel.IsAskingDays(); }, 30));
        else
            EXPECT_TRUE(panel.IsAskingDays()) << "the camera keeps its answer";
        for (const CardClip& clip : clips_)
            EXPECT_FALSE(panel.Calendar().IsMarked(ZUDate(clip.day.year, clip.day.month, clip.day.day)));
        // The panel goes on: the other camera (which is offline) is clicked and its answer taken.
        ASSERT_NO_FATAL_FAILURE(ClickCamera(panel, 1));
        EXPECT_TRUE(waiter_.RunUntil([&] { return !panel.IsAskingDays(); }, 30));
        CloseWaiter();
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
    EXPECT_FALSE(::IsWindow(frameWindow));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, DaysFaultTest,
    ::testing::Values(DaysFault{"NeverAnswers", {"--command-fault", "115:stall=-1"}, false},
                      DaysFault{"CountNotANumber", {"--command-fault", "115:set=count=\"many\""}, true},
                      DaysFault{"DaysNotDates",
                                {"--command-fault", "115:set=count=1", "--command-fault",
                                 "115:set=date[0]=[2024,3]"},
                                true},
                      DaysFault{"Failed", {"--command-fault", "115:result=-1"}, true}),
    [](const ::testing::TestParamInfo<DaysFault>& info) { return info.param.name; });

}  // namespace
