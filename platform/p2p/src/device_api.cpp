// The device side: registration with p2pd, the accept queues, and the set-up of incoming
// sessions, direct and relayed.
#include "p2p_device.h"

#include "clock.h"
#include "device_registry.h"
#include "session_table.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>
#include <climits>
#include <random>

namespace px::p2p {
namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(3);
constexpr auto kReplyTimeout = std::chrono::seconds(5);
constexpr auto kHandshakeTimeout = std::chrono::seconds(10);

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
        if (device.accepted.empty()) {
            if (!wanted) device.errorReported = true;
            return device.error;
        }
        int session = device.accepted.front();
        device.accepted.pop_front();
        return session;
    };
    while (true) {
        if (wanted) {
            if (!wanted->accepted.empty() || wanted->error != 0) return take(*wanted);
        } else {
            // Sessions first; then each ended registration once, so that one lost device does
            // not hide the others' sessions.
            Device* ended = nullptr;
            bool any = false;
            for (auto& [key, device] : devices_) {
                if (!device->live) continue;
                any = true;
                if (!device->accepted.empty()) return take(*device);
                if (device->error != 0 && !device->errorReported && !ended) ended = device.get();
            }
            if (!any) return P2P_ERR_INVALID_DEVICE;
            if (ended) return take(*ended);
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
        device->error = P2P_ERR_UNREGISTERED;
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
    if (device->error != 0) return false;
    device->accepted.push_back(session);
    device->sessions.insert(session);
    changed_.notify_all();
    return true;
}

void DeviceRegistry::lost(const std::shared_ptr<Device>& device) {
    std::lock_guard lock(lock_);
    if (device->error == 0) device->error = P2P_ERR_REGISTRATION_LOST;
    changed_.notify_all();
}

DeviceLink::DeviceLink(IoLoop& loop, std::weak_ptr<Device> device, Fd control, Fd listener, Endpoint service)
    : loop_(loop),
      device_(std::move(device)),
      control_(std::move(control)),
      listener_(std::move(listener)),
      service_(service) {}

void DeviceLink::attach() {
    setNonBlocking(control_.get(), true);
    loop_.post([self = shared_from_this()] {
        self->loop_.add(self->control_.get(), EPOLLIN, self);
        if (self->listener_) self->loop_.add(self->listener_.get(), EPOLLIN, self);
    });
}

void DeviceLink::close() {
    loop_.post([self = shared_from_this()] { self->closeNow(); });
}

void DeviceLink::closeNow() {
    for (Fd* fd : {&control_, &listener_}) {
        if (*fd) loop_.remove(fd->get());
        fd->reset();
    }
}

void DeviceLink::onEvents(int fd, uint32_t) {
    if (control_ && fd == control_.get()) {
        readControl();
    } else if (listener_ && fd == listener_.get()) {
        acceptDirect();
    }
}

void DeviceLink::readControl() {
    uint8_t chunk[1024];
    ssize_t got = recv(control_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got > 0) controlIn_.feed(chunk, static_cast<size_t>(got));
    while (auto frame = controlIn_.next()) {
        auto token = frame->type == wire::Type::Incoming ? wire::decodeToken(frame->payload) : std::nullopt;
        if (!token) {
            got = 0;  // p2pd broke the protocol: treat as a lost registration
            break;
        }
        if (Fd dial = startConnect(service_)) {
            std::make_shared<Handshake>(loop_, device_, std::move(dial), PPCS_MODE_RELAY)
                ->start(true, *token);
        }
    }
    if (got <= 0 || controlIn_.failed()) {
        if (auto device = device_.lock()) DeviceRegistry::instance().lost(device);
        closeNow();
    }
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
                                                 std::move(listener), service);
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
