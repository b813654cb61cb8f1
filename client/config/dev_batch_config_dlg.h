// The batch configuration (dialog 271): one motion linkage, alarm-input linkage, recording
// schedule or live-view performance applied to every checked device of the mode's list with
// one Save each. Each Save acts on the registry's devices at once; only a click runs it (Enter
// applies nothing).
#pragma once

#include "afxwin.h"
#include "rule_ctrl.h"

class CDeviceRegistry;
class CIDevice;
class UserSession;

class CDevBatchConfig : public CDialog {
public:
    CDevBatchConfig(CDeviceRegistry& registry, const UserSession& session, CWnd* pParent = nullptr);

    int m_nMode = 1;  // 1 cameras, 2 RTSP servers, 3 NVRs

    CListCtrl m_list;
    CComboBox m_cbMotion, m_cbInput, m_cbSchedule;
    CRuleCtrl m_ruler;

protected:
    BOOL OnInitDialog() override;
    // Enter outside a button does nothing here.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    afx_msg void OnSelectAll();
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDefaultPerformance();
    afx_msg LRESULT OnRulePosChange(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    bool ListsDevice(const CIDevice* device) const;
    void ShowPerformance(int performance);
    void ShowRuler(BOOL show);
    // Sets the one value on every checked device and has the registry apply and store it.
    template <typename Apply>
    void SaveToChecked(int button, Apply apply);

    CDeviceRegistry& registry_;
    const UserSession& session_;
    bool allChecked_ = false;
};
