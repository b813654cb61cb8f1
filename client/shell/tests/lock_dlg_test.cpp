// The screen lock: it shrinks after idle seconds and input keeps it full, Esc and the close box
// do not end it, only the logged-in operator's name and password do, and the program's other
// windows cannot be used while it shows.
#include "lock_dlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "codepage.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "px_ui_testing/pump.h"
#include "shell_fixture.h"
#include "winclock.h"

namespace {

using px::ui_testing::DialogActions;

class LockTest : public shell::test::ShellTest {
protected:
    // Shows the lock for admin/vorlk; `act` gets it once it is up.
    INT_PTR Show(const std::function<void(DialogActions&, CLockDlg&)>& act) {
        CLockDlg lock;
        lock.m_strExpectedUser = L"admin";
        lock.m_strExpectedPassword = L"vorlk";
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_LOCK, [&](DialogActions& d) { act(d, lock); });
        return lock.DoModal();
    }
    // The dialog's own loop: input passes its PreTranslateMessage first.
    static void Pump(CLockDlg& lock) {
        px::ui_testing::PumpOptions options;
        options.preTranslate = [&lock](MSG& msg) { return lock.PreTranslateMessage(&msg) != FALSE; };
        px::ui_testing::PumpUntilIdle(options);
    }
    void IdleSeconds(CLockDlg& lock, int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock_.Advance(CLockDlg::kIdlePeriodMs);
            Pump(lock);
        }
    }
    static SIZE WindowSize(HWND window) {
        RECT rect;
        ::GetWindowRect(window, &rect);
        return {rect.right - rect.left, rect.bottom - rect.top};
    }

    px::VirtualClock clock_;
    px::ScopedClock scopedClock_{clock_};
};

TEST_F(LockTest, ItShrinksWhenIdleAndInputKeepsItFull) {
    Show([&](DialogActions& d, CLockDlg& lock) {
        const SIZE full = WindowSize(d.Dialog());
        // A move every four seconds: never five idle ones in a row.
        for (int round = 0; round < 3; ++round) {
            IdleSeconds(lock, CLockDlg::kIdleTicksToShrink - 1);
            ::PostMessage(d.Dialog(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
            Pump(lock);
        }
        EXPECT_FALSE(lock.IsShrunk());
        EXPECT_EQ(WindowSize(d.Dialog()).cx, full.cx);

        IdleSeconds(lock, CLockDlg::kIdleTicksToShrink);
        EXPECT_TRUE(lock.IsShrunk());
        EXPECT_EQ(WindowSize(d.Dialog()).cx, CLockDlg::kShrunkSize.cx);
        EXPECT_EQ(WindowSize(d.Dialog()).cy, CLockDlg::kShrunkSize.cy);

        // A double click on its caption brings it back.
        ::SendMessage(d.Dialog(), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
        EXPECT_FALSE(lock.IsShrunk());
        EXPECT_EQ(WindowSize(d.Dialog()).cx, full.cx);
        d.SetText(IDC_LOCK_USER, L"admin");
        d.SetText(IDC_LOCK_PASSWORD, L"vorlk");
        d.Click(IDOK);
    });
}

TEST_F(LockTest, OnlyTheOperatorsOwnNameAndPasswordEndIt) {
    px::ui_testing::MessageBoxScript boxes;
    boxes.AnswerString(IDS_WRONG_USER_OR_PASSWORD, IDOK).AnswerString(IDS_WRONG_USER_OR_PASSWORD, IDOK);
    const INT_PTR result = Show([&](DialogActions& d, CLockDlg& lock) {
        ::PostMessage(d.Dialog(), WM_KEYDOWN, VK_ESCAPE, 0);
        Pump(lock);
        ::SendMessage(d.Dialog(), WM_CLOSE, 0, 0);
        EXPECT_TRUE(::IsWindowVisible(d.Dialog())) << "Esc and the close box do nothing";
        const struct {
            const wchar_t* user;
            const wchar_t* password;
        } wrong[] = {{L"Admin", L"vorlk"}, {L"admin", L"vorl"}};
        for (const auto& w : wrong) {
            d.SetText(IDC_LOCK_USER, w.user);
            d.SetText(IDC_LOCK_PASSWORD, w.password);
            d.Click(IDOK);
            EXPECT_TRUE(::IsWindowVisible(d.Dialog()));
        }
        d.SetText(IDC_LOCK_USER, L"admin");
        d.SetText(IDC_LOCK_PASSWORD, L"vorlk");
        d.Click(IDOK);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(LockTest, TheProgramsOtherWindowsWaitUntilItEnds) {
    // Top-level windows of their own, not the lock's owner: a pop-out player, the topmost error
    // box, and a window that was disabled before the lock and stays so after it.
    const struct {
        const wchar_t* name;
        DWORD exStyle;
        bool enabledBefore;
    } windows[] = {{L"pop-out", 0, true}, {L"error box", WS_EX_TOPMOST, true}, {L"disabled", 0, false}};
    CWnd made[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(made[i].CreateEx(windows[i].exStyle, AfxRegisterWndClass(0), windows[i].name,
                                     WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
        made[i].EnableWindow(windows[i].enabledBefore);
    }
    Show([&](DialogActions& d, CLockDlg&) {
        for (const CWnd& window : made) EXPECT_FALSE(window.IsWindowEnabled());
        EXPECT_TRUE(::GetWindowLong(d.Dialog(), GWL_EXSTYLE) & WS_EX_TOPMOST) << "above the error box";
        d.SetText(IDC_LOCK_USER, L"admin");
        d.SetText(IDC_LOCK_PASSWORD, L"vorlk");
        d.Click(IDOK);
    });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(made[i].IsWindowEnabled() != FALSE, windows[i].enabledBefore)
            << px::ToUtf8(windows[i].name);
        made[i].DestroyWindow();
    }
}

}  // namespace
