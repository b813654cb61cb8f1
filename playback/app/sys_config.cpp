/*
 * Shows a dialog around a child page that edits two folder paths. The page's strings must be
 * filled before the dialog opens, because initialization copies them into the fields. Browsing
 * changes only a field; OK copies the fields back, so Cancel leaves the strings as they were.
 */
#include "sys_config.h"

#include "brindle_resource.h"
#include "common/language.h"
#include "shlobj_folders.h"

CString FolderBelow(const CString& chosen, LPCWSTR name) {
    // `D:\` gives `D:\Capture`, and `D:\Video` gives `D:\Video\Capture`.
    return chosen.GetLength() == 3 ? chosen + name : chosen + L"\\" + name;
}

BEGIN_MESSAGE_MAP(CConfigDlg, CDialog)
ON_BN_CLICKED(IDC_DOWNLOAD_BROWSE, &CConfigDlg::OnBrowseDownload)
ON_BN_CLICKED(IDC_CAPTURE_BROWSE, &CConfigDlg::OnBrowseCapture)
END_MESSAGE_MAP()

BOOL CConfigDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, kTemplate);
    for (const UINT id : {IDC_DOWNLOAD_LABEL, IDC_DOWNLOAD_FOLDER, IDC_DOWNLOAD_BROWSE})
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->ShowWindow(SW_HIDE);
    // Filled although the row is hidden: ReadFields copies this field back on OK and would
    // otherwise replace the folder with whatever the control holds.
    SetDlgItemText(IDC_DOWNLOAD_FOLDER, m_strDownloadFolder);
    SetDlgItemText(IDC_CAPTURE_FOLDER, m_strCaptureFolder);
    return TRUE;
}

void CConfigDlg::ReadFields() {
    GetDlgItemText(IDC_DOWNLOAD_FOLDER, m_strDownloadFolder);
    GetDlgItemText(IDC_CAPTURE_FOLDER, m_strCaptureFolder);
}

void CConfigDlg::OnBrowseDownload() { Browse(IDC_DOWNLOAD_FOLDER, L"Download"); }

void CConfigDlg::OnBrowseCapture() { Browse(IDC_CAPTURE_FOLDER, L"Capture"); }

void CConfigDlg::Browse(UINT field, LPCWSTR name) {
    const CString title = LoadLangString(IDS_CHOOSE_FOLDER);
    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST item = SHBrowseForFolderW(&info);
    if (!item) return;
    wchar_t path[MAX_PATH] = {};
    const BOOL ok = SHGetPathFromIDListW(item, path);
    // The shell leaves the item list to the caller, so it is freed before either way out.
    CoTaskMemFree(item);
    if (!ok) return;
    SetDlgItemText(static_cast<int>(field), FolderBelow(path, name));
}

BOOL CSysConfig::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, kTemplate);
    SetDlgItemText(IDOK, LoadLangString(IDS_OK));
    SetDlgItemText(IDCANCEL, LoadLangString(IDS_CANCEL));
    if (m_page.Create(CConfigDlg::kTemplate, this)) {
        CRect client;
        GetClientRect(&client);
        client.bottom -= 40;
        m_page.MoveWindow(&client);
        m_page.ShowWindow(SW_SHOW);
    }
    return TRUE;
}

void CSysConfig::OnOK() {
    // Read before the base class ends the dialog, while the page's controls still exist.
    if (m_page.m_hWnd) m_page.ReadFields();
    CDialog::OnOK();
}
