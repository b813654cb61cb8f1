// The device side: registration with p2pd, the accept queues, and the set-up of incoming
// sessions, direct and relayed.
#include "p2p_device.h"

#include "clock.h"
#include "device_registry.h"
#include "session_table.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>

namespace px::p2p {
namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(3);
constexpr auto kReplyTimeout = std::chrono::seconds(5);
constexpr auto kHandshakeTimeout = std::chrono::seconds(10);
// Pauses between rounds of registering again after the connection to p2pd ended: short at first
// (a restarted p2pd is back at once), then growing to a steady retry.
constexpr auto kFirstRetry = std::chrono::milliseconds(100);
constexpr auto kLongestRetry = std::chrono::milliseconds(5000);

// Identifies this process's registrations to p2pd: a DID registered again by the same owner
// replaces the old registration instead of being refused.
uint64_t ownerToken() {
    static const uint64_t token = [] {
        std::random_device random;
        return (uint64_t{random()} << 32) | random();
    }();
    return token;
}

// Sets up one incoming session on the loop: waits for Hello (direct), or first dials p2pd and
// answers its Incoming (relayed).
class Handshake final : public IoHandler, public std::enable_shared_from_this<Handshake> {
public:
    Handshake(IoLoop& loop, std::weak_ptr<Device> device, Fd fd, char mode)
        : loop_(loop), device_(std::move(device)), fd_(std::move(fd)), mode_(mode) {}

    // Loop thread. For a relayed session, token is what Incoming carried and fd is connecting.
    void start(bool connecting, uint64_t token) {
        token_ = token;
        state_ = connecting ? State::Connecting : State::AwaitHello;
        loop_.add(fd_.get(), connecting ? EPOLLOUT : EPOLLIN, shared_from_this());
        loop_.setDeadline(fd_.get(), std::chrono::steady_clock::now() + kHandshakeTimeout);
    }

    void onEvents(int, uint32_t events) override {
        if (state_ == State::Connecting) {
            int error = 0;
            socklen_t size = sizeof error;
            getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0 || !sendSmall(wire::encodeToken(wire::Type::RelayAccept, token_)))
                return abandon();
            setNoDelay(fd_.get());
            state_ = State::AwaitRelayResult;
            loop_.modify(fd_.get(), EPOLLIN);
            return;
        }
        if (!(events & (EPOLLIN | EPOLLHUP | EPOLLERR))) return;
        uint8_t chunk[1024];
        ssize_t got = recv(fd_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (got <= 0) return abandon();
        in_.feed(chunk, static_cast<size_t>(got));
        while (fd_) {
            auto frame = in_.next();
            if (!frame) {
                if (in_.failed()) abandon();
                return;
            }
            if (state_ == State::AwaitRelayResult && frame->type == wire::Type::RelayResult &&
                wire::decodeStatus(frame->payload) == wire::Status::Ok) {
                state_ = State::AwaitHello;
            } else if (state_ == State::AwaitHello && frame->type == wire::Type::Hello) {
                auto hello = wire::decodeHello(frame->payload);
                return hello ? finish(*hello) : abandon();
            } else {
                return abandon();
            }
        }
    }

    void onDeadline(int) override { abandon(); }

private:
    enum class State { Connecting, AwaitRelayResult, AwaitHello };

    bool sendSmall(const std::vector<uint8_t>& bytes) {
        return send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
               static_cast<ssize_t>(bytes.size());
    }

    void abandon() {
        loop_.remove(fd_.get());
        fd_.reset();
    }

    void finish(const wire::Hello& hello) {
        auto device = device_.lock();
        if (!device || hello.did != device->did) {
            sendSmall(wire::encode(wire::HelloResult{wire::Status::UnknownDid, 0}));
            return abandon();
        }
        auto remote = peerEndpoint(fd_.get());
        auto local = localEndpoint(fd_.get());
        if (!remote || !local) return abandon();
        loop_.remove(fd_.get());
        auto session = std::make_shared<Session>(
            loop_, std::move(fd_), SessionInfo{device->did, *remote, *local, mode_, device->handle},
            hello.window, wire::encode(wire::HelloResult{wire::Status::Ok, kChannelWindow}), in_.takeRest());
        int handle = SessionTable::instance().add(session);
        if (handle < 0) return;  // dropping the session closes the connection
        session->attach();
        if (!DeviceRegistry::instance().deliver(device, handle)) {
            SessionTable::instance().take(handle);
            session->close();
        }
    }

    IoLoop& loop_;
    std::weak_ptr<Device> device_;
    Fd fd_;
    char mode_;
    State state_ = State::AwaitHello;
    uint64_t token_ = 0;
    wire::FrameReader in_;
};

}  // namespace

DeviceRegistry& DeviceRegistry::instance() {
    static auto* registry = new DeviceRegistry;  // used by the loop thread until exit
    return *registry;
}

std::shared_ptr<Device> DeviceRegistry::reserve(const std::string& did) {
    std::lock_guard lock(lock_);
    for (const auto& [handle, device] : devices_) {
        if (device->did == did) return nullptr;
    }
    auto device = std::make_shared<Device>();
    device->did = did;
    while (devices_.count(next_)) next_ = next_ == INT_MAX ? 0 : next_ + 1;
    device->handle = next_;
    next_ = next_ == INT_MAX ? 0 : next_ + 1;
    devices_.emplace(device->handle, device);
    return device;
}

void DeviceRegistry::goLive(const std::shared_ptr<Device>& device, std::shared_ptr<DeviceLink> link) {
    std::lock_guard lock(lock_);
    device->live = true;
    device->link = std::move(link);
}

void DeviceRegistry::drop(const std::shared_ptr<Device>& device) {
    std::lock_guard lock(lock_);
    devices_.erase(device->handle);
}

int DeviceRegistry::accept(int handle, unsigned timeoutMs, int* acceptedDevice) {
    Clock& clock = waitClock();
    const auto deadline = clock.now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(lock_);
    std::shared_ptr<Device> wanted;
    if (handle >= 0) {
        auto found = devices_.find(handle);
        if (found == devices_.end() || !found->second->live) return P2P_ERR_INVALID_DEVICE;
        wanted = found->second;
    }
    auto take = [&](Device& device) {
        if (acceptedDevice) *acceptedDevice = device.handle;
        if (!device.accepted.empty()) {
            int session = device.accepted.front();
            device.accepted.pop_front();
            return session;
        }
        if (device.unregistered) return P2P_ERR_UNREGISTERED;
        device.lossUnreported = false;
        return P2P_ERR_REGISTRATION_LOST;
    };
    auto ready = [](const Device& device) {
        return !device.accepted.empty() || device.unregistered || device.lossUnreported;
    };
    while (true) {
        if (wanted) {
            if (ready(*wanted)) return take(*wanted);
        } else {
            // Sessions first; then each lost registration once, so that one lost device does not
            // hide the others' sessions.
            Device* lost = nullptr;
            bool any = false;
            for (auto& [key, device] : devices_) {
                if (!device->live) continue;
                any = true;
                if (!device->accepted.empty()) return take(*device);
                if (device->lossUnreported && !lost) lost = device.get();
            }
            if (!any) return P2P_ERR_INVALID_DEVICE;
            if (lost) return take(*lost);
        }
        if (clock.now() >= deadline) return PPCS_ERR_TIMEOUT;
        clock.waitUntil(changed_, lock, deadline);
    }
}

int DeviceRegistry::unregister(int handle) {
    std::shared_ptr<Device> device;
    std::set<int> sessions;
    {
        std::lock_guard lock(lock_);
        auto found = devices_.find(handle);
        if (found == devices_.end() || !found->second->live) return P2P_ERR_INVALID_DEVICE;
        device = found->second;
        devices_.erase(found);
        device->unregistered = true;
        device->accepted.clear();
        sessions.swap(device->sessions);
        changed_.notify_all();
    }
    for (int session : sessions) {
        if (auto open = SessionTable::instance().take(session)) open->close();
    }
    device->link->close();
    return PPCS_OK;
}

void DeviceRegistry::forgetSession(int handle, int session) {
    std::lock_guard lock(lock_);
    auto found = devices_.find(handle);
    if (found == devices_.end()) return;
    found->second->sessions.erase(session);
    std::erase(found->second->accepted, session);
}

bool DeviceRegistry::deliver(const std::shared_ptr<Device>& device, int session) {
    std::lock_guard lock(lock_);
    if (device->unregistered) return false;
    device->accepted.push_back(session);
    device->sessions.insert(session);
    changed_.notify_all();
    return true;
}

void DeviceRegistry::lost(const std::shared_ptr<Device>& device) {
    std::lock_guard lock(lock_);
    device->lossUnreported = true;
    changed_.notify_all();
}

void DeviceRegistry::registeredAgain(const std::shared_ptr<Device>& device) {
    std::lock_guard lock(lock_);
    device->lossUnreported = false;  // over before anyone asked: nothing to tell
}

DeviceLink::DeviceLink(IoLoop& loop, std::weak_ptr<Device> device, Fd control, Fd listener, Endpoint service,
                       std::vector<Endpoint> services, wire::Register request)
    : loop_(loop),
      device_(std::move(device)),
      control_(std::move(control)),
      listener_(std::move(listener)),
      timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
      service_(service),
      services_(std::move(services)),
      request_(std::move(request)),
      retryDelay_(kFirstRetry) {}

void DeviceLink::attach() {
    setNonBlocking(control_.get(), true);
    loop_.post([self = shared_from_this()] {
        self->loop_.add(self->control_.get(), EPOLLIN, self);
        if (self->listener_) self->loop_.add(self->listener_.get(), EPOLLIN, self);
        if (self->timer_) self->loop_.add(self->timer_.get(), EPOLLIN, self);
    });
}

void DeviceLink::close() {
    loop_.post([self = shared_from_this()] { self->closeNow(); });
}

void DeviceLink::closeNow() {
    for (Fd* fd : {&control_, &listener_, &timer_}) {
        if (*fd) loop_.remove(fd->get());
        fd->reset();
    }
    state_ = State::kClosed;
}

void DeviceLink::onEvents(int fd, uint32_t events) {
    if (control_ && fd == control_.get()) {
        if (state_ == State::kConnecting) return onConnected();
        if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) readControl();
    } else if (listener_ && fd == listener_.get()) {
        acceptDirect();
    } else if (timer_ && fd == timer_.get()) {
        uint64_t expirations;
        if (::read(timer_.get(), &expirations, sizeof expirations) <= 0) return;
        nextService_ = 0;
        tryNextService();
    }
}

void DeviceLink::onDeadline(int fd) {
    // A connection or an answer of p2pd that did not come in time.
    if (control_ && fd == control_.get() && state_ != State::kRegistered) {
        dropControl();
        tryNextService();
    }
}

void DeviceLink::readControl() {
    uint8_t chunk[1024];
    ssize_t got = recv(control_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got > 0) controlIn_.feed(chunk, static_cast<size_t>(got));
    bool broken = got <= 0;
    while (!broken) {
        auto frame = controlIn_.next();
        if (!frame) break;
        if (state_ == State::kAwaitingResult) {
            auto status =
                frame->type == wire::Type::RegisterResult ? wire::decodeStatus(frame->payload) : std::nullopt;
            if (status != wire::Status::Ok) {  // refused for now (the DID taken meanwhile): try again later
                dropControl();
                return tryNextService();
            }
            state_ = State::kRegistered;
            loop_.clearDeadline(control_.get());
            retryDelay_ = kFirstRetry;
            if (auto device = device_.lock()) DeviceRegistry::instance().registeredAgain(device);
            continue;
        }
        auto token = frame->type == wire::Type::Incoming ? wire::decodeToken(frame->payload) : std::nullopt;
        broken = !token;  // p2pd broke the protocol: as a lost registration
        if (!token) break;
        if (Fd dial = startConnect(service_)) {
            std::make_shared<Handshake>(loop_, device_, std::move(dial), PPCS_MODE_RELAY)
                ->start(true, *token);
        }
    }
    if (!broken && !controlIn_.failed()) return;
    if (state_ == State::kRegistered) return lose();
    dropControl();
    tryNextService();
}

void DeviceLink::lose() {
    if (auto device = device_.lock()) DeviceRegistry::instance().lost(device);
    dropControl();
    retryDelay_ = kFirstRetry;
    waitToRegister();
}

void DeviceLink::dropControl() {
    if (control_) loop_.remove(control_.get());
    control_.reset();
    controlIn_ = {};
}

void DeviceLink::waitToRegister() {
    state_ = State::kWaiting;
    itimerspec at{};
    at.it_value.tv_sec = retryDelay_.count() / 1000;
    at.it_value.tv_nsec = (retryDelay_.count() % 1000) * 1000000;
    timerfd_settime(timer_.get(), 0, &at, nullptr);
    retryDelay_ =
        std::min(retryDelay_ * 2, std::chrono::duration_cast<std::chrono::milliseconds>(kLongestRetry));
}

void DeviceLink::tryNextService() {
    while (nextService_ < services_.size()) {
        Endpoint service = services_[nextService_++];
        Fd dial = startConnect(service);
        if (!dial) continue;
        control_ = std::move(dial);
        service_ = service;
        state_ = State::kConnecting;
        loop_.add(control_.get(), EPOLLOUT, shared_from_this());
        loop_.setDeadline(control_.get(), std::chrono::steady_clock::now() + kConnectTimeout);
        return;
    }
    waitToRegister();
}

void DeviceLink::onConnected() {
    int error = 0;
    socklen_t size = sizeof error;
    std::vector<uint8_t> request = wire::encode(request_);
    // The first bytes on a fresh connection: the socket takes them whole.
    if (getsockopt(control_.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0 ||
        send(control_.get(), request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
            static_cast<ssize_t>(request.size())) {
        dropControl();
        return tryNextService();
    }
    setNoDelay(control_.get());
    state_ = State::kAwaitingResult;
    loop_.modify(control_.get(), EPOLLIN);
    loop_.setDeadline(control_.get(), std::chrono::steady_clock::now() + kReplyTimeout);
}

void DeviceLink::acceptDirect() {
    while (Fd fd = acceptFrom(listener_.get())) {
        std::make_shared<Handshake>(loop_, device_, std::move(fd), PPCS_MODE_DIRECT)->start(false, 0);
    }
}

}  // namespace px::p2p

using namespace px::p2p;

extern "C" {

int P2P_DeviceRegister(const char* initString, const char* did, const st_P2P_DeviceOptions* options) {
    auto services = initString ? decodeInitString(initString) : std::nullopt;
    if (!services) return PPCS_ERR_INVALID_INIT_STRING;
    if (!did || !wire::isValidDid(did)) return PPCS_ERR_INVALID_DID;
    st_P2P_DeviceOptions defaults{};
    if (!options) options = &defaults;
    auto listenAddress = parseAddress(options->listenAddress ? options->listenAddress : "127.0.0.1");
    if (!listenAddress) return PPCS_ERR_INVALID_PARAMETER;

    auto device = DeviceRegistry::instance().reserve(did);
    if (!device) return P2P_ERR_DID_TAKEN;
    auto fail = [&](int error) {
        DeviceRegistry::instance().drop(device);
        return error;
    };

    Fd listener;
    wire::Register request{ownerToken(), {}, did};
    if (!options->relayOnly) {
        listener = listenOn({*listenAddress, options->listenPort});
        auto bound = listener ? localEndpoint(listener.get()) : std::nullopt;
        if (!bound) return fail(P2P_ERR_LISTEN_FAILED);
        request.direct = *bound;
    }
    for (const Endpoint& service : *services) {
        Fd control = connectTo(service, kConnectTimeout);
        if (!control) continue;
        auto deadline = std::chrono::steady_clock::now() + kReplyTimeout;
        if (!sendAll(control.get(), wire::encode(request), deadline)) continue;
        auto reply = readFrame(control.get(), deadline);
        auto status = reply && reply->type == wire::Type::RegisterResult ? wire::decodeStatus(reply->payload)
                                                                         : std::nullopt;
        if (!status) continue;
        if (status == wire::Status::DidTaken) return fail(P2P_ERR_DID_TAKEN);
        if (status != wire::Status::Ok) return fail(PPCS_ERR_INVALID_DID);
        auto link = std::make_shared<DeviceLink>(IoLoop::shared(), device, std::move(control),
                                                 std::move(listener), service, *services, request);
        DeviceRegistry::instance().goLive(device, link);
        link->attach();
        return device->handle;
    }
    return fail(PPCS_ERR_SERVICE_UNREACHABLE);
}

int P2P_DeviceAccept(int device, unsigned int timeoutMs, int* acceptedDevice) {
    return DeviceRegistry::instance().accept(device, timeoutMs, acceptedDevice);
}

int P2P_DeviceUnregister(int device) { return DeviceRegistry::instance().unregister(device); }

}  // extern "C"
