// The camera page (dialog 227): one P2P camera's settings inside the device configuration
// window, beside what every device page has. The window loads a camera into it (SetDevice);
// Save checks everything the operator typed first (names, GUID, ports, relay domain), then
// writes it to the device and has the window apply and store it.
#pragma once

#include "device_page.h"

class CIPCamProperty : public CDevicePage {
public:
    CIPCamProperty(CDeviceRegistry& registry, const UserSession& session);

    // Loads the device, clearing its change bits; null changes nothing.
    void SetDevice(CIDevice* device);

    // Whether a relay domain resolves; run off the UI thread while the page waits.
    using HostCheck = BOOL (*)(LPCWSTR host);
    void SetHostCheck(HostCheck check) { hostCheck_ = check; }

    CString m_strName, m_strUser, m_strPassword, m_strDescription, m_strGuid, m_strRelayDomain;
    DWORD m_dwRelayIp = 0;
    int m_nRtspPort = 554;
    int m_nRelayPort = 0;
    int m_nHostType = 1, m_nRelayHostType = 1;
    BOOL m_bRelayEnabled = FALSE;

    CComboBox m_cbTransport;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSave() override;
    afx_msg void OnByIp();
    afx_msg void OnByDomain();
    afx_msg void OnRelay();
    afx_msg void OnRelayByIp();
    afx_msg void OnRelayByDomain();
    DECLARE_MESSAGE_MAP()

private:
    // Runs hostCheck_ on a thread of its own while this thread handles messages; a hanging
    // check never freezes the window.
    BOOL ResolvesWhileWaiting(const CString& host);
    void EnableRelayControls(BOOL enable);

    HostCheck hostCheck_;
};
