// The test support of the framework's windows: a modeless dialog driven as a user would (a
// click is BM_CLICK, so a missing or disabled button fails the test and runs nothing), its
// keys offered to the framework's PreTranslateMessage, and its close box.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "px_mfc_testing/framework_test.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "resources/resource.h"

namespace px::mfc::test {
namespace {

class CButtonsDlg : public CDialog {
public:
    CButtonsDlg() : CDialog(IDD_ROUTING) {}

protected:
    afx_msg void OnButton() { Calls().Add("Button"); }
    // The box has already toggled when this runs, so the first click logs "Check 1" and the second
    // "Check 0".
    afx_msg void OnCheck() { Calls().Add("Check", IsDlgButtonChecked(IDC_CHECK)); }
    // The base handler still has to run after the logging, since it does the actual closing.
    afx_msg void OnClose() {
        Calls().Add("Close");
        CDialog::OnClose();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CButtonsDlg, CDialog)
ON_BN_CLICKED(IDC_BUTTON, &CButtonsDlg::OnButton)
ON_BN_CLICKED(IDC_CHECK, &CButtonsDlg::OnCheck)
ON_WM_CLOSE()
END_MESSAGE_MAP()

// A child page that takes the keys of its edit before the edit does.
class CKeyPage : public CDialog {
public:
    CKeyPage() : CDialog(IDD_PAGE) {}
    // TRUE marks the key as consumed, so it is not dispatched to the edit. Other messages, and
    // keys meant for other windows, get the base class's treatment.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == ::GetDlgItem(m_hWnd, IDC_PAGE_EDIT)) {
            Calls().Add("Key", pMsg->wParam);
            return TRUE;
        }
        return CDialog::PreTranslateMessage(pMsg);
    }
};

using ModelessDialogTest = FrameworkTest;

TEST_F(ModelessDialogTest, AClickReachesTheDialogAsTheUsersWould) {
    ModelessDialog<CButtonsDlg> dlg;
    dlg.Open(std::make_unique<CButtonsDlg>());
    ASSERT_TRUE(dlg.IsOpen());
    dlg.Click(IDC_BUTTON);
    dlg.Click(IDC_CHECK);
    dlg.Click(IDC_CHECK);
    EXPECT_EQ(Calls().Lines(), (std::vector<std::string>{"Button", "Check 1", "Check 0"}));
}

TEST_F(ModelessDialogTest, AButtonNoUserCouldClickFailsTheTestAndRunsNothing) {
    // The first text contains the value of IDC_BUTTON, so renumbering that id means changing 1001
    // here as well.
    const struct {
        const char* name;
        int id;
        const char* failure;
    } cases[] = {
        {"disabled", IDC_BUTTON, "control 1001 is disabled"},
        {"missing", 4242, "has no control 4242"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Calls().Clear();
        ModelessDialog<CButtonsDlg> dlg;
        dlg.Open(std::make_unique<CButtonsDlg>());
        dlg->GetDlgItem(IDC_BUTTON)->EnableWindow(FALSE);
        // The macro passes only if the click reports exactly one non-fatal failure containing this
        // text. The empty log then shows that no handler ran.
        EXPECT_NONFATAL_FAILURE(dlg.Click(c.id), c.failure);
        EXPECT_TRUE(Calls().Lines().empty());
    }
}

TEST_F(ModelessDialogTest, KeysGoThroughTheFrameworksPreTranslateMessageOnAParent) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                CRect(0, 0, 300, 200), nullptr, 0));
    ModelessDialog<CKeyPage> page;
    page.Open(std::make_unique<CKeyPage>(), &parent);
    EXPECT_EQ(page->GetParent(), &parent);
    ::PostMessage(::GetDlgItem(page->m_hWnd, IDC_PAGE_EDIT), WM_KEYDOWN, 'A', 0);
    page.Pump();
    EXPECT_EQ(Calls().Lines(), (std::vector<std::string>{"Key 65"}));
    // The page closes while its parent still exists; destroying the parent first would destroy the
    // page's window as well.
    page.Close();
    parent.DestroyWindow();
}

TEST_F(ModelessDialogTest, CloseGoesThroughTheCloseBoxAndDestroysTheWindow) {
    ModelessDialog<CButtonsDlg> dlg;
    dlg.Open(std::make_unique<CButtonsDlg>());
    // Kept before closing, because the check afterwards needs the handle of a window that is gone
    // by then.
    const HWND window = dlg->m_hWnd;
    dlg.Close();
    EXPECT_EQ(Calls().Lines(), (std::vector<std::string>{"Close"}));
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_FALSE(dlg.IsOpen());
}

}  // namespace
}  // namespace px::mfc::test
