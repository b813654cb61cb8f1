// What the PTZ panel and its two dialogs ask of the main window.
#pragma once

#include "core/device.h"
#include "wintypes.h"

namespace liveview {

class WallSet;

class IPtzHost {
public:
    virtual ~IPtzHost() = default;
    // The device of the selected tile of the current monitor's pane; NULL when there is none.
    virtual CIDevice* SelectedDevice() = 0;
    // The registry's modify operation, after a device's settings changed.
    virtual void ModifyDevice(CIDevice* device) = 0;
    // The program's error box.
    virtual void ShowErrorBox(LPCWSTR text) = 0;
};

// The device of the selected tile of the pane on `monitor` (a main window's SelectedDevice):
// NULL when no wall is on that monitor.
CIDevice* SelectedTileDevice(const WallSet& walls, int monitor);

}  // namespace liveview
