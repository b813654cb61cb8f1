// devmgmt-demo: Ostrel's device configuration window on screen (sdl backend) over a registry of
// three cameras, the first with two channels, on a store in a temporary program folder, for
// trying the window and its add and batch dialogs by hand. Not shipped.
//
//   devmgmt-demo [--channel-page]
//
// --channel-page: the window shows the channel page of the first channel in its page area (the
// program's window holds none), for trying that page.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Pallox.h"
#include "afx_sync.h"
#include "afxwin.h"
#include "channel_pane.h"
#include "core/device_kinds.h"
#include "core/device_registry.h"
#include "core/sqlite_helper.h"
#include "dev_config_dlg.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"

namespace {

// The configuration window with the channel page over its camera page.
class ChannelPageWindow : public CDevConfigPane {
public:
    ChannelPageWindow(CDeviceRegistry& registry, const UserSession& session, CIDevice* channel)
        : CDevConfigPane(registry, session), page_(registry, session), channel_(channel) {}

protected:
    BOOL OnInitDialog() override {
        CDevConfigPane::OnInitDialog();
        CRect client;
        GetClientRect(&client);
        const int pageX = client.Width() / 4 + 6;
        page_.CreatePage(this);
        page_.MoveWindow(pageX, 30, client.Width() - pageX - 1, client.Height() - 31);
        page_.SetChannel(channel_);
        page_.ShowWindow(SW_SHOW);
        return TRUE;
    }

private:
    CChannelProperty page_;
    CIDevice* channel_;
};

CIDevice* AddCamera(CDeviceRegistry& registry, const wchar_t* name, const wchar_t* uid, int channels) {
    auto* camera = new CTUTKCamera;
    camera->SetID(registry.NewDeviceId());
    camera->SetName(name);
    camera->SetHost(uid);
    camera->SetUser(L"admin");
    camera->SetPassword(L"admin");
    camera->SetRtspPort(554);
    for (int i = 0; i < channels; ++i) {
        auto* channel = new CChannel;
        channel->SetID(registry.NewDeviceId());
        channel->SetName((L"Channel " + std::to_wstring(i + 1)).c_str());
        channel->SetChannelNum(i + 1);
        channel->SetParent(camera);
        camera->AddChannel(channel, i);
    }
    if (registry.AddDevice(camera)) return camera;
    std::fprintf(stderr, "devmgmt-demo: the store refused a camera\n");
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const bool channelPage = argc == 2 && std::strcmp(argv[1], "--channel-page") == 0;
    if (argc > 2 || (argc == 2 && !channelPage)) {
        std::fprintf(stderr, "usage: devmgmt-demo [--channel-page]\n");
        return 2;
    }
    if (!px::win::SelectDisplayBackend("sdl")) {
        std::fprintf(stderr, "devmgmt-demo: the sdl backend is not available\n");
        return 1;
    }
    client::test::ProgramFolder folder;
    if (!CSQLiteHelper::Database().Open(CSQLiteHelper::DefaultPath()) || !CSQLiteHelper::InitTables()) {
        std::fprintf(stderr, "devmgmt-demo: no store\n");
        return 1;
    }
    CWinApp app(L"devmgmt-demo");
    CWnd main;
    main.CreateEx(0, nullptr, L"devmgmt-demo", WS_POPUP, 0, 0, 1, 1, 0, 0);
    app.m_pMainWnd = &main;
    {
        CCriticalSection lock;
        UserSession session;
        session.LogIn(L"admin", L"vorlk", kSuperAdministrator);
        CDeviceRegistry registry(lock, session);
        CIDevice* hall = AddCamera(registry, L"Hall", L"HALL-000001-CAM", 2);
        AddCamera(registry, L"Gate", L"GATE-000002-CAM", 0);
        AddCamera(registry, L"Yard", L"YARD-000003-CAM", 0);
        if (channelPage && hall) {
            ChannelPageWindow window(registry, session, hall->GetChannel(0));
            window.DoModal();
        } else {
            CDevConfigPane window(registry, session);
            window.DoModal();
        }
    }
    NET_TUTKCleanUp();
    CSQLiteHelper::Database().Close();
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    return 0;
}
