// The about box on the sdl backend on a real X server (Xvfb in CI), with its built-in texts and
// translated, saved as screenshots/ostrel_about.png and screenshots/ostrel_about_english.png in
// the test folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "about_dlg.h"
#include "common/language.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"

namespace {

using px::ui_testing::DialogActions;

class AboutDlgGui : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
    }

    // Shows the box, saves it as screenshots/<name>.png and closes it with OK.
    void ShowAndSave(const std::string& name) {
        const std::filesystem::path picture =
            std::filesystem::current_path() / "screenshots" / (name + ".png");
        std::filesystem::create_directories(picture.parent_path());
        std::filesystem::remove(picture);
        CAboutDlg dlg;
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_ABOUTBOX, [&](DialogActions& d) {
            ::RedrawWindow(d.Dialog(), nullptr, 0,
                           RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            px::win::FlushDisplay();
            EXPECT_TRUE(px::win::SaveWindowPng(d.Dialog(), picture.string()));
            d.Click(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_GT(std::filesystem::file_size(picture), 0u);
    }

    client::test::ProgramFolder folder_;
};

TEST_F(AboutDlgGui, TheBoxWithItsBuiltInTextsAndTranslated) {
    ShowAndSave("ostrel_about");
    folder_.Write(
        "Data/config.ini",
        "[Language ID to File]\n1033=language\\Ostrel\\English.lan\n[Selected Language]\nLanguage ID=1033\n");
    folder_.Write("language/Ostrel/English.lan",
                  "[Language Info]\nLanguage ID=1033\n[100]\n0=About wuv\n1=OK\n");
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    ShowAndSave("ostrel_about_english");
}

}  // namespace
