// A sample dialog with every standard control, run modally on the sdl backend on a real X
// server (Xvfb in CI), driven through the dialog driver, and saved as a picture
// (screenshots/sample_dialog.png in the test folder) for people to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "dialog_fixture.h"
#include "image/image.h"
#include "px_ui_testing/dialog_driver.h"

using namespace px::win::test;

namespace {

TEST(DialogGui, SampleDialogRunsModallyOnARealDisplay) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
    ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
    const std::filesystem::path picture =
        std::filesystem::current_path() / "screenshots" / "sample_dialog.png";
    std::filesystem::create_directories(picture.parent_path());
    std::filesystem::remove(picture);

    DialogHandlers().push_back([](HWND hDlg, UINT msg, WPARAM, LPARAM, INT_PTR&) {
        if (msg == WM_INITDIALOG) FillSampleDialog(hDlg);
        return false;
    });
    px::ui_testing::DialogDriver driver;
    driver.OnDialogShown(IDD_SAMPLE, [&](px::ui_testing::DialogActions& d) {
        d.SetText(IDC_OUTPUT, L"D:\\Videos\\Capture");
        d.SelectComboItem(IDC_FORMAT, L"AVI");
        d.Click(IDC_GREEN);
        d.SetCheck(IDC_LOOP, true);
        d.SetText(IDC_PASSWORD, L"secret");
        d.CheckListItem(IDC_CHANNELS, 0, true);
        d.SelectListItem(IDC_CHANNELS, 2);
        // The program's icon, as an About box sets it.
        SendMessage(d.Item(IDC_APP_ICON), STM_SETICON,
                    LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDI_APP)), 0);
        RedrawWindow(d.Dialog(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        px::win::FlushDisplay();
        ASSERT_TRUE(px::win::SaveWindowPng(d.Dialog(), picture.string()));
        EXPECT_TRUE(d.IsChecked(IDC_GREEN));
        EXPECT_FALSE(d.IsChecked(IDC_RED));
        d.Click(IDOK);
    });
    EXPECT_EQ(
        DialogBoxParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDD_SAMPLE), 0, RecordingDialogProc, 0),
        IDOK);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(px::win::ReadWholeFile(picture.string(), bytes));
    auto image = px::win::DecodePng(bytes).image;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 390 + 2 * 3);  // 260 units and the modal frame
    // The application icon (drawn at build time) sits at 7, 7 units inside the client area.
    const int frame = 3, caption = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(image->At(frame + 11 + 16, frame + caption + 11 + 4) & 0xFFFFFF, 0x1E5AA8u);
}

}  // namespace
