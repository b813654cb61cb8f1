// Ostrel's start-up with 2 000 cameras in the store against 100, run as main() runs it on a
// temporary program folder, logged in through the login dialog: the time to the shown main
// window with the device tree filled (every camera registered with the library's pool), and its
// cost per camera over the start-up with an empty store. The cost per camera of the large store
// must stay within twice the small one's. Build with the release preset.
#include <chrono>
#include <string>

#include "camera_store.h"
#include "haldor_app.h"
#include "main_frame.h"
#include "ostrel_resource.h"
#include "playback_bench.h"
#include "px_mfc_testing/program_harness.h"
#include "px_ui_testing/dialog_driver.h"
#include "suite_common_testing/program_folder.h"

namespace {

// The program up to its shown window; the time it took and the tree's rows, then it ends
// through the exit request.
class TimedStart : public C_HaldorApp {
public:
    BOOL InitInstance() override {
        const auto start = std::chrono::steady_clock::now();
        const BOOL started = C_HaldorApp::InitInstance();
        if (started) bench::Pump();  // the window painted
        microseconds =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) {
            rows = static_cast<int>(frame->m_wndDeviceTree.GetCount()) - 1;  // without the camera root
            frame->SendMessage(WM_EXIT_NO_CONFIRM);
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
    // The program's name, and so its instance mutex, is this folder's own.
    const std::string name = "ostrel-" + folder.Path().parent_path().filename().string();
    folder.Write("Data/config.ini", "[STRING]\nClient=" + name + "\n[Client]\nwindow text=" + name + "\n");
    if (!bench::WriteCameraStore(cameras)) return -1;
    return bench::BestOfThreeAfterWarmUp([cameras] {
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_LOGIN, [](px::ui_testing::DialogActions& d) {
            d.SetText(IDC_LOGIN_USER, L"admin");
            d.SetText(IDC_LOGIN_PASSWORD, L"vorlk");
            d.Click(IDOK);
        });
        TimedStart app;
        px::mfc::test::RunProgram(app);
        return cameras > 0 && app.rows != cameras ? -1 : app.microseconds;
    });
}

}  // namespace

int main() {
    return bench::RunStoreStartUpBench("Ostrel start-up: 100 cameras in the store against 2 000",
                                       "to the shown window", StartUp);
}
