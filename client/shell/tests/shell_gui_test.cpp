// The shell's windows on the sdl backend on a real X server (Xvfb in CI), in English with the
// built skin: each is saved as screenshots/ostrel_<name>.png in the test folder and compared
// with its golden picture in tests/golden/, the texts (captions and controls) masked, since
// their pixels depend on the fonts installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commctrl.h"
#include "fileapi.h"
#include "lock_dlg.h"
#include "log_manage_dlg.h"
#include "login_dlg.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/pixel_checks.h"
#include "px_ui_testing/pump.h"
#include "shell_fixture.h"
#include "system_config_dlg.h"
#include "user_manage_dlg.h"
#include "win_display.h"

namespace {

using px::ui_testing::DialogActions;

class ShellGui : public shell::test::ShellTest {
protected:
    ShellGui() : ShellTest("sdl") {}

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ShellTest::SetUp();
        InstallSkin();
        UseEnglish();
    }

    // Where text shows in `control` (window coordinates of `window`): all of it, but only the
    // header strip of a tab control and nothing of a page, whose controls are masked themselves.
    static bool TextArea(HWND window, HWND control, RECT& area) {
        wchar_t kind[64] = {};
        ::GetClassName(control, kind, 64);
        if (std::wstring(kind) == L"#32770") return false;
        RECT frame;
        ::GetWindowRect(window, &frame);
        ::GetWindowRect(control, &area);
        if (std::wstring(kind) == WC_TABCONTROL) {
            RECT display = area;
            ::SendMessage(control, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
            area.bottom = display.top;
        }
        ::OffsetRect(&area, -frame.left, -frame.top);
        return true;
    }

    // Saves the window and compares it with its golden picture, the caption bar and the
    // controls' texts masked.
    static void Check(HWND window, const std::string& name) {
        ::RedrawWindow(window, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        px::ui_testing::PumpUntilIdle();
        px::win::FlushDisplay();
        const std::filesystem::path screenshot =
            std::filesystem::current_path() / "screenshots" / ("ostrel_" + name + ".png");
        std::filesystem::create_directories(screenshot.parent_path());
        EXPECT_TRUE(px::win::SaveWindowPng(window, screenshot.string()));

        RECT frame;
        ::GetWindowRect(window, &frame);
        POINT clientOrigin{0, 0};
        ::ClientToScreen(window, &clientOrigin);
        struct Walk {
            HWND window;
            std::vector<RECT> mask;
        } walk{window, {{0, 0, frame.right - frame.left, clientOrigin.y - frame.top}}};
        ::EnumChildWindows(
            window,
            [](HWND control, LPARAM param) -> BOOL {
                auto* w = reinterpret_cast<Walk*>(param);
                RECT area;
                if (::IsWindowVisible(control) && TextArea(w->window, control, area)) w->mask.push_back(area);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&walk));
        const std::string golden =
            std::string(std::getenv("PX_SOURCE_DIR")) + "/client/shell/tests/golden/" + name + ".png";
        const auto check = px::ui_testing::CheckGolden(window, golden, walk.mask);
        EXPECT_TRUE(check.matches) << name << ": " << check.message;
    }

    template <typename Dialog>
    void ShowAndCheck(Dialog& dialog, UINT templateId, const std::function<void(DialogActions&)>& act) {
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(templateId, [&](DialogActions& d) {
            act(d);
            d.End(IDCANCEL);
        });
        dialog.DoModal();
    }
};

TEST_F(ShellGui, TheLoginWithItsSkinAndAnError) {
    CLogin login(nullptr, kLoginStartUp, session_);
    ShowAndCheck(login, IDD_LOGIN, [&](DialogActions& d) {
        Check(d.Dialog(), "login");
        d.SetText(IDC_LOGIN_USER, L"nobody");
        d.Click(IDOK);
        ::RedrawWindow(d.Dialog(), nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW);
        px::win::FlushDisplay();
        const std::filesystem::path error =
            std::filesystem::current_path() / "screenshots" / "ostrel_login_error.png";
        EXPECT_TRUE(px::win::SaveWindowPng(d.Dialog(), error.string()));
    });
}

TEST_F(ShellGui, TheLock) {
    CLockDlg lock;
    ShowAndCheck(lock, IDD_LOCK, [&](DialogActions& d) { Check(d.Dialog(), "lock"); });
}

TEST_F(ShellGui, TheUsers) {
    CUserManage users(session_);
    ShowAndCheck(users, IDD_USER_MANAGE, [&](DialogActions& d) {
        d.SelectListItem(IDC_USER_LIST, 0);
        Check(d.Dialog(), "users");
    });
}

TEST_F(ShellGui, TheLogQuery) {
    CLogManage log;
    ShowAndCheck(log, IDD_LOG_MANAGE, [&](DialogActions& d) { Check(d.Dialog(), "log_query"); });
}

TEST_F(ShellGui, BothSettingsPages) {
    SoftConfig record;
    LocalSettings local;
    CSystemConfig settings(record, local, nullptr, [](wchar_t letter) {
        return letter == L'C' ? DriveProbeResult{DRIVE_FIXED, true, 100ull << 30, 40ull << 30}
                              : DriveProbeResult{};
    });
    ShowAndCheck(settings, IDD_SYSTEM_CONFIG, [&](DialogActions& d) {
        Check(d.Dialog(), "settings_software");
        // The record tab, as a click on it selects it.
        const HWND tabs = d.Item(IDC_SYSTEM_CONFIG_TABS);
        ::SendMessage(tabs, TCM_SETCURSEL, 1, 0);
        NMHDR change{tabs, IDC_SYSTEM_CONFIG_TABS, TCN_SELCHANGE};
        ::SendMessage(d.Dialog(), WM_NOTIFY, IDC_SYSTEM_CONFIG_TABS, reinterpret_cast<LPARAM>(&change));
        Check(d.Dialog(), "settings_record");
    });
}

}  // namespace
