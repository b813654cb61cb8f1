// The pool of registered devices: one CTUTKDeviceConnect per device id.
//
// The pool lock guards only the map. Devices are shared: a device that is removed or replaced
// while a host thread is inside NET_KEConfig for it stays alive until that call returns, and
// its thread is stopped after the lock is released, so the pool never waits for a device
// thread while holding its lock.
#pragma once

#include "device_connect.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace pallox {

class CTUTKDeviceConnectPool {
public:
    // The pool, created on first use.
    static CTUTKDeviceConnectPool& Instance();
    // Stops every device thread, frees the devices and the pool; the next use creates a new one.
    static void Destroy();

    bool Add(int deviceId, const char* did, const char* user, const char* password);
    bool Modify(int deviceId, const char* did, const char* user, const char* password);
    bool Remove(int deviceId);
    std::shared_ptr<CTUTKDeviceConnect> Find(int deviceId);

private:
    std::shared_ptr<CTUTKDeviceConnect> StartDevice(int deviceId, const char* did, const char* user,
                                                    const char* password);
    std::vector<std::shared_ptr<CTUTKDeviceConnect>> TakeAll();

    std::mutex lock_;
    std::map<int, std::shared_ptr<CTUTKDeviceConnect>> devices_;
};

}  // namespace pallox
