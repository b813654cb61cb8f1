// Opening Ostrel's device configuration window and its batch dialog with 3000 device objects
// against 100 (the registry's store and pool are real, the display headless): time per object
// of each opening, and the ratio of the two, which must stay at most 2.
//
//   device_config_bench [--rounds R]   (default 5)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "afx_sync.h"
#include "core/app_message.h"
#include "core/device_kinds.h"
#include "core/device_registry.h"
#include "core/sqlite_helper.h"
#include "dev_batch_config_dlg.h"
#include "dev_config_dlg.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"

namespace {

struct Timing {
    double window = 0;  // seconds per opening
    double batch = 0;
};

// Opens the dialog `rounds` times, each ending as soon as it is up; seconds per opening.
double TimeOpening(UINT templateId, int rounds, const std::function<void()>& open) {
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(templateId, [](px::ui_testing::DialogActions& d) { d.End(IDCANCEL); });
        open();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

Timing Measure(int devices, int rounds) {
    client::test::ProgramFolder folder;
    CSQLiteHelper::Database().Open(CSQLiteHelper::DefaultPath());
    CSQLiteHelper::InitTables();
    CCriticalSection lock;
    UserSession session;
    session.LogIn(L"admin", L"vorlk", kSuperAdministrator);
    Timing timing;
    {
        CDeviceRegistry registry(lock, session);
        for (int i = 0; i < devices; ++i) {
            auto* camera = new CTUTKCamera;
            camera->SetID(registry.NewDeviceId());
            camera->SetName((L"Camera " + std::to_wstring(i)).c_str());
            camera->SetHost((L"BNCH-" + std::to_wstring(i) + L"-CAM").c_str());
            if (!registry.AddDevice(camera)) delete camera;
        }
        timing.window = TimeOpening(IDD_DEVICE_CONFIG, rounds, [&] {
            CDevConfigPane window(registry, session);
            window.DoModal();
        });
        timing.batch = TimeOpening(IDD_BATCH_CONFIG, rounds, [&] {
            CDevBatchConfig batch(registry, session);
            batch.DoModal();
        });
    }
    NET_TUTKCleanUp();
    CSQLiteHelper::Database().Close();
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (!px::win::SelectDisplayBackend("headless")) return 1;
    const Timing small = Measure(100, rounds);
    const Timing large = Measure(3000, rounds);
    const auto row = [](const char* what, double smallSeconds, double largeSeconds) {
        const double perSmall = smallSeconds / 100 * 1e6, perLarge = largeSeconds / 3000 * 1e6;
        std::printf("%-22s %10.1f us/object at 100 %10.1f us/object at 3000   ratio %.2f %s\n", what,
                    perSmall, perLarge, perLarge / perSmall, perLarge / perSmall <= 2 ? "ok" : "OVER 2");
    };
    row("configuration window", small.window, large.window);
    row("batch dialog", small.batch, large.batch);
    return 0;
}
