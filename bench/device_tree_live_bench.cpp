// Ostrel's device tree with 2 000 cameras against 100, on the headless backend: loading the
// device map, then one connection event and one rename per camera (time per camera). Each
// must stay within twice the small tree's. Build with the release preset.
#include <memory>
#include <string>
#include <vector>

#include "afxwin.h"
#include "core/device_kinds.h"
#include "device_tree.h"
#include "playback_bench.h"

namespace {

struct Figures {
    double load = 0, event = 0, rename = 0;
};

Figures Measure(int count) {
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 260, 600), nullptr,
                  0);
    CDragTreeCtrl tree;
    tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                CRect(0, 0, 260, 600), &host, 20002);
    std::vector<std::unique_ptr<CTUTKCamera>> cameras;
    DeviceMap devices;
    for (int i = 0; i < count; ++i) {
        cameras.push_back(std::make_unique<CTUTKCamera>());
        cameras.back()->SetID(i + 1);
        cameras.back()->SetName((L"Camera " + std::to_wstring(i)).c_str());
        devices[i + 1] = cameras.back().get();
    }
    Figures f;
    f.load = bench::BestMicroseconds(3, count, [&] {
        tree.LoadDevices(devices);
        bench::Pump();
    });
    int round = 0;
    f.event = bench::BestMicroseconds(5, count, [&] {
        const int code = ++round % 2 ? 7 : 8;  // online, then connecting again
        for (const auto& camera : cameras) tree.SetDeviceState(camera.get(), code);
        bench::Pump();
    });
    f.rename = bench::BestMicroseconds(5, count, [&] {
        ++round;
        for (const auto& camera : cameras) {
            camera->SetName((L"Renamed " + std::to_wstring(round)).c_str());
            tree.UpdateDeviceName(camera.get());
        }
        bench::Pump();
    });
    tree.DestroyWindow();
    host.DestroyWindow();
    return f;
}

}  // namespace

int main() {
    return bench::RunHeadless([] {
        CWinApp app(L"device_tree_live_bench");
        const Figures small = Measure(100);
        const Figures large = Measure(2000);
        bench::Header("Ostrel's device tree, time per camera", "100 cameras", "2000 cameras");
        bool ok = bench::Report("load the device map", small.load, large.load, 2);
        ok = bench::Report("connection event", small.event, large.event, 2) && ok;
        ok = bench::Report("rename", small.rename, large.rename, 2) && ok;
        return ok;
    });
}
