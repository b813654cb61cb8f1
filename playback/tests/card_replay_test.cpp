// Memory-card playback in the test frame through the real device library against camsim behind
// p2pd on loopback, on real time: the day's recordings found on the card, one played, paused,
// continued and stopped; a camera that refuses the stream; a camera that never answers; replies
// that are garbage, oversized or truncated.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Pallox.h"
#include "card_camera.h"
#include "codepage.h"
#include "gdiplus.h"
#include "library_events.h"
#include "playback_frame.h"
#include "playback_messages.h"
#include "px_base_testing/temp_tree.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_ui_testing/message_boxes.h"
#include "search_worker.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"

namespace {

namespace fs = std::filesystem;
using playback::test::CardCamera;
using playback::test::CardClip;

// The library reports a device by a window message numbered base plus camera id, so camera 40
// speaks to main_ as kNotifyBase + 40, that is 0xA028. StartCamera waits for that number; the sum
// has to stay within the WM_APP range, which ends at 0xBFFF.
constexpr uint32_t kNotifyBase = WM_APP + 0x2000;
constexpr int kCameraId = 40;
constexpr char kDid[] = "CARD-000001-CAM";
// Both timers belong to main_, so their ids must differ: RunUntil takes only this one as the end
// of its time, while the other merely wakes it.
constexpr UINT_PTR kDeadlineTimer = 1;
constexpr UINT_PTR kLookTimer = 2;

class CardReplayTest : public ::testing::Test {
protected:
    // The display backend is chosen before GDI+ starts and before the first window is created.
    // main_ is never shown; it receives the library's notifications and carries the timers of
    // RunUntil.
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr), Gdiplus::Ok);
        ASSERT_TRUE(main_.CreateEx(0, nullptr, L"main", WS_POPUP, 0, 0, 10, 10, 0, 0));
    }
    void TearDown() override {
        // The frame deletes itself with its window, so after a test has closed it frame_ dangles.
        // The handle saved in window_ tells whether it still lives without touching the object.
        if (frame_ && ::IsWindow(window_)) frame_->DestroyWindow();
        Pump();
        record_search::WaitForAll();  // a search may still wait for its reply
        // The library goes down only after the frame is closed and the searches are finished,
        // since both may still be using it. Nothing is cleaned up when the test failed before
        // NET_Startup succeeded.
        if (started_) NET_Cleanup();
        if (main_.m_hWnd) main_.DestroyWindow();
        Gdiplus::GdiplusShutdown(gdiplus_);
    }

    // p2pd, camsim with two recordings of 20 s on its card (the last ending now) and `faults`,
    // the library started, and the frame for the camera once the camera is online.
    void StartCamera(const std::vector<std::string>& faults = {}) {
        // A fatal assertion leaves only the function it stands in, so callers wrap StartCamera and
        // SearchCard in ASSERT_NO_FATAL_FAILURE; otherwise a test would go on with a null frame_.
        ASSERT_NO_FATAL_FAILURE(camera_.Start(kDid, 2, 20, faults));
        clips_ = camera_.Clips();

        ASSERT_EQ(NET_Startup(kNotifyBase, 0, OnLibraryMessage, 0), 1);
        started_ = true;
        // Set before the frame opens the camera, so that main_ is already the receiver when the
        // first state message is sent.
        NET_SetMessageHwnd(kNotifyBase, static_cast<uint32_t>(main_.m_hWnd));
        DeviceInfo camera;
        camera.id = kCameraId;
        camera.name = L"Card";
        camera.host = px::FromUtf8(kDid).c_str();
        camera.user = L"admin";
        camera.password = L"admin";
        frame_ = new CPlaybackFrame;  // deletes itself with its window
        ASSERT_TRUE(frame_->Open(camera, L"D:\\Captures"));
        window_ = frame_->m_hWnd;
        // The online message passes through the queue once, so the flag latches it: `online ||
        // ...` keeps it true while later messages go by and until `done` is asked again.
        bool online = false;
        ASSERT_TRUE(RunUntil([&] { return online; }, 60,
                             [&](const MSG& msg) {
                                 online = online || (msg.hwnd == main_.m_hWnd &&
                                                     msg.message == kNotifyBase + kCameraId &&
                                                     msg.wParam == NET_DEVICE_ONLINE);
                             }))
            << "the camera did not come online";
    }

    // Runs this thread's messages until `done` holds, looking again at least every 100 ms;
    // false after `seconds`.
    template <typename Done, typename Seen = void (*)(const MSG&)>
    bool RunUntil(
        Done done, int seconds, Seen seen = [](const MSG&) {}) {
        // `done` is asked before the first wait, so a condition that already holds returns without
        // taking a message. The look timer matters for conditions that change without a message,
        // such as a position inside the library: GetMessage would otherwise sleep until the
        // deadline.
        main_.SetTimer(kDeadlineTimer, static_cast<UINT>(seconds) * 1000, nullptr);
        main_.SetTimer(kLookTimer, 100, nullptr);
        bool expired = false;
        while (!done() && !expired) {
            MSG msg;
            // Zero means WM_QUIT and -1 an error; either ends the wait, and the result is then
            // whatever `done` says.
            if (::GetMessage(&msg, 0, 0, 0) <= 0) break;
            expired = msg.message == WM_TIMER && msg.hwnd == main_.m_hWnd && msg.wParam == kDeadlineTimer;
            // The message is shown to `seen` before it is dispatched, so a caller can catch
            // notifications that main_ itself does not handle.
            seen(msg);
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        main_.KillTimer(kDeadlineTimer);
        main_.KillTimer(kLookTimer);
        // Asked once more, so that a condition fulfilled by the very last message counts even if
        // the deadline has passed.
        return done();
    }
    static void Pump() { ASSERT_TRUE(px::mfc::test::RunUntilIdle()); }

    // Searches the day of the last recording and waits for the result.
    void SearchCard() {
        frame_->SearchCard(clips_.back().day);
        // Polled, because the reply arrives on real time. The Pump after it handles what the
        // result left in the queue, so that the tests read a settled time line.
        ASSERT_TRUE(RunUntil([&] { return !frame_->View().IsSearching(); }, 60));
        Pump();
    }
    std::vector<std::pair<int, int>> Pieces() {
        std::vector<std::pair<int, int>> pieces;
        for (const RecordSegment& piece : frame_->Timeline().Row().segments)
            pieces.emplace_back(piece.start, piece.end);
        // Sorted by start, so the expectations do not depend on the order in which the camera
        // lists its recordings.
        std::sort(pieces.begin(), pieces.end());
        return pieces;
    }
    CChnVideoForm& Pane() { return frame_->View().ChannelPane(); }

    client::test::ProgramFolder folder_;
    CardCamera camera_;
    std::vector<CardClip> clips_;
    ULONG_PTR gdiplus_ = 0;
    CWnd main_;
    bool started_ = false;
    // Not owned here: valid from StartCamera until the frame's window is destroyed.
    CPlaybackFrame* frame_ = nullptr;
    HWND window_ = 0;
};

TEST_F(CardReplayTest, TheDaysRecordingsAreFoundPlayedPausedAndStopped) {
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    ASSERT_NO_FATAL_FAILURE(SearchCard());
    const CardClip& last = clips_.back();
    // Seconds count from midnight of the searched day. If the two recordings lie on either side of
    // midnight, the earlier one moves back by a day: a start of 86385 becomes -15 and its end 5.
    const int dayOffset = clips_.front().day.Number() == last.day.Number() ? 0 : -86400;
    EXPECT_EQ(Pieces(), (std::vector<std::pair<int, int>>{
                            {clips_.front().start + dayOffset, clips_.front().start + dayOffset + 20},
                            {last.start, last.start + 20}}));

    // Two seconds into a recording of 20 s, which leaves enough of it to play through the checks
    // that follow.
    frame_->View().PostMessage(WM_PLAY_COMMAND, kPlayGoTo, last.start + 2);
    Pump();
    ASSERT_NE(Pane().Stream(), nullptr);
    EXPECT_TRUE(Pane().IsPlaying());
    const NET_CLIENT stream = Pane().Stream();
    // The library's own replay time shows that data really flows; a handle alone would only show
    // that the replay was asked for.
    ASSERT_TRUE(RunUntil([&] { return NET_ReplayCurTime(stream) >= 1; }, 30)) << "camsim sends the recording";
    EXPECT_GE(frame_->View().PlayPosition(), last.start + 2);

    Pane().SetFocus();
    frame_->View().OnPlayCommand(kPlayPauseToggle, 0);
    EXPECT_TRUE(Pane().IsPaused());
    // No messages run between this reading and the one after continuing, so the two must be equal:
    // neither pausing nor continuing may move the play position. Only the wait that follows lets
    // the clock advance.
    const float paused = frame_->View().PlayPosition();
    frame_->View().OnPlayCommand(kPlayPauseToggle, 1);
    EXPECT_FALSE(Pane().IsPaused());
    EXPECT_EQ(frame_->View().PlayPosition(), paused);
    ASSERT_TRUE(RunUntil([&] { return frame_->View().PlayPosition() > paused; }, 10)) << "the clock goes on";
    EXPECT_EQ(Pane().Stream(), stream) << "one replay throughout";

    frame_->View().OnPlayCommand(kPlayStop, 0);
    EXPECT_EQ(Pane().Stream(), nullptr);
    EXPECT_FALSE(Pane().IsPlaying());
    EXPECT_EQ(frame_->View().PlayPosition(), 0);
}

TEST_F(CardReplayTest, ARefusedStreamLeavesThePaneIdleAndStopsTheClock) {
    ASSERT_NO_FATAL_FAILURE(StartCamera({"--refuse-stream"}));
    ASSERT_NO_FATAL_FAILURE(SearchCard());
    ASSERT_EQ(Pieces().size(), 2u) << "the commands are answered";
    const int start = clips_.back().start;
    frame_->View().PostMessage(WM_PLAY_COMMAND, kPlayGoTo, start + 2);
    Pump();
    // Holds whether the pane has already dropped the stream or still has to hear of the refusal.
    ASSERT_TRUE(RunUntil([&] { return Pane().Stream() == nullptr; }, 30)) << "the refusal ends the replay";
    Pump();  // the pane's word to the view
    EXPECT_FALSE(Pane().IsPlaying());
    EXPECT_FALSE(Pane().Video().Notice().IsEmpty()) << "the pane says it cannot play";
    // Play was asked for at start + 2, so the clock has one second of slack before the refusal
    // must have stopped it.
    EXPECT_LE(frame_->View().PlayPosition(), start + 3) << "the clock stopped where the replay ended";
    EXPECT_EQ(frame_->Timeline().LastTracked(), 0) << "the time line stopped following";
}

TEST_F(CardReplayTest, ACameraThatNeverAnswersLeavesTheFrameFreeToClose) {
    ASSERT_NO_FATAL_FAILURE(StartCamera({"--command-fault", "116:stall=-1"}));
    // Called on the frame and not through the helper, which would wait 60 s for a search that does
    // not end.
    frame_->SearchCard(clips_.back().day);
    Pump();
    EXPECT_TRUE(frame_->View().IsSearching());
    EXPECT_TRUE(frame_->Timeline().IsSearching()) << "the time line says that it searches";
    frame_->DestroyWindow();
    Pump();
    // frame_ is gone by now, so the saved handle is asked instead.
    EXPECT_FALSE(::IsWindow(window_)) << "closed while the camera keeps its answer";
}

// Faults of the record list's replies (camsim's faults of every reply would keep the camera
// from logging in at all).
struct ReplyFault {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    std::string fault;  // --command-fault's value
    int pieces = 0;     // what still parses
};

// Without this GoogleTest would print the parameter as raw bytes; it finds the function by
// argument lookup, so it has to stay in the struct's namespace.
void PrintTo(const ReplyFault& fault, std::ostream* out) { *out << fault.name; }

class FaultyReplyTest : public CardReplayTest, public ::testing::WithParamInterface<ReplyFault> {};

TEST_P(FaultyReplyTest, OnlyWhatParsesCountsAndNothingSaysSo) {
    ASSERT_NO_FATAL_FAILURE(StartCamera({"--command-fault", GetParam().fault}));
    // In place before the search, because the message box opens while SearchCard is still running
    // messages. An answer is prepared only where a box is expected: exactly one if nothing parses,
    // none if a recording is left.
    px::ui_testing::MessageBoxScript boxes;
    if (GetParam().pieces == 0) boxes.AnswerAny(IDOK);
    ASSERT_NO_FATAL_FAILURE(SearchCard());
    EXPECT_EQ(frame_->Timeline().Row().SegmentCount(), GetParam().pieces);
    EXPECT_EQ(boxes.Boxes().size(), GetParam().pieces == 0 ? 1u : 0u) << "no recordings";
}

// Longer than the record list's reply buffer (100 KiB): an array where the first name should be.
std::string OversizeName() {
    // 55000 times "1," plus the brackets and the last 1 make 110003 characters, against a buffer
    // of 102400 bytes.
    std::string array = "[";
    for (int i = 0; i < 55000; ++i) array += "1,";
    return array + "1]";
}

// Replacing the first name by a number costs only that recording, so one of the two remains. The
// other replies leave no recording at all.
INSTANTIATE_TEST_SUITE_P(Replies, FaultyReplyTest,
                         ::testing::Values(ReplyFault{"Failed", "116:result=-1"},
                                           ReplyFault{"CountTooLarge", "116:set=count=70000"},
                                           ReplyFault{"CountZero", "116:set=count=0"},
                                           ReplyFault{"NoCount", "116:drop=count"},
                                           ReplyFault{"NameNoText", "116:set=name[0]=5", 1},
                                           ReplyFault{"Oversize", "116:set=name[0]=" + OversizeName()}),
                         [](const ::testing::TestParamInfo<ReplyFault>& info) { return info.param.name; });

}  // namespace
