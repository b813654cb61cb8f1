// The Wi-Fi page (tab 0): the network the camera is joined to and the networks it sees; the
// operator picks one, types its password and sends the camera there.
#pragma once

#include "config_pane.h"

class CWifiConfigPane : public CConfigPane {
public:
    explicit CWifiConfigPane(IConfigHost& host);

    CListCtrl m_networks;
    CComboBox m_encryption;  // not shown: its item data is the "encryption" sent
    CString m_strSsid;
    CString m_strPassword;
    CString m_strState;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void LoadFromCamera() override;
    void SaveToCamera() override;

    afx_msg void OnNetworkClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void ReadJoinedNetwork(const ConfigReply& reply);
    void ListNetworks(const ConfigReply& reply);
    // Selects the encryption entry whose text begins with the name (none for no entry).
    void SelectEncryption(const CString& name);

    CString joinedSsid_;
    int connected_ = -1;
};
