// The LAN search dialog on the sdl backend on a real X server (Xvfb in CI), with the rows of
// two camsim cameras, the first checked, saved as screenshots/ostrel_search_device.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "lan_cameras.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "registry_setup.h"
#include "search_device_dlg.h"
#include "support/private_network.h"
#include "win_display.h"

namespace {

using px::ui_testing::DialogActions;

// Shows the search dialog on a real display, waits until two simulated cameras are listed, checks
// the first and saves a picture of the window. The steps run in a callback that has to be
// registered before DoModal, which returns only once the callback has ended the dialog. Without a
// display or a private network namespace the test is skipped, not failed.
TEST(SearchDeviceDlgGui, TheDialogWithTheCamerasItFound) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
    if (!camsim::testing::EnterPrivateNetwork()) GTEST_SKIP() << "no private network namespace available";
    ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
    ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
    devmgmt::test::RegistrySetup setup;
    devmgmt::test::LanCameras cameras("SHOT-000001-CAM", 2);
    ASSERT_TRUE(cameras.Ready());

    const std::filesystem::path picture =
        std::filesystem::current_path() / "screenshots" / "ostrel_search_device.png";
    std::filesystem::create_directories(picture.parent_path());
    // Removes an earlier run's picture, so the size check at the end can pass only on a newly
    // written one.
    std::filesystem::remove(picture);
    CSearchDeviceDlg dlg(setup.registry.get());
    px::ui_testing::DialogDriver driver;
    driver.OnDialogShown(IDD_SEARCH_DEVICE, [&](DialogActions& d) {
        const HWND list = d.Item(IDC_SEARCH_LIST);
        ASSERT_TRUE(devmgmt::test::PumpUntil(
            d.Dialog(), [&] { return ::SendMessage(list, LVM_GETITEMCOUNT, 0, 0) >= 2; }));
        d.CheckListItem(IDC_SEARCH_LIST, 0, true);
        ::RedrawWindow(d.Dialog(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        // Brings the forced redraw to the display before the window is saved, so the picture shows
        // the row as checked.
        px::win::FlushDisplay();
        EXPECT_TRUE(px::win::SaveWindowPng(d.Dialog(), picture.string()));
        d.End(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_GT(std::filesystem::file_size(picture), 0u);
}

}  // namespace
