// CNVRChannelDlg: 24 numbered channel boxes of which at most four can be ticked (a fifth tick
// is taken back), kept as flags and a count for the query panel.
#pragma once

#include <array>

#include "afxwin.h"

class CNVRChannelDlg : public CDialog {
public:
    explicit CNVRChannelDlg(CWnd* pParent = nullptr);

    static constexpr int kChannels = 24;
    static constexpr int kMaxTicked = 4;

    std::array<BOOL, kChannels> channels{};
    int tickedCount = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnChannelClicked(UINT id);
    DECLARE_MESSAGE_MAP()
};
