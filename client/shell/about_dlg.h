// Ostrel's about box (dialog 100), shown modally from Help > About: the program's name and its
// version, read from the running program's version block; its texts come from the language
// file's section "100" when a language is selected.
#pragma once

#include "afxwin.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* pParent = nullptr);

    // The version text of control 1144: "V<a>.<b>.<c>.<d>" of the program's file version,
    // V0.0.0.0 when the program carries no version block.
    CString m_strVersion;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // "Soft.ico" from the program folder, owned by the dialog; 0 when the program's icon is used.
    HICON fileIcon_ = 0;
};
