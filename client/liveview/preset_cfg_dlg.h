// CPresetCfgDlg: lists the PTZ presets of one channel of an NVR and lets the user add a named
// preset, rename one and delete the checked ones, all through the NVR operations of the
// channel's parent device. Shown modally by the PTZ panel.
#pragma once

#include "afxwin.h"
#include "core/device.h"
#include "ptz_host.h"

class CPresetCfgDlg : public CDialog {
public:
    CPresetCfgDlg(CIDevice* channel, liveview::IPtzHost& host);

    CString m_strName;
    BOOL m_bSelectAll = FALSE;
    CIDevice* m_pChannel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnAdd();
    afx_msg void OnModify();
    afx_msg void OnDelete();
    afx_msg void OnSelectAll();
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void AppendRow(int number, const CString& name);

    liveview::IPtzHost& host_;
    CListCtrl m_list;
};
