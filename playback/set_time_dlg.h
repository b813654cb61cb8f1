// CSetTimeDlg: picks the time of day the channel pane plays from (one time picker).
#pragma once

#include "afxwin.h"

class CSetTimeDlg : public CDialog {
public:
    explicit CSetTimeDlg(const COleDateTime& time, CWnd* pParent = nullptr);

    COleDateTime m_time;

    // The picked time of day in seconds.
    int SecondOfDay() const { return m_time.GetHour() * 3600 + m_time.GetMinute() * 60 + m_time.GetSecond(); }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
