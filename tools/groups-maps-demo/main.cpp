// groups-maps-demo: the group tree, the map tree and the e-map view on screen (sdl backend) in a
// frame shaped like a corner of Ostrel's main window, for trying them by hand (not shipped). The
// cameras named on the command line are the devices; "Group configuration" opens the dialog that
// puts them into groups; the map tree's menu adds maps from pictures. What the frame is asked to
// do (open a group, tour, operation-log records) is printed on standard output.
//
//   groups-maps-demo [--save PNG] [--map WINDOWS-PATH ...] [--group N] [CAMERA ...]
//
// --map adds a map from that picture at the start; --group puts every camera into group N of
// monitor 1; --save writes the frame's picture to PNG once it is shown, and ends.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "afxwin.h"
#include "codepage.h"
#include "core/device_kinds.h"
#include "demo_loop.h"
#include "emap_list.h"
#include "emap_tree.h"
#include "emap_view.h"
#include "gdiplus.h"
#include "group_config_dlg.h"
#include "group_tree.h"
#include "live_view_host.h"
#include "win_display.h"

namespace {

constexpr UINT kConfigureButton = 3001;

class CDemoFrame : public CWnd, public liveview::IGroupHost, public liveview::IEMapHost {
public:
    CDemoFrame() : references_(devices_) {}

    CRegistryReferences& References() override { return references_; }
    const DeviceMap& Devices() const override { return devices_; }
    int PlayMode() const override { return liveview::kPlayFree; }
    int MonitorCount() const override { return 1; }
    void OpenGroup(int record) override { Print("open group %d\n", record); }
    void TourToGroup(int record) override { Print("tour to group %d\n", record); }
    void LogOperation(const CString& /*type*/, const CString& detail) override {
        Print("log %s\n", px::ToUtf8(detail.GetString()).c_str());
    }

    DeviceMap devices_;
    CRegistryReferences references_;
    liveview::CGroupTree groupTree_{this};
    liveview::CMapTree mapTree_;
    liveview::CEMapView* view_ = nullptr;
    liveview::CEMapList maps_{this};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= liveview::WM_MAPTREE_ADD && message <= liveview::WM_MAPTREE_OPEN)
            return maps_.OnMapTreeMessage(message, wParam, lParam);
        if (message == WM_COMMAND && LOWORD(wParam) == kConfigureButton) {
            liveview::CGroupConfig dialog(this);
            dialog.Attach(&devices_, &references_, MonitorCount());
            dialog.DoModal();
            if (dialog.Modified()) groupTree_.Rebuild();
            return 0;
        }
        if (message == WM_DESTROY) {
            maps_.FreeEMaps();
            ::PostQuitMessage(0);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    template <typename... Args>
    static void Print(const char* format, Args... args) {
        std::printf(format, args...);
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string save;
    std::vector<std::wstring> names;
    std::vector<std::wstring> pictures;
    int group = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc)
            save = argv[++i];
        else if (std::strcmp(argv[i], "--map") == 0 && i + 1 < argc)
            pictures.push_back(px::FromUtf8(argv[++i]));
        else if (std::strcmp(argv[i], "--group") == 0 && i + 1 < argc)
            group = std::atoi(argv[++i]);
        else
            names.push_back(px::FromUtf8(argv[i]));
    }
    if (!px::win::SelectDisplayBackend("sdl")) {
        std::fprintf(stderr, "groups-maps-demo: the sdl backend is not available\n");
        return 1;
    }
    CWinApp app(L"groups-maps-demo");
    ULONG_PTR gdiplus = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
    CDemoFrame frame;
    if (!frame.CreateEx(0, nullptr, L"groups-maps-demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1000,
                        700, 0, 0))
        return 1;
    app.m_pMainWnd = &frame;

    std::vector<std::unique_ptr<CTUTKCamera>> cameras;
    for (size_t i = 0; i < names.size(); ++i) {
        cameras.push_back(std::make_unique<CTUTKCamera>());
        cameras.back()->SetID(static_cast<int>(i + 1) * 10);
        cameras.back()->SetName(names[i].c_str());
        cameras.back()->SetConnectState(kOnline);
        frame.devices_[cameras.back()->GetID()] = cameras.back().get();
        if (group >= 0 && group < kGroupsPerMonitor)
            frame.references_.m_groups[group].members.push_back(cameras.back()->GetID());
    }

    CRect client;
    frame.GetClientRect(&client);
    const DWORD treeStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                            TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    frame.groupTree_.Create(treeStyle, CRect(0, 0, 260, 330), &frame, 20003);
    CButton configure;
    configure.Create(L"Group configuration", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                     CRect(0, 332, 260, 358), &frame, kConfigureButton);
    frame.mapTree_.Create(treeStyle | TVS_EDITLABELS, CRect(0, 360, 260, client.Height()), &frame, 20004);
    frame.mapTree_.SetRequestTarget(frame.m_hWnd);
    frame.view_ = new liveview::CEMapView;
    frame.view_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER,
                        CRect(262, 0, client.Width(), client.Height()), &frame, 20005);
    frame.maps_.Attach(&frame.mapTree_, frame.view_);
    frame.groupTree_.Rebuild();
    if (group >= 0) frame.groupTree_.Expand(frame.groupTree_.GetGroupItem(0, group), TVE_EXPAND);
    for (const std::wstring& picture : pictures) frame.maps_.OnMapTreeAdd(nullptr, picture.c_str());
    frame.ShowWindow(SW_SHOW);
    frame.UpdateWindow();

    const int result = demo::RunOrSave(frame.m_hWnd, save);
    app.m_pMainWnd = nullptr;
    Gdiplus::GdiplusShutdown(gdiplus);
    return result;
}
