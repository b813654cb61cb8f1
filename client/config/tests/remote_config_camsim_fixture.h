// The remote configuration dialog on a camsim camera behind p2pd on loopback, through the real
// library: the fixture that starts them (with camsim options), opens the dialog on the camera and
// reads what camsim reports of the commands it received.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Pallox.h"
#include "px_base_testing/temp_tree.h"
#include "px_ui_testing/dialog_driver.h"
#include "remote_config_fixture.h"
#include "support/child_process.h"

namespace config_test {

using camsim::testing::ChildProcess;

inline constexpr uint32_t kNotifyBase = WM_APP + 0x2000;
inline constexpr int kCameraId = 40;
inline constexpr char kDid[] = "CONF-000001-CAM";

class RemoteConfigCamsimTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(px::win::SelectDisplayBackend(Backend())); }
    virtual const char* Backend() const { return "headless"; }
    void TearDown() override { StopCamera(); }

    // The dialog closed, the library stopped, camsim and p2pd ended.
    void StopCamera() {
        dlg_.Close();
        if (started_) {
            NET_TUTKRemoveDeviceConnect(kCameraId);
            NET_Cleanup();
            started_ = false;
        }
        app_.m_pMainWnd = nullptr;
        if (main_.m_hWnd) main_.DestroyWindow();
        camsim_.reset();
        p2pd_.reset();
        initString_.reset();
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
    // The next lines camsim reports (with --log-commands: the commands it received, "DID
    // request"), leaving out the pool's keep-alive logins. A command's line is written before its
    // reply, so every command answered so far is in the pipe already.
    std::vector<std::string> TakeReports() {
        std::vector<std::string> lines;
        while (const auto line = camsim_->ReadLine(200))
            if (line->find(R"("cmd":100,)") == std::string::npos) lines.push_back(*line);
        return lines;
    }
    // The reported commands whose text holds `part`.
    std::vector<std::string> Reported(const std::string& part) {
        std::vector<std::string> found;
        for (const std::string& line : TakeReports())
            if (line.find(part) != std::string::npos) found.push_back(line);
        return found;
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

}  // namespace config_test
