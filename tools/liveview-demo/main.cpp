// liveview-demo: the live view's windows on screen (sdl backend) in the live-view test frame, a
// stand-in for Ostrel's main window, for trying them by hand (not shipped): the device tree panel
// on the left holding the cameras named on the command line, the video wall on the right. What
// the frame is asked (dialogs, programs, the panel's commands) is printed on standard output, one
// line each.
//
//   liveview-demo [--save PNG] [--popup NAME] [--tour 2|3] [--monitors] [NAME[=UID] ...]
//
// A camera given with a UID is registered with the device library's connection pool (reached
// through PX_P2P_INIT_STRING, e.g. p2pd's and camsim's, user and password "admin"), so it comes
// online in the tree as the pool reports it; cameras without one show every other one online.
// --save writes the frame's picture to PNG once it is shown, and ends. --popup shows the named
// camera in a pop-up player, as an alarm would; --tour puts every camera in groups 0 and 1 of the
// first monitor (5 s each) and runs the tour between groups (2) or within them (3).
// --monitors first shows the monitor dialog and sets the wall up on the monitors chosen there
// (the second monitor's pane in its holder over that monitor; PX_SDL_MONITORS cuts one screen
// into several).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Pallox.h"
#include "afxwin.h"
#include "codepage.h"
#include "core/device_events.h"
#include "core/device_kinds.h"
#include "demo_loop.h"
#include "monitor_config.h"
#include "ostrel_liveview_testing/live_view_test_frame.h"
#include "video_pane_manager.h"
#include "win_display.h"

namespace {

struct Camera {
    std::wstring name;
    std::string uid;
};

}  // namespace

int main(int argc, char** argv) {
    std::string save;
    std::wstring popup;
    int tour = 0;
    bool chooseMonitors = false;
    std::vector<Camera> cameras;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
            save = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--popup") == 0 && i + 1 < argc) {
            popup = px::FromUtf8(argv[++i]);
            continue;
        }
        if (std::strcmp(argv[i], "--tour") == 0 && i + 1 < argc) {
            tour = std::atoi(argv[++i]);
            continue;
        }
        if (std::strcmp(argv[i], "--monitors") == 0) {
            chooseMonitors = true;
            continue;
        }
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        cameras.push_back({px::FromUtf8(argument.substr(0, equals)),
                           equals == std::string::npos ? std::string() : argument.substr(equals + 1)});
    }
    if (!px::win::SelectDisplayBackend("sdl")) {
        std::fprintf(stderr, "liveview-demo: the sdl backend is not available\n");
        return 1;
    }
    CWinApp app(L"liveview-demo");

    // Cameras by the registry's ids.
    std::vector<std::unique_ptr<CTUTKCamera>> devices;
    DeviceMap map;
    for (size_t i = 0; i < cameras.size(); ++i) {
        devices.push_back(std::make_unique<CTUTKCamera>());
        CTUTKCamera& camera = *devices.back();
        camera.SetID(static_cast<int>(i + 1) * 10);
        camera.SetName(cameras[i].name.c_str());
        camera.SetHost(px::FromUtf8(cameras[i].uid).c_str());
        camera.SetUser(L"admin");
        camera.SetPassword(L"admin");
        map[camera.GetID()] = &camera;
    }
    liveview::testing::CLiveViewTestFrame frame(map);
    frame.onRequest = [](const std::string& request) {
        std::printf("%s\n", request.c_str());
        std::fflush(stdout);
    };
    if (!frame.Create(CRect(0, 0, 1024, 640), false, liveview::testing::VideoWallPane())) return 1;
    frame.LoadDevices();

    bool libraryStarted = false;
    for (size_t i = 0; i < cameras.size(); ++i) {
        CTUTKCamera& camera = *devices[i];
        if (cameras[i].uid.empty()) {
            camera.SetConnectState(i % 2 == 0 ? kOnline : kConnecting);
            frame.Tree().SetDeviceState(&camera, i % 2 == 0 ? 7 : 8);
            continue;
        }
        if (!libraryStarted) {
            libraryStarted = NET_Startup(kDeviceNotifyBase, 0, &OnClientMessage, 0) != 0;
            if (!libraryStarted) {
                std::fprintf(stderr, "liveview-demo: the device library did not start\n");
                return 1;
            }
            SetDeviceMessageWindow(frame.m_hWnd);
            NET_SetMessageHwnd(kDeviceNotifyBase, static_cast<uint32_t>(frame.m_hWnd));
        }
        NET_TUTKAddDeviceConnect(camera.GetID(), cameras[i].uid.c_str(), "admin", "admin");
    }
    frame.ShowWindow(SW_SHOW);
    frame.UpdateWindow();
    for (const auto& [id, device] : map)
        if (device->GetName() == popup) frame.PostMessage(liveview::WM_ALARM_POPUP_VIDEO, id, 0);
    if (tour == liveview::kPlayTourGroups || tour == liveview::kPlayTourInGroup) {
        // Groups 0 and 1 hold every camera, the second in reverse order.
        for (GroupInfo& group : {std::ref(frame.groups[0]), std::ref(frame.groups[1])}) {
            for (const auto& [id, device] : map) group.members.push_back(id);
            group.PatrolDelay = 5;
            group.Is_Patrol = 1;
            group.Field6 = 1;
        }
        std::reverse(frame.groups[1].members.begin(), frame.groups[1].members.end());
        frame.playMode = tour;
        frame.Pane().Panes()->StartTour(tour);
    }
    if (chooseMonitors) {
        liveview::MonitorRecord records[2]{};
        CMonitorConfig dialog(records, true, &frame);
        if (dialog.DoModal() == IDOK && !frame.SetMonitors(dialog.MonitorCount(), records))
            std::fprintf(stderr, "liveview-demo: the monitors could not be set up\n");
    }

    int result = 0;
    if (save.empty()) {
        // The program's own loop: every window's keys are translated by its chain of windows, so
        // Escape and Tab work in the tree panel and in the pop-up players alike. Closing the frame
        // ends the loop.
        app.m_pMainWnd = &frame;
        app.Run();
    } else {
        result = demo::RunOrSave(frame.m_hWnd, save);
    }
    if (libraryStarted) NET_Cleanup();
    return result;
}
