// The local settings (dialog 272): the software page and the record page on two tabs, over a
// copy of the main window's settings block. OK writes both pages into the copy (the record page
// may refuse and keep the dialog open) and only then applies the resend flag, to the process
// and to [client] "Resend" of Data\config.ini; Cancel leaves everything as it was.
#pragma once

#include "afxwin.h"
#include "local_config.h"
#include "local_record.h"

class CSystemConfig : public CDialog {
public:
    // The copy the pages edit: the main window's SoftConfig and LocalSettings.
    CSystemConfig(SoftConfig& record, LocalSettings& local, CWnd* pParent = nullptr,
                  DriveProbe probe = ProbeDrive);

    CLocalConfig m_localPage;
    CLocalRecord m_recordPage;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnTabChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void ShowPage(int index);

    BOOL resend_;
    CTabCtrl tabs_;
};
