// The PTZ panel on the headless backend with a recorded command line: what presses, releases and
// the preset buttons send to which device, the preset number's edit, the speed, the NVR channel
// path, binding and deletion, Enter and Escape, and the scrolling of a low panel.
#include "ptz_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ostrel_resource.h"
#include "ptz_fixture.h"
#include "px_mfc_testing/framework_test.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "suite_common_testing/program_folder.h"

namespace {

using liveview::test::PtzHost;
using liveview::test::SentCommands;
using liveview::test::StreamingCamera;

// The commands as the cameras got them: "device ptz_cmd[ speed][ preset]" from the JSON text.
class CommandLine {
public:
    // Stands in for the device exchange. The returned function keeps a pointer to this object and
    // is called from the sender's worker threads, so the object must outlive the sender and its
    // list is guarded by the mutex.
    liveview::PtzSender::Exchange Exchange() {
        return [this](int device, const char* command, char* reply, int) {
            const std::string text = command;
            std::string line = std::to_string(device);
            // The order of this list, not of the JSON, fixes the order in a line. For "speed": the
            // key is 8 characters long, so substr(1, 5) yields speed, and the value runs up to the
            // next comma or brace. Device 10 with {"ptz_cmd":160,"speed":31} becomes "10
            // ptz_cmd=160 speed=31"; an absent key is left out.
            for (const char* key : {"\"ptz_cmd\":", "\"speed\":", "\"preset_num\":"}) {
                const size_t at = text.find(key);
                if (at == std::string::npos) continue;
                const size_t start = at + std::strlen(key);
                line += " " + std::string(key).substr(1, std::strlen(key) - 3) + "=" +
                        text.substr(start, text.find_first_of(",}", start) - start);
            }
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
            // Each command gets the same answer, result 0, so no test here depends on a refused
            // command.
            const std::string answer = R"({"result":0})";
            std::copy(answer.begin(), answer.end(), reply);
            return true;
        };
    }
    // Returns a copy made under the lock, so a test can examine it while the workers go on adding
    // lines.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A channel of an NVR: its moves and its parent's preset calls are recorded.
class NvrChannel : public StreamingCamera {
public:
    NvrChannel(int id, CIDevice* parent) : StreamingCamera(id), parent_(parent) {
        info_.type = kDeviceChannel;
        // The recorder addresses its presets by this number, which is the 3 in the expected "goto
        // 3/4".
        info_.channelNum = 3;
    }
    CIDevice* GetParent() const override { return parent_; }
    // Records "code/step" and returns without touching the command line. A channel's moves
    // therefore show up here and not among the lines of CommandLine.
    int PtzMove(int code, int step, LPCWSTR, int) override {
        moves.push_back(std::to_string(code) + "/" + std::to_string(step));
        return 1;
    }
    std::vector<std::string> moves;

private:
    CIDevice* parent_;
};

// Keeps the preset calls made for its channels, as "goto" or "delete" with the channel number and
// the preset number.
class Nvr : public StreamingCamera {
public:
    explicit Nvr(int id) : StreamingCamera(id) { info_.type = kDeviceNvr; }
    BOOL GotoNvrPreset(int channel, int preset, int) override {
        calls.push_back("goto " + std::to_string(channel) + "/" + std::to_string(preset));
        return 1;
    }
    BOOL DeleteNvrPreset(int channel, int preset, int) override {
        calls.push_back("delete " + std::to_string(channel) + "/" + std::to_string(preset));
        return 1;
    }
    std::vector<std::string> calls;
};

// Sets up the panel with a sender wired to the two recorders and one streaming camera, device 10,
// as the selection. The panel is declared last because its sender uses line_ and sent_, which must
// be built before it and destroyed after it.
class PtzBarTest : public px::mfc::test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(main_.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 800, 0, 0));
        auto sender = std::make_unique<liveview::PtzSender>(line_.Exchange(), sent_.Report());
        panel_.Open(std::make_unique<CPTZBar>(host_, std::move(sender)), &main_);
        panel_->ShowWindow(SW_SHOW);
        panel_.Pump();
        host_.selected = &camera_;
    }
    void TearDown() override {
        panel_.Close();
        main_.DestroyWindow();
        FrameworkTest::TearDown();
    }

    // Sends one mouse message to a button, so a test can separate the press from the release.
    // Click below does both, which for a moving button of a plain camera makes two commands: the
    // move and the stop, 175.
    void Mouse(int id, UINT message) { liveview::test::MouseOnButton(panel_, id, message); }
    void Click(int id) { liveview::test::ClickButton(panel_, id); }
    // The lines once `count` commands were answered, device by device (the devices' workers run
    // side by side), each device's in the order they went.
    std::vector<std::string> Lines(size_t count) {
        // Commands are answered on worker threads, so the recorded lines are complete only after
        // this wait. All the recorded lines are returned, not just the first ones, so a surplus
        // command already received breaks the comparison.
        sent_.WaitFor(count);
        std::vector<std::string> lines = line_.Lines();
        // Only the device number is compared, and as text, which is enough for ids of equal length
        // such as 10 and 20. The stable sort keeps each device's own order, the one thing the
        // tests can rely on between two workers.
        std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
            return a.substr(0, a.find(' ')) < b.substr(0, b.find(' '));
        });
        return lines;
    }

    client::test::ProgramFolder folder_;
    CWnd main_;
    PtzHost host_;
    CommandLine line_;
    SentCommands sent_;
    StreamingCamera camera_{10};
    px::mfc::test::ModelessDialog<CPTZBar> panel_;
};

TEST_F(PtzBarTest, ReleaseStopsThePressedDeviceAfterTheSelectionMoved) {
    StreamingCamera other(20);
    Mouse(IDC_PTZ_UP, WM_LBUTTONDOWN);
    // The selection changes between press and release. The stop must follow the device that was
    // pressed, 10, while the next click goes to the new selection, 20.
    host_.selected = &other;
    camera_.streaming = false;  // the stop still goes: the camera may be moving
    Mouse(IDC_PTZ_UP, WM_LBUTTONUP);
    Mouse(IDC_PTZ_UP, WM_LBUTTONUP);  // a second release (a double click's) stops nothing more
    Click(IDC_PTZ_LEFT);
    // Up is 160, left is 162 and the stop is 175. One stop for device 10 shows that its second
    // release sent nothing, and the default speed of 31 goes with each command.
    EXPECT_EQ(Lines(4), (std::vector<std::string>{"10 ptz_cmd=160 speed=31", "10 ptz_cmd=175 speed=31",
                                                  "20 ptz_cmd=162 speed=31", "20 ptz_cmd=175 speed=31"}));
    EXPECT_EQ(panel_->m_pCurDevice, &other);
}

TEST_F(PtzBarTest, APressWhoseReleaseNeverCameIsStoppedByTheNext) {
    Mouse(IDC_PTZ_DOWN, WM_LBUTTONDOWN);
    Click(IDC_PTZ_RIGHT);
    // The second press sends the missing stop before its own move: down 161, stop 175, then right
    // 163 and its own stop. The order matters, as a stop sent after 163 would halt the new move.
    EXPECT_EQ(Lines(4), (std::vector<std::string>{"10 ptz_cmd=161 speed=31", "10 ptz_cmd=175 speed=31",
                                                  "10 ptz_cmd=163 speed=31", "10 ptz_cmd=175 speed=31"}));
}

TEST_F(PtzBarTest, NothingGoesWithoutAStreamingSelection) {
    StreamingCamera idle(20);
    idle.streaming = false;
    // The casts give both values one type, without which the list could not be deduced. A null
    // selection and a device that does not stream are treated alike: nothing is sent, yet
    // m_pCurDevice takes the selection over.
    for (CIDevice* selected : {static_cast<CIDevice*>(nullptr), static_cast<CIDevice*>(&idle)}) {
        host_.selected = selected;
        Click(IDC_PTZ_UP);
        panel_.Click(IDC_PTZ_PRESET_CALL);
        EXPECT_EQ(panel_->m_pCurDevice, selected);
    }
    host_.selected = &camera_;
    // The centre button sends nothing to a plain camera. Its command would precede the zoom in the
    // same device's lines, and only the zoom, 168, and its stop are expected. An NVR channel does
    // get a move from it.
    Click(IDC_PTZ_CENTRE);
    Click(IDC_PTZ_ZOOM_IN);
    EXPECT_EQ(Lines(2), (std::vector<std::string>{"10 ptz_cmd=168 speed=31", "10 ptz_cmd=175 speed=31"}));
}

TEST_F(PtzBarTest, SpeedItemsGiveOddSpeeds) {
    EXPECT_EQ(panel_->m_nSpeed, 31);
    // Item n gives speed 2n + 1: item 0 is 1, item 15 is 31 and item 31 is 63. The initial speed
    // of 31 thus belongs to item 15.
    for (const auto& [item, speed] : {std::pair{0, 1}, std::pair{31, 63}, std::pair{15, 31}}) {
        panel_.Actions().SelectComboItem(IDC_PTZ_SPEED, item);
        panel_.Pump();
        EXPECT_EQ(panel_->m_nSpeed, speed) << item;
    }
}

TEST_F(PtzBarTest, PresetButtonsSendTheEditsNumber) {
    panel_.Actions().SetText(IDC_PTZ_PRESET_NUM, L"5");
    panel_.Click(IDC_PTZ_PRESET_SET);
    panel_.Click(IDC_PTZ_PRESET_CALL);
    panel_.Click(IDC_PTZ_PRESET_CLEAR);
    // Setting and clearing a preset carry its number alone; calling it, 174, carries the speed
    // too, because the camera moves there.
    EXPECT_EQ(Lines(3),
              (std::vector<std::string>{"10 ptz_cmd=172 preset_num=5", "10 ptz_cmd=174 speed=31 preset_num=5",
                                        "10 ptz_cmd=173 preset_num=5"}));
}

// Each keystroke is read without a prompt: an emptied edit keeps the number (and stays empty for
// the next digit), 0 and what does not fit put the number back, leading zeros go.
TEST_F(PtzBarTest, PresetNumberEditKeepsAValidNumber) {
    px::ui_testing::MessageBoxScript noBoxes;
    struct Case {
        const wchar_t* typed;
        UINT number;
        const wchar_t* shown;
    };
    // The rows are typed one after another into the same edit, so each starts from the number the
    // row before left. Emptying keeps 12, then 007 makes it 7. 4294967295 is the largest 32-bit
    // unsigned value and is accepted; one more does not fit, so the number and the text stay at
    // the largest.
    const Case cases[] = {{L"12", 12, L"12"},
                          {L"", 12, L""},
                          {L"0", 12, L"12"},
                          {L"007", 7, L"7"},
                          {L"", 7, L""},
                          {L"4294967295", 4294967295u, L"4294967295"},
                          {L"4294967296", 4294967295u, L"4294967295"},
                          {L"3", 3, L"3"}};
    for (const Case& c : cases) {
        panel_.Actions().SetText(IDC_PTZ_PRESET_NUM, c.typed);
        panel_.Pump();
        EXPECT_EQ(panel_->m_nPresetNum, c.number) << c.typed;
        EXPECT_EQ(panel_.Actions().Text(IDC_PTZ_PRESET_NUM), c.shown) << c.typed;
    }
    // The last row left 3. The edit is empty when the call is pressed, and the command still
    // carries the kept number.
    panel_.Actions().SetText(IDC_PTZ_PRESET_NUM, L"");
    panel_.Click(IDC_PTZ_PRESET_CALL);
    EXPECT_EQ(Lines(1), std::vector<std::string>{"10 ptz_cmd=174 speed=31 preset_num=3"});
}

TEST_F(PtzBarTest, EnterAndEscapeHideNothing) {
    for (const int command : {IDOK, IDCANCEL}) {
        // By default a dialog closes on IDOK and IDCANCEL, which Enter and Escape send. The panel
        // is part of the main window and has to stay visible after both.
        panel_->SendMessage(WM_COMMAND, command, 0);
        panel_.Pump();
        EXPECT_TRUE(panel_->IsWindowVisible()) << command;
    }
}

TEST_F(PtzBarTest, NvrChannelMovesThroughItsOwnOperations) {
    Nvr nvr(30);
    NvrChannel channel(31, &nvr);
    host_.selected = &channel;
    Click(IDC_PTZ_UP_RIGHT);
    Click(IDC_PTZ_ZOOM_OUT);
    Click(IDC_PTZ_CENTRE);
    // One entry per click, so here the release adds no move of its own. The step gives the
    // direction: zooming out is -1, the others 1.
    EXPECT_EQ(channel.moves, (std::vector<std::string>{"9/1", "400/-1", "16/1"}));
    panel_.Actions().SetText(IDC_PTZ_PRESET_NUM, L"4");
    panel_.Click(IDC_PTZ_PRESET_CALL);
    panel_.Click(IDC_PTZ_PRESET_CLEAR);
    // The preset calls go to the parent with the channel's number and the edit's number, channel 3
    // and preset 4, not to the channel itself.
    EXPECT_EQ(nvr.calls, (std::vector<std::string>{"goto 3/4", "delete 3/4"}));
    {
        // For a channel the set button opens the preset dialog instead of sending a command. The
        // handler ends it at once, as the dialog is modal and the click would otherwise not
        // return.
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_PRESET_CONFIG,
                             [](px::ui_testing::DialogActions& dialog) { dialog.End(IDCANCEL); });
        panel_.Click(IDC_PTZ_PRESET_SET);
    }
    // A plain camera is used last so that there is something to wait for. Its two lines being the
    // whole record shows that the channel's clicks bypassed the sender.
    host_.selected = &camera_;
    Click(IDC_PTZ_UP);
    EXPECT_EQ(Lines(2), (std::vector<std::string>{"10 ptz_cmd=160 speed=31", "10 ptz_cmd=175 speed=31"}))
        << "no camera command went for the channel";
}

TEST_F(PtzBarTest, BindingNeedsAShownPanelAndAStreamingDevice) {
    // Set before binding, so the checked box further down shows that SetChannel loads the device's
    // setting into the panel.
    camera_.SetPTZEnableAutoPoll(1);
    StreamingCamera idle(20);
    idle.streaming = false;
    panel_->SetChannel(&idle);
    EXPECT_EQ(panel_->m_pDevice, nullptr);
    panel_->SetChannel(&camera_);
    EXPECT_EQ(panel_->m_pDevice, &camera_);
    EXPECT_TRUE(panel_.Actions().IsChecked(IDC_PTZ_AUTO_POLL));
    // This device streams, unlike the idle one, so the hidden panel is the only reason left for it
    // not to be bound.
    StreamingCamera other(20);
    panel_->ShowWindow(SW_HIDE);
    panel_->SetChannel(&other);
    EXPECT_EQ(panel_->m_pDevice, &camera_) << "binding while hidden has no effect";
}

TEST_F(PtzBarTest, TourButtonAndBoxActOnTheBoundDeviceUntilItIsDeleted) {
    panel_->SetChannel(&camera_);
    {
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_ROUND_TOUR,
                             [](px::ui_testing::DialogActions& dialog) { dialog.End(IDCANCEL); });
        // The low word is the control's id and the high word its notification, just as a click on
        // the button would report it.
        panel_->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PTZ_TOUR_CONFIG, BN_CLICKED), 0);
        panel_.Pump();
    }
    // BM_SETCHECK changes the box without a BN_CLICKED notification, so the command is sent by
    // hand afterwards. The handler then finds the box checked, stores 1 in the device and reports
    // the device to the host as modified.
    panel_->SendDlgItemMessage(IDC_PTZ_AUTO_POLL, BM_SETCHECK, BST_CHECKED, 0);
    panel_->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PTZ_AUTO_POLL, BN_CLICKED), 0);
    panel_.Pump();
    EXPECT_EQ(camera_.GetPTZEnableAutoPoll(), 1);
    EXPECT_EQ(host_.modified, std::vector<CIDevice*>{&camera_});

    // The click makes the camera the current device as well as the bound one. Both its commands,
    // move and stop, are awaited so that none is still under way when the device is released.
    Click(IDC_PTZ_UP);
    sent_.WaitFor(2);
    // Has to clear both pointers, the bound device and the last pressed one, since either would
    // otherwise dangle once the device is deleted.
    panel_->ReleaseDevice(&camera_);
    EXPECT_EQ(panel_->m_pDevice, nullptr);
    EXPECT_EQ(panel_->m_pCurDevice, nullptr);
    px::ui_testing::DialogDriver noDialog;  // a tour dialog now would fail the test
    panel_->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PTZ_TOUR_CONFIG, BN_CLICKED), 0);
    panel_->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PTZ_AUTO_POLL, BN_CLICKED), 0);
    panel_.Pump();
    // The count is still the one from before the release: the box without a bound device reports
    // no change to the host.
    EXPECT_EQ(host_.modified.size(), 1u);
}

TEST_F(PtzBarTest, ALowPanelScrollsByLinesAndWheel) {
    panel_->MoveWindow(0, 0, 240, 300);
    panel_.Pump();
    int minimum = 0, maximum = 0;
    panel_->GetScrollRange(SB_VERT, &minimum, &maximum);
    // The range is the content's height of 720 less the window's 300, so 420 is the furthest
    // position, with the bottom edge in view.
    EXPECT_EQ(maximum, 720 - 300);
    const CRect before = [&] {
        CRect rect;
        panel_->GetDlgItem(IDC_PTZ_PRESET_SET)->GetWindowRect(&rect);
        return rect;
    }();
    panel_->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    // The wheel distance sits in the high word as a signed 16-bit value, hence the cast. 120 is
    // one notch, and a negative one scrolls down.
    panel_->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    panel_->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    panel_.Pump();
    EXPECT_EQ(panel_->GetScrollPos(SB_VERT), 20);
    CRect after;
    panel_->GetDlgItem(IDC_PTZ_PRESET_SET)->GetWindowRect(&after);
    // The controls move against the scroll position: at 20 the button stands 20 pixels higher than
    // before.
    EXPECT_EQ(after.top, before.top - 20);
    panel_->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    panel_->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    panel_->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    // Starting from 20, three steps up must end at the top, and the position may not go below
    // zero.
    EXPECT_EQ(panel_->GetScrollPos(SB_VERT), 0);

    panel_->MoveWindow(0, 0, 240, 600);  // tall enough: back to the top, no range
    panel_.Pump();
    panel_->GetScrollRange(SB_VERT, &minimum, &maximum);
    EXPECT_EQ(maximum, 0);
}

}  // namespace
