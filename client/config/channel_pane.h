// The channel page (dialog 157): one channel's own settings (its description and number beside
// what every device page has; the name is shown, not edited). Its login, address and relay are
// its camera's, edited on the camera page. The configuration window holds no such page: the
// page is there for a window that loads a channel into it (SetChannel).
#pragma once

#include "device_page.h"

class CChannelProperty : public CDevicePage {
public:
    CChannelProperty(CDeviceRegistry& registry, const UserSession& session);

    // Loads the channel, clearing its change bits; null changes nothing.
    void SetChannel(CIDevice* channel);

    CString m_strName, m_strDescription;
    int m_nChannelNum = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSave() override;
};
