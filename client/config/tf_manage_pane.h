// The SD-card page (tab 4): the state, capacity and free space of the camera's memory card, and
// its formatting (only a card in the normal state may be formatted).
#pragma once

#include "config_pane.h"

class CTFManagePane : public CConfigPane {
public:
    explicit CTFManagePane(IConfigHost& host);

    CString m_strState;
    CString m_strCapacity;
    CString m_strFreeSpace;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void LoadFromCamera() override;
    // Nothing to write: OK on this page sends nothing.
    void SaveToCamera() override {}

    afx_msg void OnFormat();
    DECLARE_MESSAGE_MAP()
};
