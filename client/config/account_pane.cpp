/*
 * Shows the camera's accounts in a list and sends commands that edit, add or delete one. Opening
 * the page reads the accounts with get_user; each later change goes through SendAccountChange,
 * whose successful reply carries the new accounts and refills the list. The selected row tells
 * which account an edit is for, while add and delete go by the name in the edit field. Clicking a
 * row and typing a name decide which of the host's buttons can be pressed.
 */
#include "account_pane.h"

#include "common/language.h"
#include "core/device.h"
#include "ostrel_resource.h"

namespace {

constexpr int kMaxAccounts = 8;
constexpr int kNameChars = 32;

}  // namespace

CAcountConfigPane::CAcountConfigPane(IConfigHost& host)
    : CConfigPane(IDD_ACCOUNT_CONFIG, host, {IDC_ACCOUNT_PASSWORD}) {}

BEGIN_MESSAGE_MAP(CAcountConfigPane, CConfigPane)
ON_EN_CHANGE(IDC_ACCOUNT_NAME, &CAcountConfigPane::OnUserNameChange)
ON_NOTIFY(NM_CLICK, IDC_ACCOUNT_LIST, &CAcountConfigPane::OnListClick)
END_MESSAGE_MAP()

void CAcountConfigPane::DoDataExchange(CDataExchange* pDX) {
    CConfigPane::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ACCOUNT_NAME, m_strUserName);
    DDX_Text(pDX, IDC_ACCOUNT_PASSWORD, m_strNewPassword);
    DDX_Control(pDX, IDC_ACCOUNT_LIST, m_list);
}

BOOL CAcountConfigPane::OnInitDialog() {
    // The base class comes first: its first data exchange attaches m_list to the control, and the
    // list calls below need that.
    CConfigPane::OnInitDialog();
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_list.InsertColumn(0, LoadLangString(IDS_COLUMN_NUMBER), LVCFMT_LEFT, 80);
    m_list.InsertColumn(1, LoadLangString(IDS_COLUMN_USER), LVCFMT_CENTER, 120);
    m_list.InsertColumn(2, LoadLangString(IDS_COLUMN_RIGHTS), LVCFMT_CENTER, 120);
    GetDlgItem(IDC_ACCOUNT_NAME)->EnableWindow(TRUE);
    return TRUE;
}

void CAcountConfigPane::FillList(const ConfigReply& reply) {
    const int count = reply.GetInt("count");
    // A count outside 1 to 8 lists nothing at all rather than part of the reply.
    if (count < 1 || count > kMaxAccounts) return;
    for (int i = 0; i < count; ++i) {
        char name[16];
        // The index is at most 7, so the longest key, "user[7]", fits well within 16 characters.
        snprintf(name, sizeof name, "user[%d]", i);
        const std::optional<CString> user = reply.GetText(name, kNameChars);
        // An entry that can't be read takes no row: without user[1], user[2] goes into row 1 and
        // is numbered 2.
        if (!user) continue;
        const int row = m_list.GetItemCount();
        CString number;
        number.Format(L"%d", row + 1);
        m_list.InsertItem(row, number);
        m_list.SetItemText(row, 1, *user);
        // The right follows from the index in the reply, not from the row: only user[0] is shown
        // as super administrator.
        m_list.SetItemText(row, 2, LoadLangString(i == 0 ? IDS_SUPER_ADMINISTRATOR : IDS_NORMAL_USER));
    }
}

void CAcountConfigPane::LoadFromCamera() {
    // Fields and list are emptied before the request, so a failed read leaves no accounts of an
    // earlier one on show.
    m_strUserName.Empty();
    m_strNewPassword.Empty();
    m_list.DeleteAllItems();
    Send(ConfigCommandKind::kRead, "get_user", 103, [this](const ConfigReply& reply) {
        Loaded(reply.Succeeded());
        if (reply.Succeeded()) FillList(reply);
        // Whether the read succeeded or not, no account is selected and no name typed yet, so the
        // three buttons start disabled.
        EnableHostButton(IDOK, false);
        EnableHostButton(IDC_REMOTE_DELETE, false);
        EnableHostButton(IDC_REMOTE_ADD, false);
        UpdateData(FALSE);
    });
}

bool CAcountConfigPane::NewPasswordFits(std::string& utf8) {
    utf8 = FieldText(m_strNewPassword, kPasswordBytes);
    // FieldText gives an empty result for text over the limit, so empty output from a field that
    // isn't empty means it was too long. An empty field passes, and the caller decides what that
    // means.
    if (!utf8.empty() || m_strNewPassword.IsEmpty()) return true;
    AfxMessageBox(LoadLangString(IDS_PASSWORD_TOO_LONG), MB_OK | MB_ICONWARNING);
    return false;
}

void CAcountConfigPane::SendAccountChange(const char* pro, int cmd,
                                          const std::function<void(ConfigRequest&)>& members,
                                          bool disableAdd) {
    // The reply handler keeps disableAdd by value, since it may run after this call has returned.
    // The callers' members functions refer to their local variables, so they must be run before
    // the caller returns.
    Send(ConfigCommandKind::kWrite, pro, cmd, members, [this, disableAdd](const ConfigReply& reply) {
        // On failure the list and the typed text stay as they are.
        if (!reply.Succeeded()) return;
        if (disableAdd) EnableHostButton(IDC_REMOTE_ADD, false);
        ClearChanged();
        // The list is rebuilt from the reply, so it shows what the camera reports and needs no
        // second get_user.
        m_list.DeleteAllItems();
        FillList(reply);
    });
}

void CAcountConfigPane::SaveToCamera() {
    UpdateData(TRUE);
    // With no row selected this gives -1, and nothing is sent.
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    std::string password;
    if (!NewPasswordFits(password)) return;
    // An empty new password would clear the account's password: only when the operator says so.
    if (password.empty() && AfxMessageBox(LoadLangString(IDS_EMPTY_PASSWORD_ASK), MB_OKCANCEL) != IDOK)
        return;
    // The old name comes from the list, because the edit field may already hold the new one. With
    // "bob" selected and "rob" typed, edituser is "bob" and newuser is "rob".
    const std::string editUser = FieldText(m_list.GetItemText(row, 1), kUserBytes);
    const std::string newUser = FieldText(m_strUserName, kUserBytes);
    SendAccountChange(
        "edit_user", 106,
        [&](ConfigRequest& request) {
            request.Text("edituser", editUser).Text("newuser", newUser).Text("newpwd", password);
        },
        false);
}

void CAcountConfigPane::AddUser() {
    UpdateData(TRUE);
    std::string password;
    if (!NewPasswordFits(password)) return;
    const std::string newUser = FieldText(m_strUserName, kUserBytes);
    // The last argument disables Add after a success; typing in the name field enables it again.
    SendAccountChange(
        "add_user", 104,
        [&](ConfigRequest& request) { request.Text("newuser", newUser).Text("newpwd", password); }, true);
}

void CAcountConfigPane::DeleteUser() {
    UpdateData(TRUE);
    // The name in the field is what gets deleted, not the selected row. A click on a row copies
    // its name there.
    const std::string user = FieldText(m_strUserName, kUserBytes);
    SendAccountChange(
        "delete_user", 105, [&](ConfigRequest& request) { request.Text("deluser", user); }, true);
}

void CAcountConfigPane::OnListClick(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const int row = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem;
    // A click below the last row gives -1: the name becomes editable for a new account, and the
    // buttons wait until something is typed.
    if (row < 0) {
        GetDlgItem(IDC_ACCOUNT_NAME)->EnableWindow(TRUE);
        EnableHostButton(IDOK, false);
        EnableHostButton(IDC_REMOTE_DELETE, false);
        EnableHostButton(IDC_REMOTE_ADD, false);
    } else {
        m_strUserName = m_list.GetItemText(row, 1);
        // A password typed for one account must not be sent with the next one selected.
        m_strNewPassword.Empty();
        // The first row's account can be neither renamed nor deleted; its password can still be
        // changed.
        GetDlgItem(IDC_ACCOUNT_NAME)->EnableWindow(row != 0);
        EnableHostButton(IDC_REMOTE_DELETE, row != 0);
        MarkChanged();
        EnableHostButton(IDC_REMOTE_ADD, false);
    }
    UpdateData(FALSE);
}

void CAcountConfigPane::OnUserNameChange() {
    MarkChanged();
    EnableHostButton(IDC_REMOTE_ADD, true);
}
