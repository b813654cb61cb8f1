// The device tree's state image of a device item, by the device's view, the event code and its
// connection state.
#pragma once

#include "common/device_info.h"

namespace liveview {

// Codes: 0 view started, 2 view stopped, 4 recording stopped (WM_DEVICE_STATE), 7 online,
// 8 connecting, 9 login failed (connection events).
inline constexpr int kItemImageOther = 2;
inline constexpr int kItemImagePlaying = 4;
inline constexpr int kItemImageOnline = 8;
inline constexpr int kItemImageConnecting = 9;
inline constexpr int kItemImageLoginFailed = 10;

int TreeStateImage(bool playing, int code, ConnectState state);

}  // namespace liveview
