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
#include "brindle_program.h"
#include "card_camera.h"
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
using playback::test::ScriptedApp;

constexpr char kDid[] = "CARD-000001-CAM";
constexpr uint32_t kNotifyBase = WM_APP + 0x2000;
constexpr int kCameraId = 1;  // the store's first camera
constexpr UINT_PTR kDeadlineTimer = 1;
constexpr UINT_PTR kLookTimer = 2;
constexpr int kClipSeconds = 120;

// A window of the test's own for the library's camera events and the waits' timers.
class Waiter : public CWnd {
public:
    // Runs the thread's messages until `done` holds, looking again at least every 100 ms; false
    // after `seconds`.
    template <typename Done>
    bool RunUntil(Done done, int seconds) {
        SetTimer(kDeadlineTimer, static_cast<UINT>(seconds) * 1000, nullptr);
        SetTimer(kLookTimer, 100, nullptr);
        bool expired = false;
        while (!done() && !expired) {
            MSG msg;
            if (::GetMessage(&msg, 0, 0, 0) <= 0) break;
            expired = msg.message == WM_TIMER && msg.hwnd == m_hWnd && msg.wParam == kDeadlineTimer;
            online = online || (msg.hwnd == m_hWnd && msg.message == kNotifyBase + kCameraId &&
                                msg.wParam == NET_DEVICE_ONLINE);
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        KillTimer(kDeadlineTimer);
        KillTimer(kLookTimer);
        return done();
    }
    bool online = false;
};

class BrindleCamsimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        ASSERT_NO_FATAL_FAILURE(playback::test::InstallProgramFiles(folder_));
        // The recorder settings come back after a search.
        folder_.Write("Data/Brindle.ini",
                      "[Language ID to File]\n1033=language\\Brindle\\English.lan\n"
                      "[Selected Language]\nLanguage ID=1033\n");
        ASSERT_NO_FATAL_FAILURE(
            playback::test::WriteStore({{L"Card", L"admin", L"admin", px::FromUtf8(kDid)},
                                        {L"大门摄像机", L"admin", L"admin", L"CARD-000002-CAM"}}));
    }

    // camsim with two recordings on its card (the last ending now) and `faults`.
    void StartCamera(const std::vector<std::string>& faults = {}) {
        ASSERT_NO_FATAL_FAILURE(camera_.Start(kDid, 2, kClipSeconds, faults));
        clips_ = camera_.Clips();
    }

    // In the program's body: the test's window for the camera's events, once the camera is
    // online.
    void WaitForCamera() {
        ASSERT_TRUE(waiter_.CreateEx(0, nullptr, L"waiter", WS_POPUP, 0, 0, 10, 10, 0, 0));
        NET_SetMessageHwnd(kNotifyBase, static_cast<uint32_t>(waiter_.m_hWnd));
        ASSERT_TRUE(waiter_.RunUntil([&] { return waiter_.online; }, 60)) << "the camera did not come online";
    }
    void CloseWaiter() {
        if (waiter_.m_hWnd) waiter_.DestroyWindow();
    }

    static void Pump() { ASSERT_TRUE(px::mfc::test::RunUntilIdle()); }
    static void Click(HWND window, const CPoint& at) {
        px::win::InjectMouse(window, at.x, at.y, WM_MOUSEMOVE);
        px::win::InjectMouse(window, at.x, at.y, WM_LBUTTONDOWN);
        px::win::InjectMouse(window, at.x, at.y, WM_LBUTTONUP);
        Pump();
    }
    // A click in the check box of the camera's row.
    static void ClickCamera(CQueryRecFileDlg& panel, int index) {
        CCheckBoxTree& tree = panel.DeviceTree();
        HTREEITEM item = tree.GetRootItem();
        for (int i = 0; i < index && item; ++i) item = tree.GetNextSiblingItem(item);
        ASSERT_NE(item, nullptr);
        CRect row;
        ASSERT_TRUE(tree.GetItemRect(item, &row, FALSE));
        Click(tree.m_hWnd, CPoint(row.left + 5, row.CenterPoint().y));
    }
    // A click on the day in the calendar: eight rows of equal height (the month's title, the
    // weekdays, six weeks), seven columns from Sunday.
    static void ClickDay(CQueryRecFileDlg& panel, const SearchDay& day) {
        ZUDateTable& calendar = panel.Calendar();
        ASSERT_TRUE(calendar.ShowMonth(day.year, day.month));
        std::tm first{};
        first.tm_year = day.year - 1900;
        first.tm_mon = day.month - 1;
        first.tm_mday = 1;
        first.tm_hour = 12;
        std::mktime(&first);
        const int cell = first.tm_wday + day.day - 1;
        CRect client;
        ::GetClientRect(calendar.GetSafeHwnd(), &client);
        const int width = client.Width() / 7, height = client.Height() / 8;
        Click(calendar.GetSafeHwnd(),
              CPoint(cell % 7 * width + width / 2, (2 + cell / 7) * height + height / 2));
    }
    // A double click on the time line at `second` of the day (the second click follows at once).
    static void DoubleClickTime(CChannelForm& form, int second) {
        const CRect area = form.TimeArea();
        const double perSecond = area.Width() / (form.Span() * 3600.0);
        const CPoint at(area.left + static_cast<int>((second - form.FirstHour() * 3600) * perSecond),
                        form.RowRect().CenterPoint().y);
        Click(form.m_hWnd, at);
        Click(form.m_hWnd, at);
    }

    client::test::ProgramFolder folder_;
    playback::test::CardCamera camera_;
    std::vector<CardClip> clips_;
    Waiter waiter_;
};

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
        EXPECT_NE(folder_.Read("Data/Brindle.ini").find("RecorderPort=5000"), std::string::npos)
            << "the recorder settings are written after the search";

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
