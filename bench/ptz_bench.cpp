// PTZ steering as the operator feels it: from a press on the PTZ panel's up button to the line
// camsim prints for the move it took, against a bare NET_KEConfig of the same command from the
// same thread's point of view, in the same run, against `camsim` behind p2pd on loopback. Each
// round also releases (the stop), so the camera and the panel's worker are idle before the next.
// Prints both medians of 200 rounds and their ratio.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Pallox.h"
#include "afxwin.h"
#include "core/device_events.h"
#include "ostrel_resource.h"
#include "ptz_bar.h"
#include "ptz_command.h"
#include "support/child_process.h"
#include "win_display.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

using camsim::testing::ChildProcess;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 200;
constexpr int kDevice = 10;
constexpr const char* kDid = "PTZB-000001-CAM";

class ShownCamera : public CIDevice {
public:
    ShownCamera() {
        info_.id = kDevice;
        info_.type = kDeviceIpCamera;
        info_.user = L"admin";
        info_.password = L"admin";
    }
    BOOL HasViewStream() const override { return TRUE; }
    int GetViewStreamIndex() const override { return kMainStream; }
    StreamState GetStreamState(int) const override { return kStreamStreaming; }
};

class Host : public liveview::IPtzHost {
public:
    explicit Host(CIDevice* camera) : camera_(camera) {}
    CIDevice* SelectedDevice() override { return camera_; }
    void ModifyDevice(CIDevice*) override {}
    void ShowErrorBox(LPCWSTR) override {}

private:
    CIDevice* camera_;
};

// Counts the panel's answered commands, so a round starts with its worker idle.
struct Answered {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    void WaitFor(int wanted) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return count >= wanted; });
    }
};

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double Micros(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

}  // namespace

int main() {
    if (!std::getenv("PX_PROGRAM_DIR")) {
        std::fprintf(stderr, "ptz_bench: run it from the build's bin folder setup (PX_PROGRAM_DIR)\n");
        return 1;
    }
    ChildProcess p2pd("p2pd", {"--port", "0", "-q"});
    const auto service = p2pd.ReadLine(10000);
    if (!service || service->find(" init ") == std::string::npos) {
        std::fprintf(stderr, "ptz_bench: p2pd did not start\n");
        return 1;
    }
    const std::string init = service->substr(service->find(" init ") + 6);
    ChildProcess camsim("camsim",
                        {"--p2pd", init, "--did", kDid, "--size", "160x96", "--fps", "5", "--audio", "none"});
    const auto ready = camsim.ReadLine(120000);
    if (!ready || ready->find("ready") == std::string::npos) {
        std::fprintf(stderr, "ptz_bench: camsim did not start\n");
        return 1;
    }
    setenv("PX_P2P_INIT_STRING", init.c_str(), 1);
    px::win::SelectDisplayBackend("headless");
    NET_Startup(kDeviceNotifyBase, 0, nullptr, 0);
    NET_TUTKAddDeviceConnect(kDevice, kDid, "admin", "admin");
    const std::string check = R"({"pro":"check_user","cmd":100,"user":"admin","pwd":"admin"})";
    char reply[4097];
    for (int i = 0; i < 300 && !NET_KEConfig(kDevice, check.c_str(), reply, 4096); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

    CWnd frame;
    frame.CreateEx(0, nullptr, L"ptz_bench", WS_POPUP | WS_VISIBLE, 0, 0, 300, 700, 0, 0);
    ShownCamera camera;
    Host host(&camera);
    Answered answered;
    auto sender =
        std::make_unique<liveview::PtzSender>(&NET_KEConfig, [&](int, int, liveview::PtzReply, int) {
            std::lock_guard lock(answered.mutex);
            ++answered.count;
            answered.changed.notify_all();
        });
    auto panel = std::make_unique<CPTZBar>(host, std::move(sender));
    panel->Create(IDD_PTZ_BAR, &frame);
    panel->ShowWindow(SW_SHOW);
    CWnd* up = panel->GetDlgItem(IDC_PTZ_UP);

    const std::string move = liveview::BuildPtzCommand(L"admin", L"admin", 160, 31, 1);
    const std::string stop = liveview::BuildPtzCommand(L"admin", L"admin", liveview::kPtzStop, 31, 1);
    std::vector<double> bare, steered;
    int lost = 0;
    // One press and stop each way per round, the order turning every round, so that neither
    // way always follows the other.
    // The bare call from a thread that waits for it, as the panel's worker does, so that the
    // line is timed as it comes for both.
    std::mutex callMutex;
    std::condition_variable callWake;
    bool callWanted = false, callsEnd = false;
    std::thread caller([&] {
        char answer[4097];
        std::unique_lock lock(callMutex);
        for (;;) {
            callWake.wait(lock, [&] { return callWanted || callsEnd; });
            if (callsEnd) return;
            callWanted = false;
            lock.unlock();
            NET_KEConfig(kDevice, move.c_str(), answer, 4096);
            lock.lock();
        }
    });
    const auto bareRound = [&] {
        const Clock::time_point start = Clock::now();
        {
            std::lock_guard lock(callMutex);
            callWanted = true;
        }
        callWake.notify_one();
        if (!camsim.ReadLine(10000)) ++lost;
        bare.push_back(Micros(start));
        // Serialised with the caller's exchange by the device's command lock.
        NET_KEConfig(kDevice, stop.c_str(), reply, 4096);
        if (!camsim.ReadLine(10000)) ++lost;
    };
    int presses = 0;
    const auto panelRound = [&] {
        const Clock::time_point start = Clock::now();
        up->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        if (!camsim.ReadLine(10000)) ++lost;
        steered.push_back(Micros(start));
        up->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        if (!camsim.ReadLine(10000)) ++lost;
        answered.WaitFor(2 * ++presses);
    };
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            bareRound();
            panelRound();
        } else {
            panelRound();
            bareRound();
        }
    }
    {
        std::lock_guard lock(callMutex);
        callsEnd = true;
    }
    callWake.notify_one();
    caller.join();
    panel->DestroyWindow();
    panel.reset();
    frame.DestroyWindow();
    NET_Cleanup();
    const double bareMedian = Median(bare), steeredMedian = Median(steered);
    std::printf(
        "PTZ press to camsim's line, median of %d: panel %.0f us, bare NET_KEConfig %.0f us, ratio %.2f%s\n",
        kRounds, steeredMedian, bareMedian, steeredMedian / bareMedian,
        lost ? " (some lines never came)" : "");
    return lost ? 1 : 0;
}
