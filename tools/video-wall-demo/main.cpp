// video-wall-demo: the video wall of one monitor on screen (sdl backend) against cameras through
// the library, for trying the pane by hand and for the wall benchmark (not shipped). The cameras
// (DIDs counting up from --did, as camsim numbers them) fill the wall's free tiles as they come
// online; the tiles, strips and tile menu then work as in Ostrel. What the wall asks of the main
// window is printed on standard output.
//
//   video-wall-demo --p2pd INIT [--did FIRST] [--count N] [--layout N] [--size WxH]
//                   [--seconds S] [--save PNG]
//
// --seconds ends the program that long after the first camera came online; --save writes the
// window's picture to PNG when every camera shows pictures, and ends.
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Pallox.h"
#include "afxwin.h"
#include "codepage.h"
#include "common/language.h"
#include "common/menu_translation.h"
#include "common/window_menu_text.h"
#include "core/device_events.h"
#include "core/device_kinds.h"
#include "live_view_host.h"
#include "video_pane_manager.h"
#include "win_display.h"

namespace {

using liveview::ILiveViewHost;

void Say(const char* format, const std::wstring& text) {
    std::printf(format, px::ToUtf8(text).c_str());
    std::fflush(stdout);
}

// The main window's part: its device map and settings; dialogs and launchers only say what
// they would do.
class DemoHost : public ILiveViewHost {
public:
    const DeviceMap& Devices() const override { return devices; }
    CIDevice* FindDevice(int id) const override {
        const auto found = devices.find(id);
        return found == devices.end() ? nullptr : found->second;
    }
    int PlayMode() const override { return liveview::kPlayFree; }
    bool TourPaused() const override { return false; }
    const SoftConfig& Soft() const override { return soft; }
    const LocalSettings& Local() const override { return local; }
    wchar_t RecordDrive() const override { return L'D'; }
    bool NoRecordDisk() const override { return false; }
    bool HasRight(UserRights, bool) const override { return true; }
    void ShowMessage(UINT stringId) override { std::printf("message %u\n", stringId); }
    int CurrentMonitor() const override { return 0; }
    void StopAllLiveView() override {
        if (manager)
            for (const auto& [id, device] : devices) manager->StopView(device, false);
    }
    void LaunchPlayback(const std::wstring& argument) override { Say("playback %s\n", argument); }
    void BindPtz(CIDevice* device) override { Say("ptz %s\n", device->GetName()); }
    void SetFullScreen(int, bool on) override { std::printf("full screen %d\n", on ? 1 : 0); }
    void OpenRemoteConfig(CIDevice* device) override { Say("remote configuration %s\n", device->GetName()); }
    void OpenSdDownload(CIDevice* device) override { Say("download %s\n", device->GetName()); }
    void OpenFolder(const std::wstring& folder) override { Say("open %s\n", folder); }
    // Free mode only: no tours.
    std::span<GroupInfo, kGroupsPerMonitor> Groups(int monitor) override {
        return liveview::MonitorGroups(groups, monitor);
    }
    void SetGroupImage(int, int) override {}
    void GroupMembersChanged(int) override {}
    void SetTourPaused(bool) override {}
    void StepGroupTour(int) override {}

    DeviceMap devices;
    std::array<GroupInfo, kGroupRecords> groups{};
    SoftConfig soft;
    LocalSettings local;
    CVideoPaneManager* manager = nullptr;
};

// Routes the library's messages as the main window does; cameras that come online take the
// next free tile.
class DemoFrame : public CWnd {
public:
    DemoHost* host = nullptr;
    CVideoPane* pane = nullptr;
    int cameras = 0;
    int online = 0;
    DWORD endAfterMs = 0;
    std::string save;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        DeviceNotify notify;
        if (host && pane && DecodeDeviceNotify(message, wParam, lParam, notify)) {
            if (CIDevice* device = host->FindDevice(notify.deviceId)) Notify(*device, wParam);
            return 0;
        }
        if (message == WM_TIMER && wParam == kEndTimer) {
            if (!save.empty() && !px::win::SaveWindowPng(m_hWnd, save)) std::fprintf(stderr, "cannot save\n");
            DestroyWindow();
            return 0;
        }
        if (message == WM_SIZE && pane) pane->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
        if (message == WM_DESTROY) ::PostQuitMessage(0);
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    static constexpr UINT_PTR kEndTimer = 1;

    void Notify(CIDevice& device, WPARAM event) {
        if (event == NET_DEVICE_ONLINE) {
            device.SetConnectState(kOnline);
            Say("online %s\n", device.GetName());
            if (pane->Wall().FindTile(&device) < 0)
                pane->Wall().StartViewAt(&device, pane->Wall().FreePosition());
            if (++online == 1 && endAfterMs) SetTimer(kEndTimer, endAfterMs, nullptr);
            if (online == cameras && !save.empty() && !endAfterMs) SetTimer(kEndTimer, 3000, nullptr);
        } else if (event == NET_DEVICE_CONNECTING || event == NET_DEVICE_LOGIN_REFUSED) {
            device.SetConnectState(event == NET_DEVICE_CONNECTING ? kConnecting : kLoginFailed);
        } else {
            pane->UpdateTitle(&device);
        }
    }
};

struct Options {
    std::string p2pd;
    std::string did = "CAMS-000001-SIMUL";
    int count = 1;
    int layout = 9;
    int width = 1280;
    int height = 720;
    int seconds = 0;
    std::string save;
};

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--p2pd")
            options.p2pd = value;
        else if (option == "--did")
            options.did = value;
        else if (option == "--count")
            options.count = std::atoi(value.c_str());
        else if (option == "--layout")
            options.layout = std::atoi(value.c_str());
        else if (option == "--size")
            std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height);
        else if (option == "--seconds")
            options.seconds = std::atoi(value.c_str());
        else if (option == "--save")
            options.save = value;
        else
            return false;
    }
    return argc % 2 == 1 && !options.p2pd.empty() && options.count > 0 && options.count <= kTileCount &&
           options.did.size() > 12;
}

// The DID of camera `index`: the first one's middle number counted up.
std::string NthDid(const std::string& first, int index) {
    const size_t dash = first.find('-');
    const int number = std::atoi(first.c_str() + dash + 1) + index;
    char middle[8];
    std::snprintf(middle, sizeof middle, "%06d", number);
    return first.substr(0, dash + 1) + middle + first.substr(dash + 7);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: video-wall-demo --p2pd INIT [--did FIRST] [--count N] [--layout N] [--size WxH] "
                     "[--seconds S] [--save PNG]\n");
        return 2;
    }
    if (!px::win::SelectDisplayBackend("sdl")) {
        std::fprintf(stderr, "video-wall-demo: the sdl backend is not available\n");
        return 1;
    }
    ::setenv("PX_P2P_INIT_STRING", options.p2pd.c_str(), 1);
    CWinApp app(L"video-wall-demo");
    // The language Data\config.ini selects, for texts and menus, as Ostrel starts.
    WindowMenuTextAccess menuTexts;
    SetMenuTextAccess(&menuTexts);
    InitLanguage();
    DemoHost host;
    DemoFrame frame;
    if (!frame.CreateEx(0, nullptr, L"video-wall-demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                        options.width, options.height, 0, 0))
        return 1;
    app.m_pMainWnd = &frame;
    SetDeviceMessageWindow(frame.m_hWnd);
    if (!NET_Startup(kDeviceNotifyBase, 0, &OnClientMessage, 0)) return 1;
    NET_SetMessageHwnd(kDeviceNotifyBase, static_cast<uint32_t>(frame.m_hWnd));

    CVideoPaneManager manager(host);
    host.manager = &manager;
    const CVideoPaneManager::MonitorRecord monitor{};
    if (!manager.SetMonitors(1, &monitor, &frame)) return 1;
    CVideoPane* pane = manager.Pane(0);
    pane->SetLayout(options.layout);
    CRect client;
    frame.GetClientRect(&client);
    pane->MoveWindow(&client);
    pane->ShowWindow(SW_SHOW);

    std::vector<std::unique_ptr<CTUTKCamera>> cameras;
    for (int i = 0; i < options.count; ++i) {
        const std::string did = NthDid(options.did, i);
        auto camera = std::make_unique<CTUTKCamera>();
        camera->SetID(i + 1);
        camera->SetName(px::FromUtf8(did.substr(0, 4) + " " + std::to_string(i + 1)).c_str());
        camera->SetHost(px::FromUtf8(did).c_str());
        camera->SetUser(L"admin");
        camera->SetPassword(L"admin");
        camera->SetConnectState(kConnecting);
        NET_TUTKAddDeviceConnect(camera->GetID(), did.c_str(), "admin", "admin");
        host.devices[camera->GetID()] = camera.get();
        cameras.push_back(std::move(camera));
    }
    frame.host = &host;
    frame.pane = pane;
    frame.cameras = options.count;
    frame.endAfterMs = static_cast<DWORD>(options.seconds) * 1000;
    frame.save = options.save;
    frame.ShowWindow(SW_SHOW);
    frame.UpdateWindow();

    MSG msg;
    while (::GetMessage(&msg, 0, 0, 0) > 0) {
        if (!::IsDialogMessage(pane->m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    manager.DestroyAll();
    NET_Cleanup();
    cameras.clear();
    app.m_pMainWnd = nullptr;
    SetMenuTextAccess(nullptr);
    return 0;
}
