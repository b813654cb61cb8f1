// The configuration window on a camera's page, the channel page in its place, the add dialog over
// it and the batch dialog, on the sdl backend on a real X server (Xvfb in CI), saved as
// screenshots/ostrel_device_config.png, ostrel_channel_page.png, ostrel_add_device.png and
// ostrel_batch_config.png in the test folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "channel_pane.h"
#include "core/device_kinds.h"
#include "dev_config_dlg.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "registry_setup.h"
#include "win_display.h"

namespace {

using px::ui_testing::DialogActions;

class DevConfigGui : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
        ASSERT_TRUE(setup_.Opened());
        session_.LogIn(L"admin", L"vorlk", kSuperAdministrator);
        ScheduleTable weekdays;
        weekdays.id = 7;
        weekdays.name = L"Weekdays";
        setup_.registry->References().m_schedules.push_back(weekdays);
        for (const wchar_t* name : {L"Gate", L"Yard", L"Loading dock"}) {
            auto* camera = new CTUTKCamera;
            camera->SetID(setup_.registry->NewDeviceId());
            camera->SetName(name);
            camera->SetHost((std::wstring(name) + L"-000001-CAM").c_str());
            camera->SetUser(L"admin");
            camera->SetRtspPort(554);
            camera->SetPTZSpeed(8);
            camera->SetPTZPollInterval(15);
            for (int i = 0; i < (name == std::wstring(L"Gate") ? 2 : 0); ++i) {
                auto* channel = new CChannel;
                channel->SetID(setup_.registry->NewDeviceId());
                channel->SetName((L"Channel " + std::to_wstring(i + 1)).c_str());
                channel->SetChannelNum(i + 1);
                channel->SetDescription(L"Entrance, north side");
                channel->SetPTZSpeed(4);
                channel->SetPTZPollInterval(10);
                channel->SetParent(camera);
                camera->AddChannel(channel, i);
            }
            ASSERT_TRUE(setup_.registry->AddDevice(camera));
        }
        setup_.registry->FindDevice(10)->SetPerformance(250);
    }

    // Draws the dialog and saves it as screenshots/<name>.png.
    static void Save(HWND dialog, const std::string& name) {
        const std::filesystem::path picture =
            std::filesystem::current_path() / "screenshots" / (name + ".png");
        std::filesystem::create_directories(picture.parent_path());
        std::filesystem::remove(picture);
        ::RedrawWindow(dialog, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        px::win::FlushDisplay();
        EXPECT_TRUE(px::win::SaveWindowPng(dialog, picture.string()));
        EXPECT_GT(std::filesystem::file_size(picture), 0u);
    }

    devmgmt::test::RegistrySetup setup_;
    UserSession session_;
};

TEST_F(DevConfigGui, TheWindowOnACameraPageWithTheAddAndBatchDialogs) {
    CDevConfigPane window(*setup_.registry, session_);
    window.m_pPreselected = setup_.registry->FindDevice(10);
    px::ui_testing::DialogDriver driver;
    driver.OnDialogShown(IDD_ADD_DEVICE, [](DialogActions& add) {
        Save(add.Dialog(), "ostrel_add_device");
        add.End(IDCANCEL);
    });
    driver.OnDialogShown(IDD_BATCH_CONFIG, [](DialogActions& batch) {
        batch.CheckListItem(IDC_BATCH_LIST, 0, true);
        batch.SelectListItem(IDC_BATCH_LIST, 0);
        Save(batch.Dialog(), "ostrel_batch_config");
        batch.Click(IDCANCEL);
    });
    driver.OnDialogShown(IDD_DEVICE_CONFIG, [&](DialogActions& d) {
        Save(d.Dialog(), "ostrel_device_config");
        // The channel page where the camera page is, as a window showing channels would hold it.
        CChannelProperty channelPage(*setup_.registry, session_);
        ASSERT_TRUE(channelPage.CreatePage(&window));
        CRect pageRect;
        window.m_cameraPage.GetWindowRect(&pageRect);
        window.ScreenToClient(&pageRect);
        window.m_cameraPage.ShowWindow(SW_HIDE);
        channelPage.MoveWindow(&pageRect);
        channelPage.SetChannel(setup_.registry->FindDevice(10)->GetChannel(0));
        channelPage.ShowWindow(SW_SHOW);
        Save(d.Dialog(), "ostrel_channel_page");
        channelPage.DestroyWindow();
        window.m_cameraPage.ShowWindow(SW_SHOW);
        d.Click(IDC_CONFIG_ADD);
        d.Click(IDC_CONFIG_BATCH);
        d.End(IDCANCEL);
    });
    window.DoModal();
}

}  // namespace
