// Brindle's start-up with 2 000 cameras in the store against 100, run as main() runs it on a
// temporary program folder (the store written by Ostrel's core, the registry and the desktop
// files in temporary folders): the time to the shown frame with the device tree filled, and its
// cost per camera over the start-up with an empty store. The cost per camera of the large store
// must stay within twice the small one's. Build with the release preset.
#include <chrono>

#include "camera_store.h"
#include "main_frame.h"
#include "playback_bench.h"
#include "player_app.h"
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
    return bench::BestOfThreeAfterWarmUp([cameras] {
        TimedStart app;
        px::mfc::test::RunProgram(app);
        return app.rows == cameras ? app.microseconds : -1;
    });
}

}  // namespace

int main() {
    return bench::RunStoreStartUpBench("Brindle start-up: 100 cameras in the store against 2 000",
                                       "to the shown frame", StartUp);
}
