// The settings dialog: CSysConfig (OK and Cancel) holding the page CConfigDlg with the download
// and capture folders. The fields are read-only; the browse buttons choose a folder, below
// which "Download" or "Capture" is the folder taken. Only the capture row is shown.
#pragma once

#include "afxwin.h"

// The folder a browse button yields for a chosen folder: a drive root ("D:\") gets the name
// appended, any other folder a backslash and the name.
CString FolderBelow(const CString& chosen, LPCWSTR name);

class CConfigDlg : public CDialog {
public:
    CConfigDlg() : CDialog(kTemplate) {}
    static constexpr UINT kTemplate = 184;

    BOOL OnInitDialog() override;
    // The fields back into the members.
    void ReadFields();

    CString m_strDownloadFolder;
    CString m_strCaptureFolder;

protected:
    // Enter and Escape inside the page are the dialog's around it.
    void OnOK() override { GetParent()->SendMessage(WM_COMMAND, IDOK); }
    void OnCancel() override { GetParent()->SendMessage(WM_COMMAND, IDCANCEL); }
    afx_msg void OnBrowseDownload();
    afx_msg void OnBrowseCapture();
    DECLARE_MESSAGE_MAP()

private:
    void Browse(UINT field, LPCWSTR name);
};

class CSysConfig : public CDialog {
public:
    explicit CSysConfig(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    static constexpr UINT kTemplate = 188;

    BOOL OnInitDialog() override;
    void OnOK() override;

    CConfigDlg m_page;
};
