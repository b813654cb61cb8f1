// The user dialog (dialog 149): the accounts of tbUser in a list, a row's name, password and
// rights in the edits and the rights tree, and Add, Modify and Delete. The super administrator
// manages every account; any other operator may change only their own password. The rules are
// the core's account operations (user_rights.h); the dialog decides what to offer by the
// logged-in operator's stored mask.
#pragma once

#include <list>

#include "afxwin.h"
#include "core/user_rights.h"

class CUserManage : public CDialog {
public:
    // `session` is the logged-in operator; a change of their own account updates it.
    explicit CUserManage(UserSession& session, CWnd* pParent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnUserChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRightsClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnAdd();
    afx_msg void OnModify();
    afx_msg void OnDelete();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // Each row's account as the list shows it; the row's item data points at it.
    struct Account {
        CString name;
        CString password;
        UserRights rights = 0;
    };

    void FillRightsTree();
    void FillUsers();
    int InsertAccount(int row, const Account& account);
    void SelectAccount(int row);
    UserRights CheckedRights() const;
    Account* AccountOf(int row) const;
    static void Show(UINT stringId);

    UserSession& session_;
    CListCtrl users_;
    CTreeCtrl rights_;
    CImageList pictures_;
    std::list<Account> accounts_;
    int selected_ = -1;
};
