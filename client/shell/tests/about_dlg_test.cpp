// The about box, shown modally as Help > About shows it: the program's version from its version
// block, the texts of the language file's section "100", the big icon from "Soft.ico" beside the
// program or else the program's icon, and OK ending it.
#include "about_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/language.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"
#include "winuser_resources.h"

namespace {

using px::ui_testing::DialogActions;

const std::wstring kBuildVersion = L"V" PX_BUILD_VERSION;

class AboutDlgTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(px::win::SelectDisplayBackend("headless")); }

    // Shows the box modally; `look` sees it once it is up, then clicks OK.
    INT_PTR Show(const std::function<void(DialogActions&)>& look) {
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_ABOUTBOX, [&](DialogActions& d) {
            look(d);
            d.Click(IDOK);
        });
        return dlg_.DoModal();
    }
    static std::wstring Caption(const DialogActions& d) {
        wchar_t text[64] = {};
        ::GetWindowText(d.Dialog(), text, 64);
        return text;
    }
    static HICON BigIcon(const DialogActions& d) {
        return static_cast<HICON>(::SendMessage(d.Dialog(), WM_GETICON, ICON_BIG, 0));
    }
    static HICON ProgramIcon() {
        return ::LoadIcon(::GetModuleHandle(nullptr), MAKEINTRESOURCE(IDR_MAINFRAME));
    }

    client::test::ProgramFolder folder_;
    CAboutDlg dlg_;
};

TEST_F(AboutDlgTest, ItShowsTheProgramsVersionAndOkEndsIt) {
    EXPECT_EQ(Show([](DialogActions& d) {
                  EXPECT_EQ(Caption(d), L"关于   wuv");
                  EXPECT_EQ(d.Text(IDC_ABOUT_VERSION), kBuildVersion);
                  EXPECT_EQ(d.Text(IDOK), L"确定");
              }),
              IDOK);
    EXPECT_EQ(std::wstring(dlg_.m_strVersion.GetString()), kBuildVersion);
}

TEST_F(AboutDlgTest, ALanguageFileTranslatesItFromSection100ExceptTheVersion) {
    folder_.Write(
        "Data/config.ini",
        "[Language ID to File]\n1033=language\\Ostrel\\English.lan\n[Selected Language]\nLanguage ID=1033\n");
    folder_.Write("language/Ostrel/English.lan",
                  "[Language Info]\nLanguage ID=1033\n[100]\n0=About wuv\n1=OK\n1144=Version\n");
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    Show([](DialogActions& d) {
        EXPECT_EQ(Caption(d), L"About wuv");
        EXPECT_EQ(d.Text(IDOK), L"OK");
        EXPECT_EQ(d.Text(IDC_ABOUT_VERSION), kBuildVersion);
    });
}

TEST_F(AboutDlgTest, SoftIcoBesideTheProgramIsItsBigIconElseTheProgramsIcon) {
    // An icon file: the bytes of the program's icon resource are a whole .ico file.
    const HRSRC resource = ::FindResource(0, MAKEINTRESOURCE(IDR_MAINFRAME), RT_GROUP_ICON);
    ASSERT_NE(resource, 0u);
    const std::string icoFile(static_cast<const char*>(::LockResource(::LoadResource(0, resource))),
                              ::SizeofResource(0, resource));
    const struct {
        const char* name;
        const char* softIco;  // null: no file
        bool fromFile;
    } cases[] = {
        {"no Soft.ico", nullptr, false},
        {"Soft.ico", icoFile.c_str(), true},
        {"Soft.ico that is no icon", "not an icon", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder_.Path() / "Soft.ico");
        if (c.softIco) folder_.Write("Soft.ico", c.fromFile ? icoFile : std::string(c.softIco));
        Show([&](DialogActions& d) {
            const HICON icon = BigIcon(d);
            ASSERT_NE(icon, 0u);
            if (c.fromFile)
                EXPECT_NE(icon, ProgramIcon()) << "an icon of its own, loaded from the file";
            else
                EXPECT_EQ(icon, ProgramIcon());
        });
    }
}

}  // namespace
