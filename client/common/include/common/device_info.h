// The settings record of a device or channel, as Ostrel's device objects hold it and as
// Brindle builds it from the store's device rows. A plain value: copies copy the texts and the
// preset list.
#pragma once

#include <vector>

#include "cstring.h"

enum DeviceType : int {
    kDeviceDvs = 1,         // video server with up to four channels
    kDeviceChannel = 2,     // one channel of a device
    kDeviceIpCamera = 3,    // the cameras of this system
    kDeviceRtspServer = 4,  // never created; channel code and the registry still tell it apart
    kDeviceNvr = 5,         // likewise
};

enum ConnectState : int {
    kConnectNotReported = -1,
    kConnecting = 0,
    kOnline = 1,
    kLoginFailed = 2,
};

constexpr int kAlarmLinkageSlots = 8;

struct DeviceInfo {
    DeviceType type = kDeviceChannel;
    int id = 0;
    int parentId = 0;
    int channelNum = 0;  // 0 for a camera: its streams are 0 (main) and 4 (sub)
    int channelCount = 0;
    int parentRegionId = 0;
    int hostType = 1;  // 1 IP address (or P2P UID), 2 domain name
    CString host;      // for the cameras of this system the P2P UID
    CString altHost;
    int transport = 1;
    int httpPort = 80;
    int rtspPort = 554;
    CString name;
    CString description;
    CString user;
    CString password;
    int playStreamMode = 0;    // 0 main, 1 sub
    int recordStreamMode = 0;  // 0 main, 1 sub
    int manualRecord = 0;
    int recordScheduleId = 0;
    int alarmLinkage[kAlarmLinkageSlots] = {};  // [0] motion, [1] alarm input
    int spare2 = 0;
    int spare3 = -1;
    int relayHostType = 1;
    int relayOn = 0;
    CString relayHost;
    int relayPort = 554;
    int spare1 = 0;
    ConnectState connectState = kConnectNotReported;
    int performance = 0;  // live-view latency budget in ms: 0 no limit, negative automatic
    std::vector<int> ptzPresets;
    int ptzSpeed = 16;
    int ptzPollInterval = 5;
    int ptzEnableAutoPoll = 0;
    int nvrLinkFlag = 0;
    int webConnectMode = 0;  // 0 HTTP, 1 HTTPS
};
