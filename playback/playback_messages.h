// The window messages of Brindle's playback windows, the play commands the panes and the time
// line send the view, and the speed names the panes and the speed popup share.
#pragma once

#include "wintypes.h"

// Speed popup -> pane: wParam the chosen speed (-4..4).
constexpr UINT WM_SET_SPEED = 400;
// Device tree -> query panel: wParam 0, lParam the clicked item.
constexpr UINT WM_TREE_CHECK = 1128;
// Library callbacks -> the window given as a client's user value.
constexpr UINT WM_CLIP_PROGRESS = 1129;  // wParam status, lParam value
constexpr UINT WM_PLAY_EVENT = 1130;     // wParam the client, lParam value << 16 | kind
// Filter check box -> time line: wParam the control id, lParam the new state (0 or 1).
constexpr UINT WM_FILTER_CHECK = 1224;
// Position bar -> pane: wParam the position in seconds.
constexpr UINT WM_SEEK_TO = 1424;
// Panes, time line and speed picker -> view: wParam a PlayCommand, lParam its parameter.
constexpr UINT WM_PLAY_COMMAND = 10452;
// Search worker -> view: wParam the serial number of the finished search.
constexpr UINT WM_SEARCH_DONE = 10460;
// Channel pane -> view: what was asked to play does not play (nothing opened, refused, given
// up); the view's clock stops.
constexpr UINT WM_PLAY_FAILED = 10461;

enum PlayCommand : int {
    kPlayStart = 0,
    kPlayPauseToggle = 1,
    kPlayStop = 2,
    kPlayLeaveStep = 3,
    kPlayGoTo = 4,
    kPlayStep = 5,
    kPlaySpeed = 6,
    kPlayFullScreen = 7,
    kPlaySound = 9,
    kPlaySnapshot = 10,
    kPlayChannel = 11,
    kPlayClipStart = 12,
    kPlayClipEnd = 13,
    kPlayForward = 15,
    kPlayBack = 16,
};

// Playback rates are 2 to the power of the speed.
constexpr int kMinSpeed = -4;
constexpr int kMaxSpeed = 4;
// "16x" ... "1x" ... "1/16x", indexed by 4 - speed.
LPCWSTR SpeedName(int speed);
