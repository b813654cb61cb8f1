// Quillet's main dialog: the list of record files, the output folder, and up to six
// conversions at a time through the device library's clip export.
//
// Timer 1 starts the list's rows in order, at most one a second and at most six at once;
// Stop pauses the running jobs and Start resumes them. Each job's AVI goes to
// "<output folder>\AV_<today>\<file name>.avi", with " (2)", " (3)", ... when that file exists
// or another job writes it, and is reported "OK" only once the library has finished it.
#pragma once

#include <array>
#include <vector>

#include "afxwin.h"
#include "clip_jobs.h"

class CQuilletDlg : public CDialog {
public:
    explicit CQuilletDlg(CWnd* pParent = nullptr, const ClipLibrary& library = ClipLibrary());
    ~CQuilletDlg() override;

    // The files of one Add, in the chooser's order: each path no row holds yet is inserted at
    // the row count from before, so they follow the existing rows in reverse order.
    void AddFiles(const std::vector<CString>& paths);

    // For tests and the status of the window.
    bool IsRunning() const { return running_; }
    int NextRow() const { return nextRow_; }
    int RunningJobs() const;
    const JobSlot& Slot(int index) const { return slots_[static_cast<size_t>(index)]; }

    // The output folder shown (the edit's text).
    CString OutputFolder() const;

    // Delete runs Delete (outside the output folder's edit); Enter and Esc do nothing.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}

    afx_msg void OnAdd();
    afx_msg void OnChooseFolder();
    afx_msg void OnStartStop();
    afx_msg void OnDelete();
    afx_msg void OnOpen();
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnClipStatus(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Pause();
    void Resume();
    void StartRow(JobSlot& slot, int row);
    void StopJob(JobSlot& slot);
    void StopAllJobs();
    CString TargetFor(const CString& source) const;
    void SetStatusText(int row, const CString& text);

    ClipLibrary library_;
    CListCtrl files_;
    CComboBox format_;
    CString m_outPath;
    std::array<JobSlot, kJobSlots> slots_;
    int nextRow_ = 0;
    bool running_ = false;
};
