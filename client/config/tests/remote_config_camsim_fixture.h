// The remote configuration dialog on a camsim camera behind p2pd on loopback, through the real
// library: the fixture that starts them (with camsim options), opens the dialog on the camera and
// reads what camsim reports of the commands it received.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camsim_camera.h"
#include "px_ui_testing/dialog_driver.h"
#include "remote_config_fixture.h"

namespace config_test {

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
        camsim_.Stop();
    }

    // p2pd, one camera (with `faults`), the library's pool with the camera online.
    void StartCamera(std::vector<std::string> faults = {}) {
        ASSERT_NO_FATAL_FAILURE(camsim_.Start(app_, faults));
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
        while (const auto line = camsim_.Process().ReadLine(200))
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
    CWinApp app_;
    CamsimCamera camsim_{kCameraId, kDid};
    CTUTKCamera camera_;
    px::mfc::test::ModelessDialog<CRemoteConfigDlg> dlg_;
};

}  // namespace config_test
