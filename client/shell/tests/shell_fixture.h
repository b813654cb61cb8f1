// The shell's windows on the headless backend over a temporary program folder with its store
// open, as the program has them after its start-up: the core's messages shown as the
// application's message boxes, menu texts through the window layer, GDI+ started, and the skin
// and login background the build draws installed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_message.h"
#include "core/user_rights.h"
#include "cstring.h"
#include "suite_common_testing/program_folder.h"
#include "wintypes.h"

namespace shell::test {

class ShellTest : public ::testing::Test {
protected:
    // The display backend: headless, or sdl for the tests that show the windows on a display.
    explicit ShellTest(const char* backend = "headless") : backend_(backend) {}

    void SetUp() override;
    void TearDown() override;

    // The skin's pictures and skin.ini, and Data/login.bmp, as the build lays them out.
    void InstallSkin();
    // Selects the English language file Ostrel ships.
    void UseEnglish();
    // The string resource `id` as the program's built-in text.
    static std::wstring BuiltIn(UINT id);
    // The texts of column `column` of a list view, top row first.
    static std::vector<std::wstring> ListColumn(HWND list, int column);

    client::test::ProgramFolder folder_;
    UserSession session_;

private:
    const char* backend_;
    class MessageBoxes : public AppMessageSink {
        void ShowMessage(LPCWSTR text, LPCWSTR caption) override;
    } messages_;
    ULONG_PTR gdiplus_ = 0;
};

}  // namespace shell::test
