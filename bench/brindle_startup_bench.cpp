// Brindle's start-up with 2 000 cameras in the store against 100, run as main() runs it on a
// temporary program folder (the store written by Ostrel's core, the registry and the desktop
// files in temporary folders): the time to the shown frame with the device tree filled, and its
// cost per camera over the start-up with an empty store. The cost per camera of the large store
// must stay within twice the small one's. Build with the release preset.
#include <chrono>
#include <cstdio>
#include <string>

#include "camera_store.h"
#include "main_frame.h"
#include "playback_bench.h"
#include "player_app.h"
#include "px_base_testing/temp_tree.h"
#include "px_mfc_testing/program_harness.h"
#include "suite_common_testing/program_folder.h"
#include "winclock.h"

namespace {

// The program up to its shown frame; the time it took and the tree's rows, then it ends.
class TimedStart : public CPlayerApp {
public:
    BOOL InitInstance() override {
        const auto start = std::chrono::steady_clock::now();
        const BOOL started = CPlayerApp::InitInstance();
        if (started) bench::Pump();  // the frame painted
        microseconds =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) {
            rows = static_cast<int>(frame->QueryPanel().DeviceTree().GetCount());
            frame->SendMessage(WM_CLOSE);
        }
        MSG quit;
        while (::PeekMessage(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
        return FALSE;
    }
    double microseconds = 0;
    int rows = -1;
};

// The best start-up of three with `cameras` in the store; negative when the tree missed some.
double StartUp(int cameras) {
    client::test::ProgramFolder folder;
    if (!bench::WriteCameraStore(cameras)) return -1;
    double best = 0;
    for (int round = 0; round < 4; ++round) {  // the first warms up
        TimedStart app;
        px::mfc::test::RunProgram(app);
        if (app.rows != cameras) return -1;
        if (round == 1 || (round > 1 && app.microseconds < best)) best = app.microseconds;
    }
    return best;
}

}  // namespace

int main() {
    px::test::TempTree user;
    px::test::ScopedEnv config("XDG_CONFIG_HOME", (user / "config").string());
    px::test::ScopedEnv data("XDG_DATA_HOME", (user / "data").string());
    return bench::RunHeadless([] {
        const double empty = StartUp(0), small = StartUp(100), large = StartUp(2000);
        if (empty < 0 || small < 0 || large < 0) {
            std::printf("the tree did not list every camera\n");
            return false;
        }
        bench::Header("Brindle start-up: 100 cameras in the store against 2 000", "100", "2 000");
        std::printf("  %-34s %12.2f us %12.2f us (empty store %.2f us)\n", "to the shown frame", small, large,
                    empty);
        return bench::Report("per camera over an empty store", (small - empty) / 100, (large - empty) / 2000,
                             2);
    });
}
