// The record page of the local settings (dialog 132): the record disks with their sizes, the
// record file length, the free space kept per disk, what happens when the disks are full, the
// snapshot folder and the retention days. It edits a copy of the main window's SoftConfig.
//
// The disk sizes are probed off the window's thread (disk_list.h): a drive that does not answer
// in time is listed without sizes.
#pragma once

#include "afxwin.h"
#include "core/disk_list.h"
#include "core/settings.h"

class CLocalRecord : public CPropertyPage {
public:
    explicit CLocalRecord(SoftConfig& settings, DriveProbe probe = ProbeDrive);

    // The controls into the copy. FALSE, the copy unchanged and the page open, for a retention
    // outside 0 to 600 (the framework's range message) or when no disk is chosen (string 203).
    BOOL SaveSettings();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnStopRecording();
    afx_msg void OnDeleteOldest();
    afx_msg void OnDeleteByDay();
    afx_msg void OnDeleteByFile();
    afx_msg void OnReservedSpaceChange();
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    void FillDisks();
    void ShowDeleteOptions(bool deleteRadios, bool volume);

    SoftConfig& settings_;
    const DriveProbe probe_;
    CListCtrl disks_;
    CComboBox duration_, deleteVolume_;
    CImageList icons_;
    // The values the edits exchange.
    int m_nReservedSpace = 0;
    int m_nRecordRetention = 0;
    int m_nAlarmRecordRetention = 0;
    CString m_strCaptureDir;
    // The reserved space's last valid text, which a wrong change gives back.
    CString reservedText_;
};
