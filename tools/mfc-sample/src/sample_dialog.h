// The sample's main dialog: an output folder and interval exchanged with DDX/DDV, a format combo
// filled from the template, a list of files that a worker thread finds and posts by index, a
// progress bar a timer advances, a bitmap button, and Scan/Start buttons whose states follow
// the dialog at idle (CCmdUI).
#pragma once

#include "afxwin.h"

// A worker posts one of these per file found (wParam: its index), then one with wParam -1.
constexpr UINT WM_SAMPLE_FILE = WM_APP + 1;

class CSampleDlg : public CDialog {
public:
    CSampleDlg();
    ~CSampleDlg() override;

    // Scan, convert and close by itself (Scan, then Start once the files are in, then OK when the
    // progress is full); with a picture path, the dialog is saved there before it closes.
    bool autoRun = false;
    CString picturePath;

    // Exchanged with the controls.
    CString m_folder = L"D:\\Videos";
    int m_interval = 1;
    int m_format = 1;
    int m_loop = 0;

    // What happened, for whoever ran the dialog.
    int filesFound = 0;
    int filesDone = 0;
    bool sawStopText = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnScan();
    afx_msg void OnStart();
    afx_msg void OnFormatChange();
    afx_msg void OnFolderChange();
    afx_msg void OnFileClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnFileFound(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateScan(CCmdUI* pCmdUI);
    afx_msg void OnUpdateStart(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void Finish();
    void SavePicture();

    CListCtrl files_;
    CComboBox format_;
    CProgressCtrl progress_;
    CBitmapButton picture_;
    CStatic status_;
    CStatic icon_;
    CImageList images_;
    CWinThread* scanner_ = nullptr;
    bool scanning_ = false;
    bool running_ = false;
};
