/*
 * Seeds the dialog's time picker with the caller's time and, when the dialog is confirmed, copies
 * the picked value back into m_time.
 */
#include "set_time_dlg.h"

#include "brindle_resource.h"
#include "common/language.h"

CSetTimeDlg::CSetTimeDlg(const COleDateTime& time, CWnd* pParent)
    : CDialog(IDD_SET_TIME, pParent), m_time(time) {}

void CSetTimeDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_DateTimeCtrl(pDX, IDC_SET_TIME, m_time);
}

BOOL CSetTimeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_SET_TIME);
    return TRUE;
}
