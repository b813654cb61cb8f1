// The add-device dialog (dialog 155): collects and checks a new device's name, type and channel
// count, address, login, ports, relay and GUID; it creates nothing. The opener sets the mode
// (1 cameras, 2 RTSP servers, 3 NVRs), runs it and reads the values after OK.
#pragma once

#include "afxwin.h"

class CDeviceRegistry;

class CAddDev : public CDialog {
public:
    // registry: for the default name and the uniqueness of the name and the GUID.
    explicit CAddDev(const CDeviceRegistry& registry, CWnd* pParent = nullptr);

    int m_nMode = 1;
    int m_nDeviceType = 3;  // DeviceType
    int m_nChannelCount = 1;
    int m_nHostType = 1;       // 1 IP address, 2 domain
    int m_nRelayHostType = 1;  // 1 IP address, 2 domain
    int m_nTransport = 1;      // 0 UDP, 1 TCP
    DWORD m_dwIpAddress;
    CString m_strDomain;
    CString m_strRelayDomain;
    int m_nRtspPort = 554;
    CString m_strName;
    CString m_strUser;
    CString m_strPassword;
    DWORD m_dwRelayIp;
    BOOL m_bRelayEnabled = FALSE;
    int m_nRelayPort = 554;
    int m_nWebConnectMode = 0;  // 0 HTTP, 1 HTTPS
    CString m_strGuid;

    CComboBox m_cbType, m_cbChannels, m_cbTransport, m_cbWebMode;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The checks of OK: the dialog ends only with values the opener can take.
    void OnOK() override;
    afx_msg void OnByIp();
    afx_msg void OnByDomain();
    afx_msg void OnTypeChanged();
    afx_msg void OnChannelsChanged();
    afx_msg void OnTransportChanged();
    afx_msg void OnWebModeChanged();
    afx_msg void OnRelay();
    afx_msg void OnRelayByIp();
    afx_msg void OnRelayByDomain();
    DECLARE_MESSAGE_MAP()

private:
    void EnableRelayControls(BOOL enable);
    // The channel-count entries 1..count ("%2d"), `selected` chosen.
    void FillChannelCounts(int count, int selected);

    const CDeviceRegistry& registry_;
};
