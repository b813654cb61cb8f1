// The user dialog: what it offers each operator on each row, the messages of the account rules,
// names stored as typed, and the logged-in operator renaming themselves.
#include "user_manage_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "codepage.h"
#include "commctrl.h"
#include "core/sqlite_helper.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "shell_fixture.h"

namespace {

using px::ui_testing::DialogActions;

class UserManageTest : public shell::test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Only the two normal accounts are added here. The tests also use "admin", which they
        // expect to exist after the base SetUp.
        ASSERT_TRUE(CSQLiteHelper::AddUser(L"operator", L"pw", kRightsAlwaysGranted | kRightExit));
        ASSERT_TRUE(CSQLiteHelper::AddUser(L"other", L"pw2", kRightsAlwaysGranted));
    }

    void Show(const std::function<void(DialogActions&)>& act) {
        CUserManage dialog(session_);
        px::ui_testing::DialogDriver driver;
        // The callback is registered before DoModal, which blocks until `act` ends the dialog.
        driver.OnDialogShown(IDD_USER_MANAGE, act);
        dialog.DoModal();
    }
    // The list row showing `name`; -1 when none does.
    static int RowOf(DialogActions& d, const std::wstring& name) {
        const std::vector<std::wstring> names = ListColumn(d.Item(IDC_USER_LIST), 0);
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }
    // Selecting the row makes the dialog load that account into its edits and rights tree, so
    // texts must be set after this call, not before.
    static void Select(DialogActions& d, const std::wstring& name) {
        const int row = RowOf(d, name);
        ASSERT_GE(row, 0) << px::ToUtf8(name);
        d.SelectListItem(IDC_USER_LIST, row);
    }
    static UserRights StoredRights(const CString& name) {
        ZUSqlite3Record record;
        // Reads the database rather than the list. A missing account gives 0, the same as a stored
        // mask of 0, so the tests compare with masks that are not 0.
        if (!CSQLiteHelper::GetUsers(record, name) || record.IsEnd()) return 0;
        return ParseStoredRights(record.GetField("fdAuth"));
    }
};

TEST_F(UserManageTest, EachOperatorIsOfferedWhatTheirRightsAllowOnEachRow) {
    // Managing needs the super administrator, the password also opens for one's own row, and the
    // tree opens only to the super administrator on somebody else's normal account.
    const struct {
        const wchar_t* operatorName;
        UserRights operatorRights;
        const wchar_t* row;
        bool manage;  // name, add, delete
        bool password;
        bool rightsTree;
    } cases[] = {
        {L"admin", kSuperAdministrator, L"admin", true, true, false},
        {L"admin", kSuperAdministrator, L"other", true, true, true},
        {L"operator", kRightsAlwaysGranted | kRightExit, L"operator", false, true, false},
        {L"operator", kRightsAlwaysGranted | kRightExit, L"other", false, false, false},
        // A mask of 0 grants nothing: it is no super administrator.
        {L"operator", 0, L"admin", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(px::ToUtf8(c.operatorName) + " on " + px::ToUtf8(c.row));
        // The mask goes straight into the session, so the last case can log "operator" in with 0
        // although the table holds other rights for that name.
        session_.LogIn(c.operatorName, L"pw", c.operatorRights);
        Show([&](DialogActions& d) {
            Select(d, c.row);
            for (const int id : {IDC_USER_NAME, IDC_USER_ADD, IDC_USER_DELETE})
                EXPECT_EQ(d.IsEnabled(id), c.manage) << id;
            EXPECT_EQ(d.IsEnabled(IDC_USER_PASSWORD), c.password);
            // Modify goes with the password edit, as the password is the one thing a normal
            // operator may change.
            EXPECT_EQ(d.IsEnabled(IDC_USER_MODIFY), c.password);
            EXPECT_EQ(d.IsEnabled(IDC_USER_RIGHTS), c.rightsTree);
            d.End(IDCANCEL);
        });
    }
}

TEST_F(UserManageTest, TheAccountRulesAnswerWithTheirMessages) {
    px::ui_testing::MessageBoxScript boxes;
    // The script follows the order of the clicks below: first the blank name, then the
    // administrator's deletion.
    boxes.AnswerString(IDS_EMPTY_NAME, IDOK).AnswerString(IDS_CANNOT_DELETE_ADMINISTRATOR, IDOK);
    Show([&](DialogActions& d) {
        Select(d, L"other");
        // Three spaces must count as an empty name, so the name is judged after trimming.
        d.SetText(IDC_USER_NAME, L"   ");
        d.Click(IDC_USER_ADD);
        Select(d, L"admin");
        d.Click(IDC_USER_DELETE);
        EXPECT_GE(RowOf(d, L"admin"), 0);
        d.End(IDCANCEL);
    });
    EXPECT_EQ(StoredRights(L"admin"), kSuperAdministrator);
}

TEST_F(UserManageTest, NamesAreStoredAsTypedAndTheOperatorKeepsTheirRightsWhenRenamed) {
    // The quote would end an SQL string literal if the name were pasted into the statement; stored
    // as data, it comes back unchanged.
    const std::wstring injection = L"x'); DROP TABLE tbUser; --";
    Show([&](DialogActions& d) {
        Select(d, L"other");
        d.SetText(IDC_USER_NAME, injection);
        d.SetText(IDC_USER_PASSWORD, L"q\"uote");
        // The new account takes the ticks loaded from "other", which is why its stored mask is
        // expected to be just kRightsAlwaysGranted.
        d.Click(IDC_USER_ADD);
        EXPECT_GE(RowOf(d, injection), 0);

        // No LogIn comes before this: the base fixture's session is expected to belong to "admin",
        // so this renames the logged-in operator.
        Select(d, L"admin");
        d.SetText(IDC_USER_NAME, L"chief");
        d.Click(IDC_USER_MODIFY);
        EXPECT_GE(RowOf(d, L"chief"), 0);
        d.End(IDOK);
    });
    EXPECT_EQ(StoredRights(injection.c_str()), kRightsAlwaysGranted);
    EXPECT_EQ(StoredRights(L"operator"), kRightsAlwaysGranted | kRightExit) << "the table is whole";
    EXPECT_EQ(session_.User(), CString(L"chief"));
    // Renaming must carry the session along with its mask; a session left on the old name would no
    // longer match its own row.
    EXPECT_TRUE(session_.IsSuperAdministrator());
    EXPECT_EQ(StoredRights(L"chief"), kSuperAdministrator);
}

}  // namespace
