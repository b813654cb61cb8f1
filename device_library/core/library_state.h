// Process-wide values of the library: the host's callbacks and windows, the retry policy, the
// program folder. Written by the host's thread during start-up, read by worker threads.
#pragma once

#include "Pallox.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace pallox {

struct LibraryGlobals {
    std::atomic<ClientEventCallback> clientCallback{nullptr};
    std::atomic<ClipCallback> clipCallback{nullptr};
    std::atomic<DiscoverCallback> discoverCallback{nullptr};
    std::atomic<uint32_t> poolMessageBase{0};
    std::atomic<uint32_t> poolWindow{0};
    std::atomic<uint32_t> hostValue{0};
    std::atomic<int> retries{1};  // -1 unlimited
    std::atomic<int> reconnectSeconds{10};
    std::atomic<int> connectWaitSeconds{5};  // accepted, not used
    std::atomic<bool> started{false};        // NET_Startup succeeded; clients may start

    std::mutex folderLock;
    std::string programFolder;  // the host program's folder, ending in a separator
};

LibraryGlobals& Globals();

// The P2P service initialisation string: $PX_P2P_INIT_STRING when set, else the default
// service on loopback.
const char* P2PInitString();

// Reports a client event: to the host's callback when one is registered (anything it throws is
// swallowed), else kinds 1 and 6 are posted to the client's notify window.
void NotifyClient(NET_CLIENT client, const ClientStartParams& params, int kind, int value);

// Monotonic milliseconds truncated to 32 bits.
uint32_t TickCount();

// Posts a connection-pool event for a device to the pool window, when one is set; reason is the
// lParam (NET_LINK_* with NET_DEVICE_CONNECTING).
void NotifyDeviceLink(int deviceId, uint32_t linkEvent, uint32_t reason = 0);

}  // namespace pallox
