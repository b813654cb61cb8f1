// The remote configuration dialog through the real library against camsim behind p2pd on
// loopback: pages read, written and read back, a channel's dialog reaching its camera, a reply of
// exactly the reply buffer's size, and a camera that never answers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Pallox.h"
#include "ostrel_resource.h"
#include "px_base_testing/temp_tree.h"
#include "remote_config_fixture.h"
#include "support/child_process.h"

namespace config_test {
namespace {

using camsim::testing::ChildProcess;

constexpr uint32_t kNotifyBase = WM_APP + 0x2000;
constexpr int kCameraId = 40;
constexpr char kDid[] = "CONF-000001-CAM";

class RemoteConfigCamsimTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(px::win::SelectDisplayBackend("headless")); }
    void TearDown() override {
        dlg_.Close();
        if (started_) {
            NET_TUTKRemoveDeviceConnect(kCameraId);
            NET_Cleanup();
        }
        app_.m_pMainWnd = nullptr;
        if (main_.m_hWnd) main_.DestroyWindow();
    }

    // p2pd, one camera (with `faults`), the library's pool with the camera online.
    void StartCamera(std::vector<std::string> faults = {}) {
        ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
        p2pd_ = std::make_unique<ChildProcess>("p2pd", std::vector<std::string>{"--port", "0", "-q"});
        const auto service = p2pd_->ReadLine(10000);
        ASSERT_TRUE(service && service->find(" init ") != std::string::npos);
        const std::string init = service->substr(service->find(" init ") + 6);
        std::vector<std::string> arguments{"--p2pd",  init,    "--did", kDid,      "--size",
                                           "320x180", "--fps", "5",     "--audio", "none"};
        arguments.insert(arguments.end(), faults.begin(), faults.end());
        camsim_ = std::make_unique<ChildProcess>("camsim", arguments);
        const auto ready = camsim_->ReadLine(120000);
        ASSERT_TRUE(ready && ready->find("ready") != std::string::npos);
        initString_.emplace("PX_P2P_INIT_STRING", init);

        ASSERT_TRUE(main_.CreateEx(0, nullptr, L"main", WS_POPUP, 0, 0, 10, 10, 0, 0));
        app_.m_pMainWnd = &main_;
        ASSERT_TRUE(NET_Startup(kNotifyBase, 0, nullptr, 0));
        started_ = true;
        NET_SetMessageHwnd(kNotifyBase, static_cast<uint32_t>(main_.m_hWnd));
        ASSERT_TRUE(NET_TUTKAddDeviceConnect(kCameraId, kDid, "admin", "admin"));
        // The pool posts the camera's state; a timer bounds the wait.
        main_.SetTimer(1, 60000, nullptr);
        MSG msg;
        bool online = false;
        while (!online && ::GetMessage(&msg, 0, 0, 0) > 0) {
            if (msg.message == WM_TIMER && msg.hwnd == main_.m_hWnd) break;
            online = msg.message == kNotifyBase + kCameraId && msg.wParam == NET_DEVICE_ONLINE;
            ::DispatchMessage(&msg);
        }
        main_.KillTimer(1);
        ASSERT_TRUE(online) << "the camera did not come online";

        camera_.SetID(kCameraId);
        camera_.SetHost(L"CONF-000001-CAM");
        camera_.SetUser(L"admin");
        camera_.SetPassword(L"admin");
    }
    void Open(CIDevice& device) {
        dlg_.Open(std::make_unique<CRemoteConfigDlg>(&device));
        dlg_->ShowWindow(SW_SHOW);
        Settle();
    }
    void Settle() {
        for (int round = 0; round < 4; ++round) {
            dlg_->WaitForCommands();
            dlg_.Pump();
        }
    }
    void ClickTab(int index) {
        const CGuiTabWnd::CGuiTab* tab = dlg_->m_tabs.GetTab(index);
        const LPARAM at = MAKELPARAM(tab->rect.CenterPoint().x, tab->rect.CenterPoint().y);
        ::SendMessage(dlg_->m_tabs.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessage(dlg_->m_tabs.m_hWnd, WM_LBUTTONUP, 0, at);
        Settle();
    }
    px::ui_testing::DialogActions Page(CWnd& page) { return px::ui_testing::DialogActions(page.m_hWnd); }

    client::test::ProgramFolder folder_;
    px::test::ScopedEnv audio_{"PX_AUDIO", "null"};
    std::optional<px::test::ScopedEnv> initString_;
    std::unique_ptr<ChildProcess> p2pd_;
    std::unique_ptr<ChildProcess> camsim_;
    CWinApp app_;
    CWnd main_;
    bool started_ = false;
    CTUTKCamera camera_;
    px::mfc::test::ModelessDialog<CRemoteConfigDlg> dlg_;
};

TEST_F(RemoteConfigCamsimTest, PagesAreReadWrittenAndReadBack) {
    StartCamera();
    Open(camera_);
    EXPECT_EQ(Page(dlg_->m_statusPane).Text(IDC_STATUS_IDENTIFIER), L"CONF-000001-CAM");

    // The alarm armed with its record action, written and read back.
    ClickTab(1);
    Page(dlg_->m_alarmPane).SetCheck(IDC_CONFIG_ENABLE, true);
    Page(dlg_->m_alarmPane).SetCheck(IDC_ALARM_RECORD, true);
    dlg_.Actions().Click(IDOK);
    Settle();
    EXPECT_FALSE(dlg_.Actions().IsEnabled(IDOK)) << "camsim took the alarm";
    Page(dlg_->m_alarmPane).SetCheck(IDC_CONFIG_ENABLE, false);
    ClickTab(1);
    EXPECT_TRUE(Page(dlg_->m_alarmPane).IsChecked(IDC_CONFIG_ENABLE));
    EXPECT_TRUE(Page(dlg_->m_alarmPane).IsChecked(IDC_ALARM_RECORD));

    // The zone of Beijing, then the camera's clock in that zone.
    ClickTab(5);
    Page(dlg_->m_timeZonePane).SelectComboItem(IDC_TIME_ZONE_LIST, 25);
    dlg_.Actions().Click(IDOK);
    Settle();
    ClickTab(5);
    EXPECT_EQ(dlg_->m_timeZonePane.m_zones.GetCurSel(), 25);
    EXPECT_FALSE(Page(dlg_->m_timeZonePane).Text(IDC_TIME_ZONE_DEVICE_TIME).empty());

    // The Wi-Fi page lists what the camera sees.
    ClickTab(0);
    EXPECT_GT(dlg_->m_wifiPane.m_networks.GetItemCount(), 0);
    EXPECT_EQ(std::wstring(dlg_->m_wifiPane.m_networks.GetItemText(0, 1).GetString()), L"camsim-lab");
}

TEST_F(RemoteConfigCamsimTest, AChannelsDialogReachesItsCamera) {
    StartCamera();
    CChannel channel;
    channel.SetID(kCameraId + 1);
    ASSERT_TRUE(channel.SetParent(&camera_));
    Open(channel);
    EXPECT_EQ(Page(dlg_->m_statusPane).Text(IDC_STATUS_IDENTIFIER), L"CONF-000001-CAM");
}

TEST_F(RemoteConfigCamsimTest, AReplyOfExactlyTheBuffersSizeIsReadWithinIt) {
    StartCamera({"--reply-fault", "exact:4096"});
    Open(camera_);
    EXPECT_EQ(Page(dlg_->m_statusPane).Text(IDC_STATUS_IDENTIFIER), L"CONF-000001-CAM");
}

TEST_F(RemoteConfigCamsimTest, ACameraThatNeverAnswersLeavesTheDialogFreeToClose) {
    StartCamera({"--command-fault", "101:stall=-1"});
    dlg_.Open(std::make_unique<CRemoteConfigDlg>(&camera_));
    dlg_->ShowWindow(SW_SHOW);
    dlg_.Pump();
    EXPECT_FALSE(dlg_->m_statusPane.IsWindowEnabled()) << "the page waits";
    EXPECT_TRUE(dlg_->m_tabs.IsWindowEnabled());
    dlg_.Actions().Click(IDCANCEL);
    dlg_.Pump();
    EXPECT_FALSE(::IsWindowVisible(dlg_->m_hWnd)) << "closed at once";
}

}  // namespace
}  // namespace config_test
