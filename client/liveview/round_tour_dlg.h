// CRoundTourDlg: edits the preset tour of one device - the ordered preset numbers a tour visits
// and the dwell time at each - and on OK stores them in the device's settings and hands the
// device to the registry. Shown modally by the PTZ panel for its bound device.
#pragma once

#include <optional>
#include <vector>

#include "afxwin.h"
#include "core/device.h"
#include "ptz_host.h"

class CRoundTourDlg : public CDialog {
public:
    explicit CRoundTourDlg(liveview::IPtzHost& host);

    int m_nPreset = 1;
    std::vector<int> m_tour;
    CIDevice* m_pDevice = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // OK saves and keeps the dialog open.
    void OnOK() override;

    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnPresetChange();
    DECLARE_MESSAGE_MAP()

private:
    void AppendRow(int number);
    void EnableSave(BOOL on);
    // The edit's number when it is above 0 and fits.
    std::optional<int> ReadPreset() const;

    liveview::IPtzHost& host_;
    CComboBox m_cbInterval;
    CListCtrl m_list;
};
