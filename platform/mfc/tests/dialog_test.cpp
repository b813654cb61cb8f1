// CDialog: modal dialogs with data exchange and validation, keys inside the modal loop, child
// pages, and a program whose main window is a modal dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "px_mfc_testing/advancing_clock.h"
#include "px_mfc_testing/framework_test.h"
#include "px_mfc_testing/program_harness.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "resources/resource.h"

namespace px::mfc::test {
namespace {

using px::ui_testing::DialogActions;
using px::ui_testing::DialogDriver;
using px::ui_testing::MessageBoxScript;

class CDataDlg : public CDialog {
public:
    CDataDlg() : CDialog(IDD_DATA) {}

    // These starting values are what the dialog shows when it opens; after OK the members hold
    // what the controls had.
    CString m_name = L"cam1";
    int m_port = 80;
    UINT m_count = 3;
    int m_loop = 1;
    int m_format = 1;
    CString m_note = L"memo";
    CWnd m_nameEdit;
    // Combo box item counts taken around the base OnInitDialog; -1 means that it has not run.
    int itemsBeforeBase = -1;
    int itemsAfterBase = -1;

protected:
    // Each DDV check follows the DDX entry of its own control, because a failed check puts the
    // focus on the control exchanged last. A failure ends the exchange there, so the entries after
    // it are not reached.
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_NAME, m_nameEdit);
        DDX_Text(pDX, IDC_NAME, m_name);
        DDV_MaxChars(pDX, m_name, 8);
        DDX_Text(pDX, IDC_PORT, m_port);
        DDV_MinMaxInt(pDX, m_port, 1, 65535);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDV_MinMaxUInt(pDX, m_count, 1, 16);
        DDX_Check(pDX, IDC_LOOP, m_loop);
        DDX_CBIndex(pDX, IDC_FORMAT, m_format);
        DDX_Text(pDX, IDC_NOTE, m_note);
    }
    // The base call fills the combo box from the template and then moves the members into the
    // controls. Counting on both sides shows who added the items: 0 before, 2 after.
    BOOL OnInitDialog() override {
        itemsBeforeBase = static_cast<int>(SendDlgItemMessage(IDC_FORMAT, CB_GETCOUNT));
        CDialog::OnInitDialog();
        itemsAfterBase = static_cast<int>(SendDlgItemMessage(IDC_FORMAT, CB_GETCOUNT));
        return TRUE;
    }
    afx_msg void OnNoteChange() { Calls().Add("NoteChange"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDataDlg, CDialog)
ON_EN_CHANGE(IDC_NOTE, &CDataDlg::OnNoteChange)
END_MESSAGE_MAP()

class DialogTest : public FrameworkTest {
protected:
    // The prompt language is set for the whole process, so it goes back to 0 here even when a test
    // stops early; otherwise later tests would see the wrong prompts.
    void TearDown() override {
        px::win::SetPromptLanguage(0);
        FrameworkTest::TearDown();
    }
};

TEST_F(DialogTest, DataGoesIntoTheControlsAndBackOnOk) {
    CDataDlg dlg;
    DialogDriver driver;
    // The function runs while DoModal below is in progress, so its checks come before those that
    // follow DoModal. The locals it captures by reference are still alive then.
    driver.OnDialogShown(IDD_DATA, [&](DialogActions& d) {
        EXPECT_EQ(d.Text(IDC_NAME), L"cam1");
        EXPECT_EQ(d.Text(IDC_PORT), L"80");
        EXPECT_EQ(d.Text(IDC_COUNT), L"3");
        EXPECT_TRUE(d.IsChecked(IDC_LOOP));
        EXPECT_EQ(::SendMessage(d.Item(IDC_FORMAT), CB_GETCURSEL, 0, 0), 1)
            << "the template's items were there";
        EXPECT_EQ(dlg.m_nameEdit.m_hWnd, d.Item(IDC_NAME)) << "DDX_Control subclassed it";
        d.SetText(IDC_NAME, L"cam2");
        // The blanks around the number are accepted and the member becomes 8080.
        d.SetText(IDC_PORT, L" 8080 ");
        // 16 is the upper limit itself, which the range check lets through; 17 fails in the next
        // test.
        d.SetText(IDC_COUNT, L"16");
        d.SetCheck(IDC_LOOP, false);
        d.SelectComboItem(IDC_FORMAT, 0);
        d.SetText(IDC_NOTE, L"n");
        d.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.itemsBeforeBase, 0);
    EXPECT_EQ(dlg.itemsAfterBase, 2);
    EXPECT_EQ(dlg.m_name, L"cam2");
    EXPECT_EQ(dlg.m_port, 8080);
    EXPECT_EQ(dlg.m_count, 16u);
    EXPECT_EQ(dlg.m_loop, 0);
    EXPECT_EQ(dlg.m_format, 0);
    EXPECT_EQ(dlg.m_note, L"n");
    // Loading the note into its edit in OnInitDialog did not run its change handler.
    EXPECT_EQ(Calls().Lines(), std::vector<std::string>{"NoteChange"});
    EXPECT_EQ(dlg.m_hWnd, 0u);
    EXPECT_EQ(dlg.m_nameEdit.m_hWnd, 0u) << "the control's object let go with its window";
}

TEST_F(DialogTest, AFailedCheckPromptsFocusesTheControlAndKeepsTheDialog) {
    // Each row is one bad entry and the prompt it must raise, in Chinese for language 2052 and in
    // English for 0. "12a" and "99999999999" fail as numbers before the range is looked at, while
    // 70000 is read and then found above 65535. The nine letters are one over the limit of 8.
    const struct {
        int control;
        const wchar_t* text;
        LANGID language;
        const wchar_t* prompt;
    } cases[] = {
        {IDC_PORT, L"70000", 0, L"Please enter an integer between 1 and 65535."},
        {IDC_PORT, L"0", 2052, L"请输入一个介于 1 和 65535 之间的整数。"},
        {IDC_PORT, L"12a", 0, L"Please enter an integer."},
        {IDC_PORT, L"", 2052, L"请输入一个整数。"},
        {IDC_PORT, L"99999999999", 0, L"Please enter an integer."},
        {IDC_COUNT, L"-2", 0, L"Please enter a positive integer."},
        {IDC_COUNT, L"17", 0, L"Please enter an integer between 1 and 16."},
        {IDC_NAME, L"abcdefghi", 0, L"Please enter no more than 8 characters."},
        {IDC_NAME, L"abcdefghi", 2052, L"请输入不超过 8 个字符。"},
    };
    for (const auto& c : cases) {
        px::win::SetPromptLanguage(c.language);
        CDataDlg dlg;
        // The answer must be ready before the click on OK, since the prompt opens inside that
        // click and waits for a button.
        MessageBoxScript script;
        script.Answer(c.prompt, IDOK);
        DialogDriver driver;
        driver.OnDialogShown(IDD_DATA, [&](DialogActions& d) {
            d.SetText(c.control, c.text);
            d.Click(IDOK);
            EXPECT_TRUE(::IsWindowVisible(d.Dialog())) << "still open";
            EXPECT_EQ(::GetFocus(), d.Item(c.control));
            // The starting values differ from a correct answer: for the empty text both ends must
            // be 0, and the 1 in start shows whether the message wrote anything.
            DWORD start = 1, end = 0;
            ::SendMessage(d.Item(c.control), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                          reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, 0u);
            EXPECT_EQ(end, wcslen(c.text)) << "the whole text selected";
            // The bad text is still in the control, so another OK would fail again; ending with
            // IDCANCEL gets out of DoModal.
            d.End(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.text;
        // The count is asserted first because the next line reads element 0, which doesn't exist
        // when no prompt came.
        ASSERT_EQ(script.Boxes().size(), 1u) << c.text;
        EXPECT_EQ(script.Boxes()[0].text, c.prompt);
    }
}

// Swallows Enter and Esc; Delete ends the dialog with IDABORT.
class CKeysDlg : public CDialog {
public:
    CKeysDlg() : CDialog(IDD_KEYS) {}
    // Returning TRUE marks the message as handled, so it is neither dispatched nor given to the
    // dialog's own key handling. The test must stand before the base call, which would turn Enter
    // into OK and Esc into Cancel.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN) {
            if (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE) return TRUE;
            if (pMsg->wParam == VK_DELETE) {
                EndDialog(IDABORT);
                return TRUE;
            }
        }
        return CDialog::PreTranslateMessage(pMsg);
    }
};

TEST_F(DialogTest, AModalDialogsPreTranslateMessageSeesItsKeys) {
    CKeysDlg dlg;
    DialogDriver driver;
    driver.OnDialogShown(IDD_KEYS, [&](DialogActions& d) {
        // Injected keys go to the window with the focus, so without it in the dialog's edit the
        // loop below would prove nothing.
        ASSERT_EQ(::GetFocus(), d.Item(IDC_NAME));
        // Delete comes last on purpose: had Enter or Esc got through, DoModal would have returned
        // IDOK or IDCANCEL instead of IDABORT.
        for (UINT key : {VK_RETURN, VK_ESCAPE, VK_DELETE}) {
            px::win::InjectKey(key, true);
            px::win::InjectKey(key, false);
        }
    });
    EXPECT_EQ(dlg.DoModal(), IDABORT) << "Enter and Esc were taken before the dialog's own keys";
}

// A main window that logs the keys it gets.
class CKeyedWnd : public CWnd {
protected:
    // Logs the key and whether it came as a system key, then passes the message on. The cast to
    // char writes the key code as a character: H as "H", and Alt, code 0x12, as "\x12".
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
            Calls().Add(message == WM_KEYDOWN ? "KeyDown" : "SysKeyDown", static_cast<char>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// However a modal dialog ends, the window that was active before it has the keyboard again: the
// operator types on (Alt+H opens its menu) without clicking it first.
TEST_F(DialogTest, TheKeyboardGoesBackToTheOwnerWhenAModalDialogEnds) {
    // The way to end the dialog is a function, so the three cases share one body and differ in
    // this step alone.
    struct Case {
        const char* name;
        std::function<void(DialogActions&)> end;
    };
    const Case cases[] = {
        {"Cancel button", [](DialogActions& d) { d.Click(IDCANCEL); }},
        {"OK button", [](DialogActions& d) { d.Click(IDOK); }},
        {"Escape key",
         [](DialogActions&) {
             px::win::InjectKey(VK_ESCAPE, true);
             px::win::InjectKey(VK_ESCAPE, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKeyedWnd main;
        ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), L"Main", WS_POPUP | WS_VISIBLE,
                                  CRect(0, 0, 400, 300), nullptr, 0));
        // The window must be active and focused before DoModal, as this is the state that has to
        // come back afterwards.
        main.SetActiveWindow();
        main.SetFocus();
        CDataDlg dlg;
        DialogDriver driver;
        driver.OnDialogShown(IDD_DATA, c.end);
        dlg.DoModal();
        EXPECT_EQ(::GetActiveWindow(), main.m_hWnd);
        // Drops what was logged up to here, so the lines compared below come from the six key
        // events alone.
        Calls().Clear();
        // One key at a time, as typed: Alt is still down when H is read.
        for (auto [key, down] : {std::pair{VK_MENU, true},
                                 {'H', true},
                                 {'H', false},
                                 {VK_MENU, false},
                                 {'A', true},
                                 {'A', false}}) {
            px::win::InjectKey(key, down);
            Pump();
        }
        // Six events give three lines because releases are not logged. Alt and the H pressed with
        // it arrive as system keys; A comes after Alt is up and is a plain key.
        EXPECT_EQ(Calls().Lines(),
                  (std::vector<std::string>{"SysKeyDown \x12", "SysKeyDown H", "KeyDown A"}));
        main.DestroyWindow();
    }
}

class CHostDlg : public CDialog {
public:
    CHostDlg() : CDialog(IDD_PAGE_HOST) {}
    CPropertyPage page{IDD_PAGE};

protected:
    // The area is measured in screen coordinates, but a child window is placed in its parent's
    // client coordinates, hence ScreenToClient before SetWindowPos. The page is a member, so its
    // object outlasts its window.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        CRect area;
        GetDlgItem(IDC_TAB_AREA)->GetWindowRect(&area);
        ScreenToClient(&area);
        page.Create(IDD_PAGE, this);
        page.SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(),
                          SWP_NOZORDER | SWP_SHOWWINDOW);
        return TRUE;
    }
};

TEST_F(DialogTest, APageLivesInsideItsDialogAndEndsWithIt) {
    CHostDlg dlg;
    // Kept outside the callback because page.m_hWnd is zero once the dialog has ended, and the
    // handle is needed to look for a stale map entry.
    HWND pageWindow = 0;
    DialogDriver driver;
    driver.OnDialogShown(IDD_PAGE_HOST, [&](DialogActions& d) {
        pageWindow = dlg.page.m_hWnd;
        ASSERT_TRUE(::IsChild(d.Dialog(), pageWindow));
        EXPECT_TRUE(dlg.page.GetStyle() & WS_CHILD);
        // Enter in the page's edit is the host's OK.
        ::SetFocus(dlg.page.GetDlgItem(IDC_PAGE_EDIT)->m_hWnd);
        px::win::InjectKey(VK_RETURN, true);
        px::win::InjectKey(VK_RETURN, false);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.page.m_hWnd, 0u);
    EXPECT_EQ(CWnd::FromHandlePermanent(pageWindow), nullptr);
}

TEST_F(DialogTest, AModelessDialogHidesOnEndAndStaysUntilDestroyed) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0));
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_ROUTING, &owner));
    dlg.ShowWindow(SW_SHOW);
    // A popup dialog has an owner, not a parent in the child sense, so the relation is read with
    // GW_OWNER.
    EXPECT_EQ(::GetWindow(dlg.m_hWnd, GW_OWNER), owner.m_hWnd);
    dlg.SendMessage(WM_COMMAND, IDCANCEL);  // CDialog::OnCancel
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
    // Ending a modeless dialog just hides it; its window remains until this call.
    dlg.DestroyWindow();
    owner.DestroyWindow();
}

// ---- a program whose main window is a modal dialog ------------------------------------------------

constexpr UINT WM_STEP = WM_USER + 3;

class CMainDlg : public CDialog {
public:
    CMainDlg() : CDialog(IDD_KEYS) {}

protected:
    // The message is posted, not sent, so OnStep runs later from the modal loop, after this method
    // has returned. The timer fires after 1000 ms and ends the dialog.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetTimer(1, 1000, nullptr);
        PostMessage(WM_STEP, 1);
        return TRUE;
    }
    // The last logged value is 1 when the program's main window is this dialog, so "Step 1 1"
    // reads as parameter 1, main window correct.
    afx_msg LRESULT OnStep(WPARAM w, LPARAM) {
        Calls().Add("Step", w, AfxGetMainWnd() == this);
        return 0;
    }
    // The timer is stopped before the dialog ends, so a second tick can't add another line to the
    // log.
    afx_msg void OnTimer(UINT_PTR id) {
        Calls().Add("Timer", id);
        KillTimer(id);
        EndDialog(IDOK);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
ON_MESSAGE(WM_STEP, &CMainDlg::OnStep)
ON_WM_TIMER()
END_MESSAGE_MAP()

class CDialogProgram : public CWinApp {
public:
    INT_PTR result = 0;
    // m_pMainWnd is set before DoModal because OnStep already asks for it inside the loop. The
    // dialog is a local and ends with this method, so the pointer must not be used afterwards; the
    // test expects it to be null by then.
    BOOL InitInstance() override {
        CMainDlg dlg;
        m_pMainWnd = &dlg;
        result = dlg.DoModal();
        return FALSE;  // the program ends with its dialog
    }
};

TEST_F(DialogTest, AProgramWhoseMainWindowIsAModalDialogRunsAndEnds) {
    AdvancingClock time;
    CDialogProgram program;
    DialogDriver driver;
    // When the driver sees the dialog, the posted step has already been handled, while the timer
    // has not fired: "Step 1 1" is still the last line.
    driver.OnDialogShown(IDD_KEYS, [&](DialogActions&) { EXPECT_EQ(Calls().Last(), "Step 1 1"); });
    EXPECT_EQ(RunProgram(program), 0);
    EXPECT_EQ(program.result, IDOK);
    EXPECT_EQ(Calls().Lines(), (std::vector<std::string>{"Step 1 1", "Timer 1"}));
    EXPECT_EQ(program.m_pMainWnd, nullptr);
    EXPECT_STREQ(program.m_pszAppName, L"Framework Test") << "the string AFX_IDS_APP_TITLE";
}

}  // namespace
}  // namespace px::mfc::test
