/*
 * Gives each test a running program environment and takes it down again. SetUp selects the display
 * backend, routes the core's messages and menu texts to the window layer, starts GDI+, opens the
 * store with its tables and logs in the super administrator. TearDown undoes this, with the
 * database first. The skin and the English texts are optional: a test asks for them after SetUp
 * and before it shows the window that needs them.
 */
#include "shell_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "afxwin.h"
#include "commctrl.h"
#include "common/language.h"
#include "common/menu_translation.h"
#include "common/window_menu_text.h"
#include "core/sqlite_helper.h"
#include "gdiplus.h"
#include "win_display.h"

namespace shell::test {

namespace fs = std::filesystem;

namespace {

WindowMenuTextAccess g_menuTexts;

// A missing variable fails the test but does not stop it; the caller goes on with an empty path.
fs::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    EXPECT_NE(value, nullptr) << name << " is set by ctest";
    return value ? fs::path(value) : fs::path();
}

}  // namespace

void ShellTest::MessageBoxes::ShowMessage(LPCWSTR text, LPCWSTR caption) {
    if (caption)
        ::MessageBox(0, text, caption, MB_OK);
    else
        AfxMessageBox(text, MB_OK);
}

void ShellTest::SetUp() {
    ASSERT_TRUE(px::win::SelectDisplayBackend(backend_));
    SetAppMessageSink(&messages_);
    SetMenuTextAccess(&g_menuTexts);
    Gdiplus::GdiplusStartupInput gdiplus;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&gdiplus_, &gdiplus, nullptr), Gdiplus::Ok);
    ASSERT_TRUE(CSQLiteHelper::Database().Open(CSQLiteHelper::DefaultPath()));
    ASSERT_TRUE(CSQLiteHelper::InitTables());
    session_.LogIn(L"admin", L"vorlk", kSuperAdministrator);
}

// googletest also runs this when SetUp stopped at a failed ASSERT. The sink must be unset here
// because messages_ is a member and dies with the fixture.
void ShellTest::TearDown() {
    CSQLiteHelper::Database().Close();
    Gdiplus::GdiplusShutdown(gdiplus_);
    SetMenuTextAccess(nullptr);
    SetAppMessageSink(nullptr);
}

void ShellTest::InstallSkin() {
    const fs::path program = FromEnvironment("PX_PROGRAM_DIR");
    fs::copy(program / "skin", folder_.Path() / "skin",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(program / "Data" / "login.bmp", folder_.Path() / "Data" / "login.bmp",
                  fs::copy_options::overwrite_existing);
}

void ShellTest::UseEnglish() {
    const fs::path source = FromEnvironment("PX_SOURCE_DIR");
    fs::create_directories(folder_.Path() / "language" / "Ostrel");
    fs::copy_file(source / "client/app/data/language/Ostrel/English.lan",
                  folder_.Path() / "language/Ostrel/English.lan", fs::copy_options::overwrite_existing);
    // InitLanguage finds the language file through this ini, so both must be in place before it is
    // called. 1033 is the Windows language ID of US English.
    folder_.Write(
        "Data/config.ini",
        "[Language ID to File]\n1033=language\\Ostrel\\English.lan\n[Selected Language]\nLanguage ID=1033\n");
    ASSERT_EQ(InitLanguage(), kLangEnglish);
}

std::wstring ShellTest::BuiltIn(UINT id) {
    CString text;
    text.LoadString(id);
    return text.Str();
}

std::vector<std::wstring> ShellTest::ListColumn(HWND list, int column) {
    std::vector<std::wstring> texts;
    const int rows = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        // Holds 299 characters and the terminator; longer cell texts come back cut.
        wchar_t text[300] = {};
        LVITEM item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 300;
        ::SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        texts.emplace_back(text);
    }
    return texts;
}

}  // namespace shell::test
