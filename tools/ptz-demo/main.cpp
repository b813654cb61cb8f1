// ptz-demo: the PTZ panel on screen (sdl backend) beside a tile standing for the selected one,
// steering one camera through the library (camsim behind p2pd), for trying it by hand (not
// shipped). What becomes of each command is printed on standard output ("device code outcome").
//
//   ptz-demo [--save PNG] [--did DID] [--user NAME] [--password PW]
//
// The library finds p2pd as PX_P2P_INIT_STRING says. --save writes the frame's picture to PNG
// once it is shown, and ends; otherwise "ready X Y" (the panel's place on the screen) is printed
// and the program runs until its window is closed.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Pallox.h"
#include "afxwin.h"
#include "codepage.h"
#include "core/device_events.h"
#include "core/device_kinds.h"
#include "ostrel_resource.h"
#include "ptz_bar.h"
#include "win_display.h"

namespace {

// The camera as the selected tile shows it: streaming.
class ShownCamera : public CTUTKCamera {
public:
    BOOL HasViewStream() const override { return TRUE; }
    int GetViewStreamIndex() const override { return kMainStream; }
    StreamState GetStreamState(int) const override { return kStreamStreaming; }
};

class DemoHost : public liveview::IPtzHost {
public:
    explicit DemoHost(CIDevice* camera) : camera_(camera) {}
    CIDevice* SelectedDevice() override { return camera_; }
    void ModifyDevice(CIDevice* device) override { std::printf("modified %d\n", device->GetID()); }
    void ShowErrorBox(LPCWSTR) override {}

private:
    CIDevice* camera_;
};

class CDemoFrame : public CWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ERASEBKGND) {
            // The selected tile's place: the wall's gap colour.
            CRect client;
            GetClientRect(&client);
            CDC::FromHandle(static_cast<HDC>(wParam))->FillSolidRect(client, RGB(64, 64, 96));
            return 1;
        }
        if (message > kDeviceNotifyBase && message < kDeviceNotifyBase + 0x1000 &&
            wParam == NET_DEVICE_ONLINE) {
            std::printf("online %u\n", message - kDeviceNotifyBase);
            std::fflush(stdout);
        }
        if (message == WM_DESTROY) ::PostQuitMessage(0);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

void PrintOutcome(int device, int code, liveview::PtzReply outcome, int result) {
    static const char* const names[] = {"done", "refused", "not-json", "failed"};
    std::printf("%d %d %s %d\n", device, code, names[static_cast<int>(outcome)], result);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::string save, did = "CAMS-000001-SIMUL", user = "admin", password = "admin";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--save")
            save = argv[i + 1];
        else if (option == "--did")
            did = argv[i + 1];
        else if (option == "--user")
            user = argv[i + 1];
        else if (option == "--password")
            password = argv[i + 1];
    }
    if (!px::win::SelectDisplayBackend("sdl")) {
        std::fprintf(stderr, "ptz-demo: the sdl backend is not available\n");
        return 1;
    }
    CWinApp app(L"ptz-demo");
    CDemoFrame frame;
    if (!frame.CreateEx(0, nullptr, L"ptz-demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640, 640, 0, 0))
        return 1;
    app.m_pMainWnd = &frame;

    NET_Startup(kDeviceNotifyBase, 0, nullptr, 0);
    NET_SetMessageHwnd(kDeviceNotifyBase, frame.m_hWnd);
    ShownCamera camera;
    camera.SetID(10);
    camera.SetName(L"camsim");
    camera.SetHost(px::FromUtf8(did).c_str());
    camera.SetUser(px::FromUtf8(user).c_str());
    camera.SetPassword(px::FromUtf8(password).c_str());
    NET_TUTKAddDeviceConnect(camera.GetID(), did.c_str(), user.c_str(), password.c_str());

    DemoHost host(&camera);
    {
        CPTZBar panel(host, std::make_unique<liveview::PtzSender>(&NET_KEConfig, &PrintOutcome));
        panel.Create(IDD_PTZ_BAR, &frame);
        CRect client;
        frame.GetClientRect(&client);
        panel.MoveWindow(0, 0, 260, client.Height());
        panel.ShowWindow(SW_SHOW);
        frame.ShowWindow(SW_SHOW);
        frame.UpdateWindow();
        if (!save.empty()) {
            MSG msg;
            while (::PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
            const bool saved = px::win::SaveWindowPng(frame.m_hWnd, save);
            frame.DestroyWindow();
            NET_Cleanup();
            return saved ? 0 : 1;
        }
        // Where the panel is on the screen, for a script's clicks.
        CPoint origin(0, 0);
        panel.ClientToScreen(&origin);
        std::printf("ready %d %d\n", static_cast<int>(origin.x), static_cast<int>(origin.y));
        std::fflush(stdout);
        app.Run();
    }
    app.m_pMainWnd = nullptr;
    NET_Cleanup();
    return 0;
}
