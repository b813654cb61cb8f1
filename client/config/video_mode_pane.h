// The night-vision page (tab 8): one of the camera's three night-vision modes.
#pragma once

#include "config_pane.h"

class CVideoModeConfigPane : public CConfigPane {
public:
    explicit CVideoModeConfigPane(IConfigHost& host);

protected:
    void LoadFromCamera() override;
    void SaveToCamera() override;
};
