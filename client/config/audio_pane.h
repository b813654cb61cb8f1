// The audio page (tab 3): the camera's microphone and speaker, and the codec and resolution of
// its main and sub stream, chosen among those the camera offers.
#pragma once

#include "config_pane.h"

class CAudioConfigPane : public CConfigPane {
public:
    explicit CAudioConfigPane(IConfigHost& host);

    BOOL m_bMicrophone = FALSE;
    BOOL m_bSpeaker = FALSE;
    CComboBox m_mainCodec;
    CComboBox m_subCodec;
    CComboBox m_mainResolution;
    CComboBox m_subResolution;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void LoadFromCamera() override;
    void SaveToCamera() override;
};
