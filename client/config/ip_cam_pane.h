// The camera page (dialog 227): one P2P camera's settings inside the device configuration
// window. The window loads a camera into it (SetDevice); Save checks everything the operator
// typed first, then writes it to the device and has the window apply and store it. A pane, not
// a dialog of its own: Enter and Esc never end it, and only a click on Save saves.
#pragma once

#include <vector>

#include "afxwin.h"
#include "rule_ctrl.h"

class CDeviceRegistry;
class CDevConfigPane;
class CIDevice;
class UserSession;

class CIPCamProperty : public CDialog {
public:
    CIPCamProperty(CDeviceRegistry& registry, const UserSession& session);

    // Creates the page as a hidden child of the window, which applies its saves.
    BOOL CreatePage(CDevConfigPane* owner);
    // Loads the device, clearing its change bits; null changes nothing.
    void SetDevice(CIDevice* device);
    // Forgets the device, which is about to go: nothing can be written to it any more.
    void ClearDevice() { device_ = nullptr; }
    CIDevice* Device() const { return device_; }

    // Whether a relay domain resolves; run off the UI thread while the page waits.
    using HostCheck = BOOL (*)(LPCWSTR host);
    void SetHostCheck(HostCheck check) { hostCheck_ = check; }

    CString m_strName, m_strUser, m_strPassword, m_strDescription, m_strGuid, m_strRelayDomain;
    DWORD m_dwRelayIp = 0;
    int m_nRtspPort = 554;
    int m_nRelayPort = 0;
    int m_nHostType = 1, m_nRelayHostType = 1;
    BOOL m_bRelayEnabled = FALSE, m_bDefaultPerformance = FALSE, m_bAutoPoll = FALSE;

    CComboBox m_cbTransport, m_cbMotion, m_cbInput, m_cbSchedule, m_cbPlayStream, m_cbRecordStream;
    CComboBox m_cbPollInterval, m_cbSpeed;
    CRuleCtrl m_ruler;
    CListCtrl m_lstPresets;

protected:
    BOOL OnInitDialog() override;
    // Enter outside a button does nothing on the page.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Save is the click on button 1; any other IDOK or IDCANCEL (Enter, Esc) does nothing.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnSave();
    afx_msg void OnChanged(UINT id);
    afx_msg void OnByIp();
    afx_msg void OnByDomain();
    afx_msg void OnRelay();
    afx_msg void OnRelayByIp();
    afx_msg void OnRelayByDomain();
    afx_msg void OnDefaultPerformance();
    afx_msg void OnAddPreset();
    afx_msg void OnDeletePreset();
    afx_msg void OnPresetNumberChanged();
    afx_msg LRESULT OnRulePosChange(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Runs hostCheck_ on a thread of its own while this thread handles messages; a hanging
    // check never freezes the window.
    BOOL ResolvesWhileWaiting(const CString& host);
    void EnableRelayControls(BOOL enable);
    void ShowPerformanceRuler(BOOL show);
    void EnableSave(BOOL enable);

    CDeviceRegistry& registry_;
    const UserSession& session_;
    CDevConfigPane* owner_ = nullptr;
    CIDevice* device_ = nullptr;
    std::vector<int> presets_;
    int presetNumber_ = 1;
    HostCheck hostCheck_;
};
