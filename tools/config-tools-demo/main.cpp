// config-tools-demo: one of Ostrel's configuration tool dialogs on screen (sdl backend), for
// trying it by hand. Not shipped.
//
//   config-tools-demo download DID [USER PASSWORD]
//       the SD-card download of the camera DID through the library; PX_P2P_INIT_STRING names
//       the p2pd the camera registered with (camsim --p2pd ...)
//   config-tools-demo schedules
//       the recording schedules, starting with none
//   config-tools-demo linkage
//       the alarm-linkage rules, starting with none; sounds from the program folder's Sound
//   config-tools-demo export
//       the configuration export and import of the program folder
#include <cstdio>
#include <cstring>
#include <string>

#include "Pallox.h"
#include "afxwin.h"
#include "alarm_linkage_dlg.h"
#include "av_download_dlg.h"
#include "common/helpers.h"
#include "config_export_dlg.h"
#include "core/device_kinds.h"
#include "schedule_config_dlg.h"
#include "win_display.h"

namespace {

constexpr UINT kNotifyBase = WM_APP + 0x2000;
constexpr int kCameraId = 1;

int Usage() {
    std::fprintf(stderr,
                 "usage: config-tools-demo download DID [USER PASSWORD] | schedules | linkage | export\n");
    return 2;
}

// Connects the camera and waits up to a minute for it to come online.
bool Connect(CWnd& main, const char* did, const char* user, const char* password) {
    if (!NET_Startup(kNotifyBase, 0, nullptr, 0)) return false;
    NET_SetMessageHwnd(kNotifyBase, static_cast<uint32_t>(main.m_hWnd));
    if (!NET_TUTKAddDeviceConnect(kCameraId, did, user, password)) return false;
    main.SetTimer(1, 60000, nullptr);
    MSG msg;
    bool online = false;
    while (!online && ::GetMessage(&msg, 0, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == main.m_hWnd) break;
        online = msg.message == kNotifyBase + kCameraId && msg.wParam == NET_DEVICE_ONLINE;
        ::DispatchMessage(&msg);
    }
    main.KillTimer(1);
    return online;
}

int Download(CWnd& main, int argc, char** argv) {
    if (argc != 3 && argc != 5) return Usage();
    const char* user = argc == 5 ? argv[3] : "admin";
    const char* password = argc == 5 ? argv[4] : "admin";
    if (!Connect(main, argv[2], user, password)) {
        std::fprintf(stderr, "config-tools-demo: %s did not come online\n", argv[2]);
        NET_Cleanup();
        return 1;
    }
    wchar_t text[128];
    CTUTKCamera camera;
    camera.SetID(kCameraId);
    camera.SetName(L"Demo");
    if (AnsiToWide(text, 128, argv[2])) camera.SetHost(text);
    if (AnsiToWide(text, 128, user)) camera.SetUser(text);
    if (AnsiToWide(text, 128, password)) camera.SetPassword(text);
    CAVDownloadDlg dlg(&camera);
    dlg.DoModal();
    NET_TUTKRemoveDeviceConnect(kCameraId);
    NET_Cleanup();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    if (!px::win::SelectDisplayBackend("sdl")) {
        std::fprintf(stderr, "config-tools-demo: the sdl backend is not available\n");
        return 1;
    }
    CWinApp app(L"config-tools-demo");
    CWnd main;
    main.CreateEx(0, nullptr, L"config-tools-demo", WS_POPUP, 0, 0, 1, 1, 0, 0);
    app.m_pMainWnd = &main;
    int result = 2;
    if (std::strcmp(argv[1], "download") == 0) {
        result = Download(main, argc, argv);
    } else if (std::strcmp(argv[1], "schedules") == 0) {
        std::vector<ScheduleTable> schedules;
        CCriticalSection lock;
        CScheduleConfig dlg;
        dlg.SetSchedules(&schedules, &lock);
        dlg.DoModal();
        result = 0;
    } else if (std::strcmp(argv[1], "linkage") == 0) {
        LinkageRules rules;
        CCriticalSection lock;
        int nextId = 1;
        CAlarmLinkage dlg;
        dlg.SetRules(&rules, &lock, &nextId);
        dlg.DoModal();
        result = 0;
    } else if (std::strcmp(argv[1], "export") == 0) {
        CConfigExport dlg;
        dlg.DoModal();
        result = 0;
    } else {
        Usage();
    }
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    return result;
}
