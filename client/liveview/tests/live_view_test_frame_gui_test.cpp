// The live-view test frame on the sdl backend on a real X server (Xvfb in CI): the tree panel with
// cameras in each state beside the pane's place, saved as screenshots/ostrel_live_view_frame.png
// in the test folder. Each state shows its own icon, and the pane's place the wall's background.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ostrel_liveview_testing/live_view_test_frame.h"
#include "px_ui_testing/pixel_checks.h"
#include "suite_common_testing/program_folder.h"
#include "tree_images.h"
#include "wall_fixture.h"
#include "win_display.h"

namespace {

using liveview::test::FakeDevice;

TEST(LiveViewTestFrameGui, EachCameraStateHasItsIconBesideTheWallsBackground) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
    ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
    client::test::ProgramFolder folder;
    // The skin the build draws, for the tree's icons.
    const char* programDir = std::getenv("PX_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    std::filesystem::copy(std::filesystem::path(programDir) / "skin", folder.Path() / "skin",
                          std::filesystem::copy_options::recursive);
    CWinApp app(L"frame");

    FakeDevice online(10, L"Lobby", nullptr), connecting(20, L"Gate", nullptr), refused(30, L"大门", nullptr),
        playing(40, L"Yard", nullptr);
    connecting.SetConnectState(kConnecting);
    refused.SetConnectState(kLoginFailed);
    playing.view = kMainStream;
    const DeviceMap devices{{10, &online}, {20, &connecting}, {30, &refused}, {40, &playing}};
    liveview::testing::CLiveViewTestFrame frame(devices);
    ASSERT_TRUE(frame.Create(CRect(0, 0, 640, 360), true));
    frame.LoadDevices();
    for (const auto& [id, device] : devices) frame.Tree().SetDeviceState(device, id == 40 ? 0 : 2);

    const std::filesystem::path picture =
        std::filesystem::current_path() / "screenshots" / "ostrel_live_view_frame.png";
    std::filesystem::create_directories(picture.parent_path());
    ::RedrawWindow(frame.m_hWnd, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    px::win::FlushDisplay();
    EXPECT_TRUE(px::win::SaveWindowPng(frame.m_hWnd, picture.string()));

    // The 16-pixel icon left of each label: four states, four pictures.
    std::vector<std::vector<COLORREF>> icons;
    for (const auto& [id, device] : devices) {
        CRect label;
        ASSERT_TRUE(frame.Tree().GetItemRect(frame.Tree().FindDeviceItem(device), &label, TRUE));
        const RECT icon{label.left - 18, label.CenterPoint().y - 8, label.left - 2,
                        label.CenterPoint().y + 8};
        icons.push_back(px::ui_testing::WindowPixels(frame.Tree().m_hWnd, icon).colours);
        ASSERT_EQ(icons.back().size(), 256u) << id;
    }
    for (size_t a = 0; a < icons.size(); ++a)
        for (size_t b = a + 1; b < icons.size(); ++b) EXPECT_NE(icons[a], icons[b]) << a << " " << b;

    CRect pane;
    frame.Pane().Window().GetClientRect(&pane);
    EXPECT_GT(pane.Width(), 300);
    EXPECT_EQ(
        px::ui_testing::WindowPixel(frame.Pane().Window().m_hWnd, pane.CenterPoint().x, pane.CenterPoint().y),
        RGB(64, 64, 96));
    frame.DestroyWindow();
}

}  // namespace
