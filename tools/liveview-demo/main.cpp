// liveview-demo: the live view's windows on screen (sdl backend) in a frame shaped like Ostrel's
// main window, for trying them by hand (not shipped). So far the device tree panel on the left,
// holding the device tree with the cameras named on the command line (every other one online);
// the commands the panel's buttons post to the frame are printed on standard output.
//
//   liveview-demo [--save PNG] [CAMERA ...]
//
// --save writes the frame's picture to PNG once it is shown, and ends.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "afxwin.h"
#include "codepage.h"
#include "core/device_kinds.h"
#include "device_tree.h"
#include "device_tree_container.h"
#include "ostrel_resource.h"
#include "win_display.h"

namespace {

class CDemoFrame : public CWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) {
            std::printf("command %u\n", static_cast<unsigned>(LOWORD(wParam)));
            std::fflush(stdout);
        }
        if (message == WM_ERASEBKGND) {
            // Where the wall will be: its gap colour.
            CRect client;
            GetClientRect(&client);
            CDC::FromHandle(static_cast<HDC>(wParam))->FillSolidRect(client, RGB(64, 64, 96));
            return 1;
        }
        if (message == WM_DESTROY) ::PostQuitMessage(0);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string save;
    std::vector<std::wstring> names;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc)
            save = argv[++i];
        else
            names.push_back(px::FromUtf8(argv[i]));
    }
    if (!px::win::SelectDisplayBackend("sdl")) {
        std::fprintf(stderr, "liveview-demo: the sdl backend is not available\n");
        return 1;
    }
    CWinApp app(L"liveview-demo");
    CDemoFrame frame;
    if (!frame.CreateEx(0, nullptr, L"liveview-demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 800, 600,
                        0, 0))
        return 1;
    app.m_pMainWnd = &frame;

    CDragTreeCtrl tree;
    tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                    TVS_SHOWSELALWAYS,
                CRect(0, 0, 10, 10), &frame, 20002);
    // Cameras by the registry's ids; every other one online, the rest still connecting.
    std::vector<std::unique_ptr<CTUTKCamera>> devices;
    DeviceMap map;
    for (size_t i = 0; i < names.size(); ++i) {
        devices.push_back(std::make_unique<CTUTKCamera>());
        CTUTKCamera& camera = *devices.back();
        camera.SetID(static_cast<int>(i + 1) * 10);
        camera.SetName(names[i].c_str());
        camera.SetConnectState(i % 2 == 0 ? kOnline : kConnecting);
        map[camera.GetID()] = &camera;
    }
    tree.LoadDevices(map);
    for (const auto& camera : devices)
        tree.SetDeviceState(camera.get(), camera->GetConnectState() == kOnline ? 7 : 8);

    CDeviceTreeContainer panel;
    panel.SetTree(&tree);
    panel.Create(IDD_DEVICE_TREE_CONTAINER, &frame);
    CRect client;
    frame.GetClientRect(&client);
    panel.MoveWindow(0, 0, 240, client.Height());
    panel.ShowWindow(SW_SHOW);
    frame.ShowWindow(SW_SHOW);
    frame.UpdateWindow();

    int result = 0;
    if (!save.empty()) {
        MSG msg;
        while (::PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
        result = px::win::SaveWindowPng(frame.m_hWnd, save) ? 0 : 1;
        frame.DestroyWindow();
    } else {
        MSG msg;
        while (::GetMessage(&msg, 0, 0, 0) > 0) {
            if (!::IsDialogMessage(panel.m_hWnd, &msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
    }
    app.m_pMainWnd = nullptr;
    return result;
}
