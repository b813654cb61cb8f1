// One camsim camera behind a p2pd of its own on loopback, online in the library's pool: what the
// configuration tests through the real library start and stop.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Pallox.h"
#include "afxwin.h"
#include "px_base_testing/temp_tree.h"
#include "support/child_process.h"

namespace config_test {

using camsim::testing::ChildProcess;

class CamsimCamera {
public:
    static constexpr uint32_t kNotifyBase = WM_APP + 0x2000;

    CamsimCamera(int id, std::string did) : id_(id), did_(std::move(did)) {}
    ~CamsimCamera() { Stop(); }
    CamsimCamera(const CamsimCamera&) = delete;
    CamsimCamera& operator=(const CamsimCamera&) = delete;

    // p2pd; camsim as the camera (320x180 at 5 fps, no audio) with `options`; a main window for
    // `app`; the library started with the camera registered and online, else the test fails.
    void Start(CWinApp& app, const std::vector<std::string>& options) {
        ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
        p2pd_ = std::make_unique<ChildProcess>("p2pd", std::vector<std::string>{"--port", "0", "-q"});
        const auto service = p2pd_->ReadLine(10000);
        ASSERT_TRUE(service && service->find(" init ") != std::string::npos);
        const std::string init = service->substr(service->find(" init ") + 6);
        std::vector<std::string> arguments{"--p2pd",  init,    "--did", did_,      "--size",
                                           "320x180", "--fps", "5",     "--audio", "none"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        camsim_ = std::make_unique<ChildProcess>("camsim", arguments);
        const auto ready = camsim_->ReadLine(120000);
        ASSERT_TRUE(ready && ready->find("ready") != std::string::npos);
        initString_.emplace("PX_P2P_INIT_STRING", init);

        ASSERT_TRUE(main_.CreateEx(0, nullptr, L"main", WS_POPUP, 0, 0, 10, 10, 0, 0));
        app_ = &app;
        app.m_pMainWnd = &main_;
        ASSERT_TRUE(NET_Startup(kNotifyBase, 0, nullptr, 0));
        started_ = true;
        NET_SetMessageHwnd(kNotifyBase, static_cast<uint32_t>(main_.m_hWnd));
        ASSERT_TRUE(NET_TUTKAddDeviceConnect(id_, did_.c_str(), "admin", "admin"));
        // The pool posts the camera's state; a timer bounds the wait.
        main_.SetTimer(1, 60000, nullptr);
        MSG msg;
        bool online = false;
        while (!online && ::GetMessage(&msg, 0, 0, 0) > 0) {
            if (msg.message == WM_TIMER && msg.hwnd == main_.m_hWnd) break;
            online = msg.message == kNotifyBase + id_ && msg.wParam == NET_DEVICE_ONLINE;
            ::DispatchMessage(&msg);
        }
        main_.KillTimer(1);
        ASSERT_TRUE(online) << "the camera did not come online";
    }

    // The library stopped, the main window gone, camsim and p2pd ended; nothing when not started.
    void Stop() {
        if (started_) {
            NET_TUTKRemoveDeviceConnect(id_);
            NET_Cleanup();
            started_ = false;
        }
        if (app_) app_->m_pMainWnd = nullptr;
        app_ = nullptr;
        if (main_.m_hWnd) main_.DestroyWindow();
        camsim_.reset();
        p2pd_.reset();
        initString_.reset();
    }

    // camsim's output (its reports).
    ChildProcess& Process() { return *camsim_; }

private:
    const int id_;
    const std::string did_;
    px::test::ScopedEnv audio_{"PX_AUDIO", "null"};
    std::optional<px::test::ScopedEnv> initString_;
    std::unique_ptr<ChildProcess> p2pd_;
    std::unique_ptr<ChildProcess> camsim_;
    CWinApp* app_ = nullptr;
    CWnd main_;
    bool started_ = false;
};

}  // namespace config_test
