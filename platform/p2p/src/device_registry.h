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
#include <vector>

namespace px::p2p {

class DeviceLink;

struct Device {
    int handle = -1;
    std::string did;
    // Guarded by the registry's lock.
    bool live = false;            // registered with p2pd and taking sessions
    bool unregistered = false;    // P2P_DeviceUnregister ended it
    bool lossUnreported = false;  // the connection to p2pd ended, and no accept has said so yet
    std::deque<int> accepted;     // sessions not yet handed out by P2P_DeviceAccept
    std::set<int> sessions;       // every open session of the device
    std::shared_ptr<DeviceLink> link;
};

class DeviceRegistry {
public:
    static DeviceRegistry& Instance();

    // Holds did for a registration in progress; null when a device of this process holds it.
    std::shared_ptr<Device> Reserve(const std::string& did);
    void GoLive(const std::shared_ptr<Device>& device, std::shared_ptr<DeviceLink> link);
    void Drop(const std::shared_ptr<Device>& device);  // a registration that failed

    int Accept(int device, unsigned timeoutMs, int* acceptedDevice);
    int Unregister(int device);
    void ForgetSession(int device, int session);

    // Loop thread: a new session of device; false when the device no longer takes sessions.
    bool Deliver(const std::shared_ptr<Device>& device, int session);
    // Loop thread: the connection to p2pd ended, or the device registered again.
    void Lost(const std::shared_ptr<Device>& device);
    void RegisteredAgain(const std::shared_ptr<Device>& device);

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::map<int, std::shared_ptr<Device>> devices_;
    int next_ = 0;
};

// Loop side of a registered device: the control connection to p2pd, the direct listener, and
// the set-up of incoming sessions. When the control connection ends, it registers again, as a
// camera keeps retrying its registration: with the services in order, at growing intervals, keeping
// the listener (so the direct address stays the same) and the open sessions.
class DeviceLink final : public IoHandler, public std::enable_shared_from_this<DeviceLink> {
public:
    // control: registered with service, one of services; request: the registration, to repeat.
    DeviceLink(IoLoop& loop, std::weak_ptr<Device> device, Fd control, Fd listener, Endpoint service,
               std::vector<Endpoint> services, wire::Register request);
    void Attach();  // any thread
    void Close();   // any thread

    void OnEvents(int fd, uint32_t events) override;
    void OnDeadline(int fd) override;

private:
    enum class State { kRegistered, kWaiting, kConnecting, kAwaitingResult, kClosed };

    void CloseNow();
    void ReadControl();
    void AcceptDirect();
    // The registration ended: tell the accepts, and register again after a pause.
    void Lose();
    void DropControl();
    void WaitToRegister();
    // Dials the next service of the list, or waits for the next round after the last.
    void TryNextService();
    void OnConnected();

    IoLoop& loop_;
    std::weak_ptr<Device> device_;
    Fd control_;  // the registration's connection to p2pd, or one being set up
    Fd listener_;
    Fd timer_;  // paces the attempts to register again
    Endpoint service_;
    const std::vector<Endpoint> services_;
    const wire::Register request_;
    State state_ = State::kRegistered;
    size_t nextService_ = 0;
    std::chrono::milliseconds retryDelay_;
    wire::FrameReader controlIn_;
};

}  // namespace px::p2p
