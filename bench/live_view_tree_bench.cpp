// Ostrel's device tree in the live-view test frame with 2 000 cameras against 100, on the headless
// backend: per camera, loading the tree, one connection event (WM_DEVICE_NOTIFY from the pool,
// routed to the camera's state and image) and one rename. Each cost per camera must stay within
// twice the small tree's. Build with the release preset.
#include <memory>
#include <string>
#include <vector>

#include "Pallox.h"
#include "afxwin.h"
#include "core/device_events.h"
#include "core/device_kinds.h"
#include "ostrel_liveview_testing/live_view_test_frame.h"
#include "playback_bench.h"

namespace {

struct Figures {
    double load = 0, event = 0, rename = 0;
};

Figures Measure(int count) {
    std::vector<std::unique_ptr<CTUTKCamera>> cameras;
    DeviceMap devices;
    for (int i = 1; i <= count; ++i) {
        cameras.push_back(std::make_unique<CTUTKCamera>());
        cameras.back()->SetID(i * 10);
        cameras.back()->SetName((L"Camera " + std::to_wstring(i)).c_str());
        devices[i * 10] = cameras.back().get();
    }
    Figures f;
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        liveview::testing::CLiveViewTestFrame frame(devices);
        frame.Create(CRect(0, 0, 800, 600), true);
        bench::Pump();
        const double load = bench::BestMicroseconds(1, count, [&] { frame.LoadDevices(); });
        // Each round's events change the state (connecting, then online), as the pool's first
        // reports do.
        const WPARAM states[] = {NET_DEVICE_CONNECTING, NET_DEVICE_ONLINE};
        int next = 0;
        const double event = bench::BestMicroseconds(1, count, [&] {
            for (const auto& camera : cameras)
                frame.SendMessage(kDeviceNotifyBase + static_cast<UINT>(camera->GetID()), states[next % 2],
                                  0);
            ++next;
        });
        const double rename = bench::BestMicroseconds(1, count, [&] {
            for (const auto& camera : cameras) {
                camera->SetName((std::wstring(camera->GetName()) + L"+").c_str());
                frame.ShowDeviceName(camera.get());
            }
        });
        if (round == 0 || load < f.load) f.load = load;
        if (round == 0 || event < f.event) f.event = event;
        if (round == 0 || rename < f.rename) f.rename = rename;
        frame.DestroyWindow();
        bench::Pump();
    }
    return f;
}

}  // namespace

int main() {
    CWinApp app(L"live_view_tree_bench");
    return bench::RunHeadless([] {
        const Figures small = Measure(100);
        const Figures large = Measure(2000);
        bench::Header("device tree per camera: 100 cameras against 2 000", "100", "2 000");
        bool ok = bench::Report("load", small.load, large.load, 2);
        ok &= bench::Report("connection event", small.event, large.event, 2);
        ok &= bench::Report("rename", small.rename, large.rename, 2);
        return ok;
    });
}
