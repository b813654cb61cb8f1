// Device connection pool and command exports.
#include "Pallox.h"

#include "device_pool.h"

using pallox::CTUTKDeviceConnectPool;

extern "C" {

// deviceId is the caller's key for the connection: Modify, Remove and NET_KEConfig take the same
// number.
bool NET_TUTKAddDeviceConnect(int deviceId, const char* did, const char* user, const char* password) {
    return CTUTKDeviceConnectPool::Instance().Add(deviceId, did, user, password);
}

bool NET_TUTKModifyDeviceConnect(int deviceId, const char* did, const char* user, const char* password) {
    return CTUTKDeviceConnectPool::Instance().Modify(deviceId, did, user, password);
}

bool NET_TUTKRemoveDeviceConnect(int deviceId) { return CTUTKDeviceConnectPool::Instance().Remove(deviceId); }

bool NET_KEConfig(int deviceId, const char* command, char* reply, int replySize) {
    auto device = CTUTKDeviceConnectPool::Instance().Find(deviceId);
    // A null reply is accepted only when replySize is 0 or less; null with a size of 256 returns
    // false before anything is exchanged.
    if (!device || !command || (!reply && replySize > 0)) return false;
    return device->Exchange(command, reply, replySize);
}

}  // extern "C"
