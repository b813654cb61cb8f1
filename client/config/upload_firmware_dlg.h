// The firmware upload dialog: sends a firmware file to a camera through the library's upload
// service on a worker thread and shows its progress. Ends with OK once the upload reached 100
// percent, with 0 (after string 345) when it failed, was refused or was cancelled.
//
// The worker reports by posted messages only. While it runs, Enter does nothing and Esc or the
// close box ask (string 406) before stopping it; the dialog then ends on the worker's last
// message, with its message loop running meanwhile.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "Pallox.h"
#include "afxwin.h"
#include "config_exchange.h"

class CIDevice;

constexpr UINT WM_UPLOAD_PROGRESS = 2030;  // wParam: percent 1..100, higher than posted before
constexpr UINT WM_UPLOAD_FAILED = 2031;
constexpr UINT WM_UPLOAD_DONE = 2032;

// The library's upload service (tests replace it).
struct FirmwareUploadService {
    std::function<NET_TRANSFER(const char* uid, const char* user, const char* password, const char* path)>
        start;
    std::function<bool(NET_TRANSFER transfer, int waitMs, int* percent)> wait;
    std::function<bool(NET_TRANSFER transfer)> stop;
};

class CUploadFrmwareDlg : public CDialogEx {
public:
    CUploadFrmwareDlg(CIDevice* device, const CString& path, CWnd* pParent = nullptr);
    ~CUploadFrmwareDlg() override;

    // Start attempts of a refused upload, and the pause between two of them.
    static constexpr int kStartAttempts = 5;
    static constexpr DWORD kAttemptPauseMs = 2000;

    static FirmwareUploadService service;

    CProgressCtrl m_progress;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnClose();
    afx_msg LRESULT OnUploadProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUploadFailed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUploadDone(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Upload(HWND dialog, ConfigTarget target, std::string path);
    // Joins the ended worker; the dialog's result follows.
    void JoinWorker();

    CIDevice* device_;  // not owned
    CString path_;
    std::atomic<bool> running_{false};
    std::thread worker_;
};
