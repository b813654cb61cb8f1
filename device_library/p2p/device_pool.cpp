/*
 * Keeps one lazily created pool for the process and maps device ids to running connections. A
 * device enters the map only after its thread has started, and leaves it before its thread is
 * waited for. Creation and destruction of the pool have a lock of their own, separate from the one
 * on the map.
 */
#include "device_pool.h"

namespace pallox {
namespace {

std::mutex gPoolCreation;
std::unique_ptr<CTUTKDeviceConnectPool> gPool;

void StopAll(const std::vector<std::shared_ptr<CTUTKDeviceConnect>>& devices) {
    // Ask every thread first so that they wind down together, then wait for each.
    for (const auto& device : devices) device->StopSoon();
    for (const auto& device : devices) device->Stop();
}

// Constructing a std::string from a null pointer is undefined, so null counts as an empty string.
std::string Text(const char* s) { return s ? s : ""; }

}  // namespace

// The lock covers creation only; the returned reference is good until Destroy.
CTUTKDeviceConnectPool& CTUTKDeviceConnectPool::Instance() {
    std::lock_guard lock(gPoolCreation);
    if (!gPool) gPool = std::make_unique<CTUTKDeviceConnectPool>();
    return *gPool;
}

void CTUTKDeviceConnectPool::Destroy() {
    std::unique_ptr<CTUTKDeviceConnectPool> pool;
    {
        std::lock_guard lock(gPoolCreation);
        // Moving the pool out under the lock lets a concurrent Instance call create a new one
        // without waiting for the old threads. A second Destroy finds nothing and returns.
        pool = std::move(gPool);
    }
    if (pool) StopAll(pool->TakeAll());
}

std::vector<std::shared_ptr<CTUTKDeviceConnect>> CTUTKDeviceConnectPool::TakeAll() {
    std::lock_guard lock(lock_);
    std::vector<std::shared_ptr<CTUTKDeviceConnect>> all;
    for (auto& entry : devices_) all.push_back(std::move(entry.second));
    // The moved-from entries hold null pointers and must not stay behind.
    devices_.clear();
    return all;
}

std::shared_ptr<CTUTKDeviceConnect> CTUTKDeviceConnectPool::StartDevice(int deviceId, const char* did,
                                                                        const char* user,
                                                                        const char* password) {
    auto device = std::make_shared<CTUTKDeviceConnect>(deviceId, Text(did), Text(user), Text(password));
    if (device->Start() < 0) return nullptr;
    return device;
}

bool CTUTKDeviceConnectPool::Add(int deviceId, const char* did, const char* user, const char* password) {
    std::lock_guard lock(lock_);
    // A known id is refused even when the login differs, and its running device is left alone; a
    // new login goes through Modify.
    if (devices_.count(deviceId)) return false;
    auto device = StartDevice(deviceId, did, user, password);
    if (!device) return false;
    devices_.emplace(deviceId, std::move(device));
    return true;
}

bool CTUTKDeviceConnectPool::Modify(int deviceId, const char* did, const char* user, const char* password) {
    std::shared_ptr<CTUTKDeviceConnect> old;
    bool started = false;
    {
        std::lock_guard lock(lock_);
        auto it = devices_.find(deviceId);
        if (it == devices_.end()) return false;
        // An unchanged login counts as success and keeps the open session.
        if (it->second->SameLogin(Text(did), Text(user), Text(password))) return true;
        // The old login falls silent before the new one starts, so the host's last link state
        // is always the new device's.
        it->second->StopSoon();
        auto device = StartDevice(deviceId, did, user, password);
        // The old device is kept past the lock so that the wait for its thread, up to a reply
        // time-out, does not block the pool.
        old = std::move(it->second);
        started = device != nullptr;
        // Without a thread for the new login the device leaves the pool rather than stay stopped.
        if (started)
            it->second = std::move(device);
        else
            devices_.erase(it);
    }
    old->Stop();
    // False here means that the new thread failed to start; by then the old device is stopped and
    // gone as well.
    return started;
}

bool CTUTKDeviceConnectPool::Remove(int deviceId) {
    std::shared_ptr<CTUTKDeviceConnect> removed;
    {
        std::lock_guard lock(lock_);
        auto it = devices_.find(deviceId);
        if (it == devices_.end()) return false;
        removed = std::move(it->second);
        devices_.erase(it);
    }
    removed->Stop();
    return true;
}

std::shared_ptr<CTUTKDeviceConnect> CTUTKDeviceConnectPool::Find(int deviceId) {
    std::lock_guard lock(lock_);
    auto it = devices_.find(deviceId);
    // The caller's copy keeps the object alive after the lock is released, even if the device is
    // removed meanwhile.
    return it == devices_.end() ? nullptr : it->second;
}

}  // namespace pallox
