// Cameras for tests that run Ostrel in this process against the real library: p2pd and camsim
// as child processes on loopback, the library pointed at that p2pd, sound off; and a message loop
// that runs until the cameras have done what the test waits for.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "afxwin.h"
#include "core/device_kinds.h"
#include "haldor_view.h"
#include "main_frame.h"
#include "ostrel_resource.h"
#include "support/child_process.h"

namespace ostrel_test {

class CamsimCameras {
public:
    // `count` cameras with the UIDs Uid(1) to Uid(count); `more`: further camsim options.
    void Start(int count, const std::vector<std::string>& more = {}) {
        p2pd_ = std::make_unique<camsim::testing::ChildProcess>(
            "p2pd", std::vector<std::string>{"--port", "0", "-q"});
        const auto service = p2pd_->ReadLine(10000);
        ASSERT_TRUE(service && service->find(" init ") != std::string::npos);
        const std::string init = service->substr(service->find(" init ") + 6);
        std::vector<std::string> arguments = {"--p2pd", init,      "--did",
                                              Uid(1),   "--count", std::to_string(count)};
        arguments.insert(arguments.end(), more.begin(), more.end());
        camsim_ = std::make_unique<camsim::testing::ChildProcess>("camsim", arguments);
        const auto ready = camsim_->ReadLine(120000);
        ASSERT_TRUE(ready && ready->find("ready") != std::string::npos);
        setenv("PX_P2P_INIT_STRING", init.c_str(), 1);
        setenv("PX_AUDIO", "null", 1);
    }

    static std::string Uid(int camera) { return "OSTR-00000" + std::to_string(camera) + "-CAM"; }
    camsim::testing::ChildProcess& Camsim() { return *camsim_; }

private:
    std::unique_ptr<camsim::testing::ChildProcess> p2pd_, camsim_;
};

// camsim's camera `camera` ("Camera <n>", login admin/admin) into the frame's registry and store,
// which own it then; deleted and FALSE when refused.
inline bool AddCamsimCamera(CMainFrame& frame, int camera, CTUTKCamera* device = new CTUTKCamera) {
    device->SetID(frame.Registry().NewDeviceId());
    device->SetName(L"Camera " + CString(std::to_wstring(camera).c_str()));
    device->SetHost(CString(CamsimCameras::Uid(camera).c_str()));
    device->SetUser(L"admin");
    device->SetPassword(L"admin");
    if (frame.Registry().AddDevice(device)) return true;
    delete device;
    return false;
}

// Handles the thread's messages until `done`, at most `limitMs` of real time (the cameras are
// other processes: their pictures come when they come).
inline bool RunUntil(CWnd& window, const std::function<bool()>& done, int limitMs = 60000) {
    window.SetTimer(1, 20, nullptr);  // wakes the loop to look again
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    MSG msg;
    while (!done() && std::chrono::steady_clock::now() < deadline && ::GetMessage(&msg, 0, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    window.KillTimer(1);
    return done();
}

// A wall of four and the tab strip's open-all; TRUE once every camera streams into its tile.
inline bool OpenAllLive(CMainFrame& frame) {
    frame.SendMessage(WM_COMMAND, ID_MAIN_LAYOUT_4);
    frame.SendMessage(WM_TAB_OPENALL);
    return RunUntil(frame, [&] {
        for (const auto& [id, device] : frame.Devices())
            if (device->GetStreamState(device->GetViewStreamIndex()) != kStreamStreaming) return false;
        return true;
    });
}

}  // namespace ostrel_test
