/*
 * Shows messages in one reusable modeless window; closing it only hides it, and ShowMessage
 * creates it on demand. Creation runs OnInitDialog first, so the texts set afterwards replace the
 * translated ones.
 */
#include "error_msg_box_dlg.h"

#include "common/language.h"
#include "ostrel_resource.h"

CErrorMsgBox::CErrorMsgBox(CWnd* pParent) : CDialog(IDD_ERROR_BOX, pParent) {}

void CErrorMsgBox::ShowMessage(LPCTSTR text) {
    // If creation fails, the message is dropped silently.
    if (!::IsWindow(GetSafeHwnd()) && !Create(IDD_ERROR_BOX, nullptr)) return;
    SetDlgItemText(IDC_ERROR_TEXT, text ? text : L"");
    SetDlgItemText(IDOK, LoadLangString(IDS_OK));
    ShowWindow(SW_SHOW);
}

BOOL CErrorMsgBox::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_ERROR_BOX);
    CenterWindow();
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
}

// A modeless box only hides: its window stays for the next message.
void CErrorMsgBox::OnOK() { ShowWindow(SW_HIDE); }
void CErrorMsgBox::OnCancel() { ShowWindow(SW_HIDE); }
