// The alarm page (tab 1): whether the camera's alarm is armed, its sensitivity, what it does when
// it triggers and the time of day in which it is armed.
#pragma once

#include "config_pane.h"

class CAlarmConfigPane : public CConfigPane {
public:
    explicit CAlarmConfigPane(IConfigHost& host);

    BOOL m_bArmed = FALSE;
    BOOL m_bBuzzer = FALSE;
    BOOL m_bRecord = FALSE;
    BOOL m_bPushMessage = FALSE;
    COleDateTime m_startTime;
    COleDateTime m_endTime;
    CComboBox m_level;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void LoadFromCamera() override;
    void SaveToCamera() override;
};
