// The PTZ panel on the real library against camsim behind p2pd on loopback: every button held and
// released as camsim prints the commands it takes, the speed and preset keys, the stop going to
// the pressed camera, a camera that never answers, and replies that are garbage, too large or
// cut short.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Pallox.h"
#include "core/device_events.h"
#include "ostrel_resource.h"
#include "ptz_bar.h"
#include "ptz_fixture.h"
#include "px_base_testing/temp_tree.h"
#include "px_mfc_testing/framework_test.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "suite_common_testing/program_folder.h"
#include "support/child_process.h"

namespace {

using camsim::testing::ChildProcess;
using liveview::PtzReply;
using liveview::test::PtzHost;
using liveview::test::SentCommands;
using liveview::test::StreamingCamera;

constexpr const char* kFirst = "PTZC-000001-CAM";
constexpr const char* kSecond = "PTZC-000002-CAM";
constexpr int kLineWaitMs = 30000;  // never reached when all is well

// The main window as the connection pool reaches it: tells when a device came online.
class PoolWindow : public CWnd {
public:
    // Runs the thread's messages until the device's online message came.
    void WaitOnline(int deviceId) {
        while (!online_.contains(deviceId)) {
            MSG msg;
            if (::GetMessage(&msg, 0, 0, 0) <= 0) return;
            ::DispatchMessage(&msg);
        }
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message > kDeviceNotifyBase && wParam == NET_DEVICE_ONLINE)
            online_.insert(static_cast<int>(message - kDeviceNotifyBase));
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::set<int> online_;
};

class PtzCamsimTest : public px::mfc::test::FrameworkTest {
protected:
    void Start(const std::vector<std::string>& faults = {}, bool waitOnline = true) {
        ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
        p2pd_ = std::make_unique<ChildProcess>("p2pd", std::vector<std::string>{"--port", "0", "-q"});
        const auto service = p2pd_->ReadLine(10000);
        ASSERT_TRUE(service && service->find(" init ") != std::string::npos);
        const std::string init = service->substr(service->find(" init ") + 6);
        std::vector<std::string> arguments{"--p2pd", init,     "--did", kFirst, "--count", "2",
                                           "--size", "160x96", "--fps", "5",    "--audio", "none"};
        arguments.insert(arguments.end(), faults.begin(), faults.end());
        camsim_ = std::make_unique<ChildProcess>("camsim", arguments);
        const auto ready = camsim_->ReadLine(120000);
        ASSERT_TRUE(ready && ready->find("ready") != std::string::npos);
        initString_.emplace("PX_P2P_INIT_STRING", init.c_str());
        ASSERT_TRUE(NET_Startup(kDeviceNotifyBase, 0, nullptr, 0));
        started_ = true;
        ASSERT_TRUE(main_.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 800, 0, 0));
        NET_SetMessageHwnd(kDeviceNotifyBase, main_.m_hWnd);
        ASSERT_TRUE(NET_TUTKAddDeviceConnect(first_.GetID(), kFirst, "admin", "admin"));
        ASSERT_TRUE(NET_TUTKAddDeviceConnect(second_.GetID(), kSecond, "admin", "admin"));
        if (waitOnline) {
            main_.WaitOnline(first_.GetID());
            main_.WaitOnline(second_.GetID());
        }
        auto sender = std::make_unique<liveview::PtzSender>(&NET_KEConfig, sent_.Report());
        panel_.Open(std::make_unique<CPTZBar>(host_, std::move(sender)), &main_);
        panel_->ShowWindow(SW_SHOW);
        panel_.Pump();
        host_.selected = &first_;
    }
    void TearDown() override {
        panel_.Close();
        camsim_.reset();  // ends an exchange still waiting for a reply
        if (started_) NET_Cleanup();
        if (main_.m_hWnd) main_.DestroyWindow();
        FrameworkTest::TearDown();
    }

    void Mouse(int id, UINT message) { liveview::test::MouseOnButton(panel_, id, message); }
    void Click(int id) { liveview::test::ClickButton(panel_, id); }
    std::string NextLine() { return camsim_->ReadLine(kLineWaitMs).value_or("(no line)"); }
    static std::string Line(const char* did, int code, const char* speed, const char* preset) {
        return std::string(did) + " ptz_cmd=" + std::to_string(code) + " speed=" + speed +
               " preset=" + preset;
    }

    client::test::ProgramFolder folder_;
    px::test::ScopedEnv audio_{"PX_AUDIO", "null"};
    std::optional<px::test::ScopedEnv> initString_;
    std::unique_ptr<ChildProcess> p2pd_;
    std::unique_ptr<ChildProcess> camsim_;
    bool started_ = false;
    PoolWindow main_;
    PtzHost host_;
    SentCommands sent_;
    StreamingCamera first_{10};
    StreamingCamera second_{20};
    px::mfc::test::ModelessDialog<CPTZBar> panel_;
};

TEST_F(PtzCamsimTest, EachButtonHeldAndReleased) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::pair<int, int> buttons[] = {
        {IDC_PTZ_UP, 160},      {IDC_PTZ_DOWN, 161},     {IDC_PTZ_LEFT, 162},       {IDC_PTZ_RIGHT, 163},
        {IDC_PTZ_UP_LEFT, 164}, {IDC_PTZ_UP_RIGHT, 165}, {IDC_PTZ_DOWN_LEFT, 166},  {IDC_PTZ_DOWN_RIGHT, 167},
        {IDC_PTZ_ZOOM_IN, 168}, {IDC_PTZ_ZOOM_OUT, 169}, {IDC_PTZ_FOCUS_NEAR, 170}, {IDC_PTZ_FOCUS_FAR, 171}};
    Click(IDC_PTZ_CENTRE);  // sends nothing: the next line is the first button's
    for (const auto& [id, code] : buttons) {
        Mouse(id, WM_LBUTTONDOWN);
        EXPECT_EQ(NextLine(), Line(kFirst, code, "31", "-")) << id;
        Mouse(id, WM_LBUTTONUP);
        EXPECT_EQ(NextLine(), Line(kFirst, 175, "31", "-")) << id;
    }
}

TEST_F(PtzCamsimTest, SpeedsAndPresetsWithTheirKeys) {
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const auto& [item, speed] : {std::pair{0, "1"}, std::pair{31, "63"}}) {
        panel_.Actions().SelectComboItem(IDC_PTZ_SPEED, item);
        Click(IDC_PTZ_UP);
        EXPECT_EQ(NextLine(), Line(kFirst, 160, speed, "-"));
        EXPECT_EQ(NextLine(), Line(kFirst, 175, speed, "-"));
    }
    panel_.Actions().SetText(IDC_PTZ_PRESET_NUM, L"5");
    panel_.Click(IDC_PTZ_PRESET_SET);
    EXPECT_EQ(NextLine(), Line(kFirst, 172, "-", "5"));
    panel_.Click(IDC_PTZ_PRESET_CALL);
    EXPECT_EQ(NextLine(), Line(kFirst, 174, "63", "5"));
    panel_.Click(IDC_PTZ_PRESET_CLEAR);
    EXPECT_EQ(NextLine(), Line(kFirst, 173, "-", "5"));
    EXPECT_EQ(sent_.WaitFor(7).back(), "10 173 0");
}

TEST_F(PtzCamsimTest, ReleaseGoesToThePressedCameraAfterTheSelectionMoved) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Mouse(IDC_PTZ_LEFT, WM_LBUTTONDOWN);
    EXPECT_EQ(NextLine(), Line(kFirst, 162, "31", "-"));
    host_.selected = &second_;
    Mouse(IDC_PTZ_LEFT, WM_LBUTTONUP);
    EXPECT_EQ(NextLine(), Line(kFirst, 175, "31", "-"));
    Click(IDC_PTZ_RIGHT);
    EXPECT_EQ(NextLine(), Line(kSecond, 163, "31", "-"));
    EXPECT_EQ(NextLine(), Line(kSecond, 175, "31", "-"));
}

// The camera takes the move and never answers: the window goes on (the other camera still
// moves) and closes without waiting for the reply.
TEST_F(PtzCamsimTest, ACameraThatNeverAnswersFreezesNothing) {
    ASSERT_NO_FATAL_FAILURE(Start({"--command-fault", "137:stall=-1"}));
    Click(IDC_PTZ_UP);
    EXPECT_EQ(NextLine(), Line(kFirst, 160, "31", "-"));
    panel_.Actions().SelectComboItem(IDC_PTZ_SPEED, 0);
    panel_.Pump();
    EXPECT_EQ(panel_->m_nSpeed, 1);
    host_.selected = &second_;
    Mouse(IDC_PTZ_DOWN, WM_LBUTTONDOWN);
    EXPECT_EQ(NextLine(), Line(kSecond, 161, "1", "-"));
    panel_.Close();
    EXPECT_FALSE(panel_.IsOpen());
    camsim_.reset();  // the library gives the waiting exchanges up
    EXPECT_EQ(sent_.WaitFor(2).size(), 2u);
}

// With every reply stalled the pool's login check hangs too, so the camera never comes online
// and the commands wait in the library: the window goes on and closes all the same.
TEST_F(PtzCamsimTest, ACameraStalledAltogetherFreezesNothing) {
    ASSERT_NO_FATAL_FAILURE(Start({"--stall-replies", "-1"}, false));
    Click(IDC_PTZ_UP);
    Click(IDC_PTZ_DOWN);
    panel_.Actions().SelectComboItem(IDC_PTZ_SPEED, 31);
    panel_.Pump();
    EXPECT_EQ(panel_->m_nSpeed, 63);
    panel_.Close();
    EXPECT_FALSE(panel_.IsOpen());
}

// A reply too large for the buffer fails the command and leaves the camera online, so the next
// one goes through. Garbage or cut-short replies also answer the pool's login check: the camera
// never stays online, and every command fails at once or on its reply.
struct BadReply {
    const char* name;
    const char* fault;
    bool online;
};

class PtzBadReplyTest : public PtzCamsimTest, public ::testing::WithParamInterface<BadReply> {};

TEST_P(PtzBadReplyTest, IsReportedAndThePanelGoesOn) {
    const BadReply& bad = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start({"--reply-fault", bad.fault}, bad.online));
    Click(IDC_PTZ_UP);
    host_.selected = &second_;
    Click(IDC_PTZ_LEFT);
    const std::vector<std::string> reports = sent_.WaitFor(4);
    ASSERT_EQ(reports.size(), 4u);
    for (const std::string& report : reports)
        EXPECT_FALSE(report.ends_with(" " + std::to_string(static_cast<int>(PtzReply::kDone)))) << report;
    EXPECT_TRUE(panel_->IsWindowVisible());
    if (bad.online) {
        std::vector<std::string> first;
        for (int i = 0; i < 4; ++i)
            if (const std::string line = NextLine(); line.starts_with(kFirst)) first.push_back(line);
        EXPECT_EQ(first,
                  (std::vector<std::string>{Line(kFirst, 160, "31", "-"), Line(kFirst, 175, "31", "-")}))
            << "the camera's session stayed usable";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, PtzBadReplyTest,
                         ::testing::Values(BadReply{"Oversize", "exact:8192", true},
                                           BadReply{"Garbage", "garbage", false},
                                           BadReply{"Truncated", "truncated", false}),
                         [](const ::testing::TestParamInfo<BadReply>& info) { return info.param.name; });

}  // namespace
