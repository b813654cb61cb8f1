// Cameras on the test's own LAN: p2pd and camsim, whose cameras answer search probes on the
// LAN's search port (3001) of loopback. Call from inside a private network.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "px_ui_testing/pump.h"
#include "support/child_process.h"
#include "winclock.h"
#include "winmsg.h"

namespace devmgmt::test {

class LanCameras {
public:
    LanCameras(const std::string& firstDid, int count) {
        p2pd_ = std::make_unique<camsim::testing::ChildProcess>(
            "p2pd", std::vector<std::string>{"--port", "0", "-q"});
        const auto service = p2pd_->ReadLine(10000);
        if (!service || service->find(" init ") == std::string::npos) return;
        init_ = service->substr(service->find(" init ") + 6);
        camsim_ = std::make_unique<camsim::testing::ChildProcess>(
            "camsim",
            std::vector<std::string>{"--p2pd", init_, "--did", firstDid, "--count", std::to_string(count),
                                     "--size", "160x96", "--fps", "5", "--discovery-port", "3001"});
        const auto ready = camsim_->ReadLine(120000);
        ready_ = ready && ready->find("ready") != std::string::npos;
    }
    bool Ready() const { return ready_; }
    // The P2P service's init string, for the library's connection pool.
    const std::string& InitString() const { return init_; }

private:
    std::unique_ptr<camsim::testing::ChildProcess> p2pd_, camsim_;  // camsim ends first
    std::string init_;
    bool ready_ = false;
};

// Handles the window's messages until `done` holds, at most a minute: what the cameras answer
// arrives as posted messages; a timer on `window` wakes the wait now and then to look.
inline bool PumpUntil(HWND window, const std::function<bool()>& done) {
    constexpr UINT_PTR kWake = 77;
    ::SetTimer(window, kWake, 50, nullptr);
    const DWORD deadline = ::GetTickCount() + 60000;
    while (!done() && ::GetTickCount() < deadline) {
        ::WaitMessage();
        px::ui_testing::PumpUntilIdle();
    }
    ::KillTimer(window, kWake);
    return done();
}

}  // namespace devmgmt::test
