// The accounts page (tab 6): the accounts the camera keeps (at most eight, the first its super
// user); OK changes the selected account's name or password, Add and Delete of the host add and
// delete one.
#pragma once

#include "config_pane.h"

class CAcountConfigPane : public CConfigPane {
public:
    explicit CAcountConfigPane(IConfigHost& host);

    // add_user with the name and password typed; the host's Add.
    void AddUser();
    // delete_user with the name typed; the host's Delete.
    void DeleteUser();

    CString m_strUserName;
    CString m_strNewPassword;
    CListCtrl m_list;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void LoadFromCamera() override;
    void SaveToCamera() override;

    afx_msg void OnUserNameChange();
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    // The accounts of a reply ("count" 1 to 8, "user[i]") as rows numbered without gaps.
    void FillList(const ConfigReply& reply);
    // The new password in UTF-8; false, with a message, when it does not fit its field.
    bool NewPasswordFits(std::string& utf8);
    // Sends a command that changes the accounts; a success lists the reply's accounts.
    void SendAccountChange(const char* pro, int cmd, const std::function<void(ConfigRequest&)>& members,
                           bool disableAdd);
};
