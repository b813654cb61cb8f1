// The SD-card recording download dialog of one camera (or of a channel, whose parent camera is
// asked): the recording days, the camera's files of a day's time range, and the download of the
// ticked files into an output folder remembered in the program folder's "config.ini".
//
// The day query and the file search run on the dialog's command worker, so the dialog stays
// usable (and closable) while a camera is slow. The download runs on a worker of its own (see
// sd_download.h). One state decides what Download, the close box, Esc and the list do:
// idle, running (the worker fetches), stopping (the worker was told to end and its
// WM_DOWNLOAD_END is awaited with the message loop running).
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "afxwin.h"
#include "config_exchange.h"
#include "config_worker.h"
#include "list_ctrl_ex.h"
#include "sd_download.h"

class CIDevice;

class CAVDownloadDlg : public CDialog {
public:
    explicit CAVDownloadDlg(CIDevice* device, CWnd* pParent = nullptr);
    ~CAVDownloadDlg() override;

    enum class BatchState { kIdle, kRunning, kStopping };
    BatchState State() const { return state_; }
    const CString& OutputFolder() const { return m_outputFolder; }
    // Blocks until the day query and searches queued so far have run (tests).
    void WaitForQueries();

    static SdDownloadService service;
    // The button stays disabled this long after a batch.
    static constexpr UINT kRearmMs = 3000;

    CComboBox m_days;
    CListCtrlEx m_files;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnSearch();
    afx_msg void OnDownload();
    afx_msg void OnBrowse();
    afx_msg void OnOpenFolder();
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnFilesClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnFilesItemChanging(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnQueryDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDownloadProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDownloadFailed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDownloadEnd(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void ResolveOutputFolder();
    void SaveOutputFolder() const;
    // Queues the query on the command worker; its request number.
    int QueueQuery(const ConfigRequest& request);
    void ShowDays(const ConfigReply& reply);
    void ShowFiles(const ConfigReply& reply);
    void UpdateWaiting();
    // The job of the ticked rows; rows whose names are no plain file names fail at once.
    DownloadJob TakeJob();
    // Asks (string 406) and tells the worker to end; false when the operator keeps it running.
    bool ConfirmStop();
    void EndBatchSoon();
    int RowOf(LPARAM rowId) const;

    CIDevice* device_;  // not owned
    std::optional<ConfigTarget> target_;
    CString m_outputFolder;
    COleDateTime m_startTime;
    COleDateTime m_endTime;
    std::unique_ptr<ConfigWorker> queries_;
    std::set<int> pendingQueries_;
    int dayQuery_ = 0;
    int fileQuery_ = 0;  // the search whose reply fills the list; earlier ones are dropped
    int currentRow_ = -1;
    CString savedCaption_;
    BatchState state_ = BatchState::kIdle;
    bool closeAfterBatch_ = false;
    std::atomic<bool> running_{false};
    std::thread worker_;
};
