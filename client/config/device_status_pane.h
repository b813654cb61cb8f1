// The device status page (tab 7, shown first): the camera's identifier, model and firmware
// version, and its maintenance: factory reset clearing or keeping the Wi-Fi settings, firmware
// upload, and a reboot button that has no command to send.
#pragma once

#include "config_pane.h"

class CDeviceStatusPane : public CConfigPane {
public:
    explicit CDeviceStatusPane(IConfigHost& host);

    CString m_strIdentifier;
    CString m_strModel;
    CString m_strFirmware;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadFromCamera() override;
    // Nothing to write: OK only disables itself.
    void SaveToCamera() override { EnableHostButton(IDOK, false); }

    afx_msg void OnResetClearingWifi();
    afx_msg void OnResetKeepingWifi();
    afx_msg void OnUploadFirmware();
    afx_msg void OnReboot() {}
    DECLARE_MESSAGE_MAP()

private:
    void Reset(bool clearWifi);
};
