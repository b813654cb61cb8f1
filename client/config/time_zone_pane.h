// The time page (tab 5): the camera's date and time as it reports them, and its time zone among
// 30; saving sends the zone with the computer's current time, which sets the camera's clock.
#pragma once

#include "config_pane.h"

class CTimeZoneConfigPane : public CConfigPane {
public:
    explicit CTimeZoneConfigPane(IConfigHost& host);

    CComboBox m_zones;
    CString m_strDeviceTime;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void LoadFromCamera() override;
    void SaveToCamera() override;
};
