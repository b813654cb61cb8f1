// Quillet's own start-up, run as its main() runs it, beside the files it ships with: the
// language they choose, the main dialog shown modally with the program's icon, and the end of
// the program with the dialog, which keeps the output folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/language.h"
#include "px_mfc_testing/program_harness.h"
#include "px_ui_testing/dialog_driver.h"
#include "quillet_app.h"
#include "quillet_fixture.h"

namespace {

namespace fs = std::filesystem;
using px::ui_testing::DialogActions;

class QuilletStartUp : public quillet::test::DialogTest {
protected:
    // The shipped files, as the build lays them out beside the program.
    void InstallShippedFiles() {
        const char* source = std::getenv("PX_SOURCE_DIR");
        ASSERT_NE(source, nullptr) << "run through ctest";
        for (const char* data : {"client/common/data", "converter/data"})
            fs::copy(fs::path(source) / data, program_,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
};

TEST_F(QuilletStartUp, TheShippedFilesChooseEnglishAndTheDialogShowsTheProgramsIcon) {
    ASSERT_NO_FATAL_FAILURE(InstallShippedFiles());
    CQuilletApp app;
    px::ui_testing::DialogDriver driver;
    driver.OnDialogShown(IDD_QUILLET_DIALOG, [&](DialogActions& d) {
        EXPECT_EQ(GetLanguageId(), kLangEnglish);
        wchar_t caption[64] = {};
        ::GetWindowText(d.Dialog(), caption, 64);
        EXPECT_STREQ(caption, L"Quillo") << "the title when config.ini names none";
        const HICON programIcon = ::LoadIcon(::GetModuleHandle(nullptr), MAKEINTRESOURCE(IDR_MAINFRAME));
        ASSERT_NE(programIcon, 0u);
        EXPECT_EQ(::SendMessage(d.Dialog(), WM_GETICON, ICON_BIG, 0), static_cast<LRESULT>(programIcon));
        EXPECT_EQ(::SendMessage(d.Dialog(), WM_GETICON, ICON_SMALL, 0), static_cast<LRESULT>(programIcon));
        d.SetText(IDC_OUTPUT_FOLDER, L"E:\\exports");
        ::SendMessage(d.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_EQ(px::mfc::test::RunProgram(app), 0);
    EXPECT_EQ(driver.Shown(), std::vector<UINT>{IDD_QUILLET_DIALOG});
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_NE(folder_.Read("Data/config.ini").find("OutPath=E:\\exports"), std::string::npos);
}

}  // namespace
