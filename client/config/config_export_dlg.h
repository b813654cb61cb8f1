// The configuration export and import dialog: packs the chosen configuration files of the
// program folder into one ".cfg" file, or unpacks one into the program's "temp" folder for a
// later start to apply (config_archive). One operation at a time, on the UI thread.
#pragma once

#include "afxwin.h"
#include "lzss.h"

class CConfigExport : public CDialog {
public:
    explicit CConfigExport(CWnd* pParent = nullptr);

    // 1 on success, 0 after a failure (already shown).
    int ExportConfig(const CString& path);
    int ImportConfig(const CString& path);

    CProgressCtrl m_progress;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnExport();
    afx_msg void OnImport();
    DECLARE_MESSAGE_MAP()

private:
    // The chosen file's path, or "" (cancelled, or a name over 64 characters after string 134).
    CString ChooseFile(BOOL open);
    void Warn(const std::string& warning);

    LzssEncoder encoder_;
};
