// The devices registered by this process, their accept queues, and the loop-side links that
// take their sessions in.
#pragma once

#include "session.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace px::p2p {

class DeviceLink;

struct Device {
    int handle = -1;
    std::string did;
    // Guarded by the registry's lock.
    bool live = false;           // registered with p2pd and taking sessions
    int error = 0;               // P2P_ERR_REGISTRATION_LOST / P2P_ERR_UNREGISTERED once it ended
    bool errorReported = false;  // the end was handed to an accept of any device
    std::deque<int> accepted;    // sessions not yet handed out by P2P_DeviceAccept
    std::set<int> sessions;      // every open session of the device
    std::shared_ptr<DeviceLink> link;
};

class DeviceRegistry {
public:
    static DeviceRegistry& instance();

    // Holds did for a registration in progress; null when a device of this process holds it.
    std::shared_ptr<Device> reserve(const std::string& did);
    void goLive(const std::shared_ptr<Device>& device, std::shared_ptr<DeviceLink> link);
    void drop(const std::shared_ptr<Device>& device);  // a registration that failed

    int accept(int device, unsigned timeoutMs, int* acceptedDevice);
    int unregister(int device);
    void forgetSession(int device, int session);

    // Loop thread: a new session of device; false when the device no longer takes sessions.
    bool deliver(const std::shared_ptr<Device>& device, int session);
    void lost(const std::shared_ptr<Device>& device);

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::map<int, std::shared_ptr<Device>> devices_;
    int next_ = 0;
};

// Loop side of a registered device: the control connection to p2pd, the direct listener, and
// the set-up of incoming sessions.
class DeviceLink final : public IoHandler, public std::enable_shared_from_this<DeviceLink> {
public:
    DeviceLink(IoLoop& loop, std::weak_ptr<Device> device, Fd control, Fd listener, Endpoint service);
    void attach();  // any thread
    void close();   // any thread

    void onEvents(int fd, uint32_t events) override;

private:
    void closeNow();
    void readControl();
    void acceptDirect();

    IoLoop& loop_;
    std::weak_ptr<Device> device_;
    Fd control_;
    Fd listener_;
    Endpoint service_;
    wire::FrameReader controlIn_;
};

}  // namespace px::p2p
