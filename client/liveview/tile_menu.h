// What the tile menu shows for a tile, as a plan the pane applies to the loaded menu: which
// pop-up of the context menu, the tour item inserted on top, and the items removed, disabled and
// checked. Built from the tile's state, the play mode and the operator's rights (checked without
// a message: they only decide what the menu offers).
#pragma once

#include <vector>

#include "core/user_rights.h"
#include "wintypes.h"

namespace liveview {

inline constexpr int kTourPopup = 6;
inline constexpr int kFreePopup = 7;

struct TileMenuState {
    int playMode = 1;
    bool tourPaused = false;  // the between-groups tour (play mode 2)
    int tileTour = -1;        // the tile's own tour (play mode 3): -1 none, 0 running, 1 paused
    bool hasDevice = false;
    bool online = false;
    bool recording = false;
    bool sound = false;
    bool talk = false;
    int viewStream = 1;
    bool hasLastDevice = false;
    UserRights rights = 0;
    int layout = 9;
    int monitor = 0;
    bool fullScreen = false;
    bool playBar = true;
    bool keepAspect = false;
};

struct TileMenuPlan {
    int popup = kFreePopup;
    UINT tourItemText = 0;  // string of the pause/resume item inserted at the top; 0: none
    bool dropLeadingSeparator = false;
    bool layoutPopupDisabled = false;
    std::vector<UINT> removed;  // removing them leaves no doubled separator behind (the pane's job)
    std::vector<UINT> disabled;
    std::vector<UINT> checked;
};

TileMenuPlan PlanTileMenu(const TileMenuState& state);

}  // namespace liveview
