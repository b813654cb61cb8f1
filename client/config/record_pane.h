// The recording page (tab 2): the camera's own recording on or off and its daily window. The
// camera's record duration, cover and channel number have no control: the page sends back what
// the camera reported.
#pragma once

#include "config_pane.h"

class CRecordConfigPane : public CConfigPane {
public:
    explicit CRecordConfigPane(IConfigHost& host);

    BOOL m_bRecording = FALSE;
    COleDateTime m_startTime;
    COleDateTime m_endTime;
    int m_nRecordDuration = 600;
    int m_nCover = 1;
    int m_nChannel = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadFromCamera() override;
    void SaveToCamera() override;
};
