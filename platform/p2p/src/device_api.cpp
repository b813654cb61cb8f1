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
uint64_t OwnerToken() {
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
    void Start(bool connecting, uint64_t token) {
        token_ = token;
        state_ = connecting ? State::kConnecting : State::kAwaitHello;
        loop_.Add(fd_.Get(), connecting ? EPOLLOUT : EPOLLIN, shared_from_this());
        loop_.SetDeadline(fd_.Get(), std::chrono::steady_clock::now() + kHandshakeTimeout);
    }

    void OnEvents(int, uint32_t events) override {
        if (state_ == State::kConnecting) {
            int error = 0;
            socklen_t size = sizeof error;
            getsockopt(fd_.Get(), SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0 || !SendSmall(wire::EncodeToken(wire::Type::kRelayAccept, token_)))
                return Abandon();
            SetNoDelay(fd_.Get());
            state_ = State::kAwaitRelayResult;
            loop_.Modify(fd_.Get(), EPOLLIN);
            return;
        }
        if (!(events & (EPOLLIN | EPOLLHUP | EPOLLERR))) return;
        uint8_t chunk[1024];
        ssize_t got = recv(fd_.Get(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (got <= 0) return Abandon();
        in_.Feed(chunk, static_cast<size_t>(got));
        while (fd_) {
            auto frame = in_.Next();
            if (!frame) {
                if (in_.Failed()) Abandon();
                return;
            }
            if (state_ == State::kAwaitRelayResult && frame->type == wire::Type::kRelayResult &&
                wire::DecodeStatus(frame->payload) == wire::Status::kOk) {
                state_ = State::kAwaitHello;
            } else if (state_ == State::kAwaitHello && frame->type == wire::Type::kHello) {
                auto hello = wire::DecodeHello(frame->payload);
                return hello ? Finish(*hello) : Abandon();
            } else {
                return Abandon();
            }
        }
    }

    void OnDeadline(int) override { Abandon(); }

private:
    enum class State { kConnecting, kAwaitRelayResult, kAwaitHello };

    bool SendSmall(const std::vector<uint8_t>& bytes) {
        return send(fd_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
               static_cast<ssize_t>(bytes.size());
    }

    void Abandon() {
        loop_.Remove(fd_.Get());
        fd_.Reset();
    }

    void Finish(const wire::Hello& hello) {
        auto device = device_.lock();
        if (!device || hello.did != device->did) {
            SendSmall(wire::Encode(wire::HelloResult{wire::Status::kUnknownDid, 0}));
            return Abandon();
        }
        auto remote = PeerEndpoint(fd_.Get());
        auto local = LocalEndpoint(fd_.Get());
        if (!remote || !local) return Abandon();
        loop_.Remove(fd_.Get());
        auto session = std::make_shared<Session>(
            loop_, std::move(fd_), SessionInfo{device->did, *remote, *local, mode_, device->handle},
            hello.window, wire::Encode(wire::HelloResult{wire::Status::kOk, kChannelWindow}), in_.TakeRest());
        int handle = SessionTable::Instance().Add(session);
        if (handle < 0) return;  // dropping the session closes the connection
        session->Attach();
        if (!DeviceRegistry::Instance().Deliver(device, handle)) {
            SessionTable::Instance().Take(handle);
            session->Close();
        }
    }

    IoLoop& loop_;
    std::weak_ptr<Device> device_;
    Fd fd_;
    char mode_;
    State state_ = State::kAwaitHello;
    uint64_t token_ = 0;
    wire::FrameReader in_;
};

}  // namespace

DeviceRegistry& DeviceRegistry::Instance() {
    static auto* registry = new DeviceRegistry;  // used by the loop thread until exit
    return *registry;
}

std::shared_ptr<Device> DeviceRegistry::Reserve(const std::string& did) {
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

void DeviceRegistry::GoLive(const std::shared_ptr<Device>& device, std::shared_ptr<DeviceLink> link) {
    std::lock_guard lock(lock_);
    device->live = true;
    device->link = std::move(link);
}

void DeviceRegistry::Drop(const std::shared_ptr<Device>& device) {
    std::lock_guard lock(lock_);
    devices_.erase(device->handle);
}

int DeviceRegistry::Accept(int handle, unsigned timeoutMs, int* acceptedDevice) {
    Clock& clock = WaitClock();
    const auto deadline = clock.Now() + std::chrono::milliseconds(timeoutMs);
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
        if (clock.Now() >= deadline) return PPCS_ERR_TIMEOUT;
        clock.WaitUntil(changed_, lock, deadline);
    }
}

int DeviceRegistry::Unregister(int handle) {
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
        if (auto open = SessionTable::Instance().Take(session)) open->Close();
    }
    device->link->Close();
    return PPCS_OK;
}

void DeviceRegistry::ForgetSession(int handle, int session) {
    std::lock_guard lock(lock_);
    auto found = devices_.find(handle);
    if (found == devices_.end()) return;
    found->second->sessions.erase(session);
    std::erase(found->second->accepted, session);
}

bool DeviceRegistry::Deliver(const std::shared_ptr<Device>& device, int session) {
    std::lock_guard lock(lock_);
    if (device->unregistered) return false;
    device->accepted.push_back(session);
    device->sessions.insert(session);
    changed_.notify_all();
    return true;
}

void DeviceRegistry::Lost(const std::shared_ptr<Device>& device) {
    std::lock_guard lock(lock_);
    device->lossUnreported = true;
    changed_.notify_all();
}

void DeviceRegistry::RegisteredAgain(const std::shared_ptr<Device>& device) {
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

void DeviceLink::Attach() {
    SetNonBlocking(control_.Get(), true);
    loop_.Post([self = shared_from_this()] {
        self->loop_.Add(self->control_.Get(), EPOLLIN, self);
        if (self->listener_) self->loop_.Add(self->listener_.Get(), EPOLLIN, self);
        if (self->timer_) self->loop_.Add(self->timer_.Get(), EPOLLIN, self);
    });
}

void DeviceLink::Close() {
    loop_.Post([self = shared_from_this()] { self->CloseNow(); });
}

void DeviceLink::CloseNow() {
    for (Fd* fd : {&control_, &listener_, &timer_}) {
        if (*fd) loop_.Remove(fd->Get());
        fd->Reset();
    }
    state_ = State::kClosed;
}

void DeviceLink::OnEvents(int fd, uint32_t events) {
    if (control_ && fd == control_.Get()) {
        if (state_ == State::kConnecting) return OnConnected();
        if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) ReadControl();
    } else if (listener_ && fd == listener_.Get()) {
        AcceptDirect();
    } else if (timer_ && fd == timer_.Get()) {
        uint64_t expirations;
        if (::read(timer_.Get(), &expirations, sizeof expirations) <= 0) return;
        nextService_ = 0;
        TryNextService();
    }
}

void DeviceLink::OnDeadline(int fd) {
    // A connection or an answer of p2pd that did not come in time.
    if (control_ && fd == control_.Get() && state_ != State::kRegistered) {
        DropControl();
        TryNextService();
    }
}

void DeviceLink::ReadControl() {
    uint8_t chunk[1024];
    ssize_t got = recv(control_.Get(), chunk, sizeof chunk, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got > 0) controlIn_.Feed(chunk, static_cast<size_t>(got));
    bool broken = got <= 0;
    while (!broken) {
        auto frame = controlIn_.Next();
        if (!frame) break;
        if (state_ == State::kAwaitingResult) {
            auto status = frame->type == wire::Type::kRegisterResult ? wire::DecodeStatus(frame->payload)
                                                                     : std::nullopt;
            if (status != wire::Status::kOk) {  // refused for now (the DID taken meanwhile): try again later
                DropControl();
                return TryNextService();
            }
            state_ = State::kRegistered;
            loop_.ClearDeadline(control_.Get());
            retryDelay_ = kFirstRetry;
            if (auto device = device_.lock()) DeviceRegistry::Instance().RegisteredAgain(device);
            continue;
        }
        auto token = frame->type == wire::Type::kIncoming ? wire::DecodeToken(frame->payload) : std::nullopt;
        broken = !token;  // p2pd broke the protocol: as a lost registration
        if (!token) break;
        if (Fd dial = StartConnect(service_)) {
            std::make_shared<Handshake>(loop_, device_, std::move(dial), PPCS_MODE_RELAY)
                ->Start(true, *token);
        }
    }
    if (!broken && !controlIn_.Failed()) return;
    if (state_ == State::kRegistered) return Lose();
    DropControl();
    TryNextService();
}

void DeviceLink::Lose() {
    if (auto device = device_.lock()) DeviceRegistry::Instance().Lost(device);
    DropControl();
    retryDelay_ = kFirstRetry;
    WaitToRegister();
}

void DeviceLink::DropControl() {
    if (control_) loop_.Remove(control_.Get());
    control_.Reset();
    controlIn_ = {};
}

void DeviceLink::WaitToRegister() {
    state_ = State::kWaiting;
    itimerspec at{};
    at.it_value.tv_sec = retryDelay_.count() / 1000;
    at.it_value.tv_nsec = (retryDelay_.count() % 1000) * 1000000;
    timerfd_settime(timer_.Get(), 0, &at, nullptr);
    retryDelay_ =
        std::min(retryDelay_ * 2, std::chrono::duration_cast<std::chrono::milliseconds>(kLongestRetry));
}

void DeviceLink::TryNextService() {
    while (nextService_ < services_.size()) {
        Endpoint service = services_[nextService_++];
        Fd dial = StartConnect(service);
        if (!dial) continue;
        control_ = std::move(dial);
        service_ = service;
        state_ = State::kConnecting;
        loop_.Add(control_.Get(), EPOLLOUT, shared_from_this());
        loop_.SetDeadline(control_.Get(), std::chrono::steady_clock::now() + kConnectTimeout);
        return;
    }
    WaitToRegister();
}

void DeviceLink::OnConnected() {
    int error = 0;
    socklen_t size = sizeof error;
    std::vector<uint8_t> request = wire::Encode(request_);
    // The first bytes on a fresh connection: the socket takes them whole.
    if (getsockopt(control_.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0 ||
        send(control_.Get(), request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
            static_cast<ssize_t>(request.size())) {
        DropControl();
        return TryNextService();
    }
    SetNoDelay(control_.Get());
    state_ = State::kAwaitingResult;
    loop_.Modify(control_.Get(), EPOLLIN);
    loop_.SetDeadline(control_.Get(), std::chrono::steady_clock::now() + kReplyTimeout);
}

void DeviceLink::AcceptDirect() {
    while (Fd fd = AcceptFrom(listener_.Get())) {
        std::make_shared<Handshake>(loop_, device_, std::move(fd), PPCS_MODE_DIRECT)->Start(false, 0);
    }
}

}  // namespace px::p2p

using namespace px::p2p;

extern "C" {

int P2P_DeviceRegister(const char* initString, const char* did, const st_P2P_DeviceOptions* options) {
    auto services = initString ? DecodeInitString(initString) : std::nullopt;
    if (!services) return PPCS_ERR_INVALID_INIT_STRING;
    if (!did || !wire::IsValidDid(did)) return PPCS_ERR_INVALID_DID;
    st_P2P_DeviceOptions defaults{};
    if (!options) options = &defaults;
    auto listenAddress = ParseAddress(options->listenAddress ? options->listenAddress : "127.0.0.1");
    if (!listenAddress) return PPCS_ERR_INVALID_PARAMETER;

    auto device = DeviceRegistry::Instance().Reserve(did);
    if (!device) return P2P_ERR_DID_TAKEN;
    auto fail = [&](int error) {
        DeviceRegistry::Instance().Drop(device);
        return error;
    };

    Fd listener;
    wire::Register request{OwnerToken(), {}, did};
    if (!options->relayOnly) {
        listener = ListenOn({*listenAddress, options->listenPort});
        auto bound = listener ? LocalEndpoint(listener.Get()) : std::nullopt;
        if (!bound) return fail(P2P_ERR_LISTEN_FAILED);
        request.direct = *bound;
    }
    for (const Endpoint& service : *services) {
        Fd control = ConnectTo(service, kConnectTimeout);
        if (!control) continue;
        auto deadline = std::chrono::steady_clock::now() + kReplyTimeout;
        if (!SendAll(control.Get(), wire::Encode(request), deadline)) continue;
        auto reply = ReadFrame(control.Get(), deadline);
        auto status = reply && reply->type == wire::Type::kRegisterResult ? wire::DecodeStatus(reply->payload)
                                                                          : std::nullopt;
        if (!status) continue;
        if (status == wire::Status::kDidTaken) return fail(P2P_ERR_DID_TAKEN);
        if (status != wire::Status::kOk) return fail(PPCS_ERR_INVALID_DID);
        auto link = std::make_shared<DeviceLink>(IoLoop::Shared(), device, std::move(control),
                                                 std::move(listener), service, *services, request);
        DeviceRegistry::Instance().GoLive(device, link);
        link->Attach();
        return device->handle;
    }
    return fail(PPCS_ERR_SERVICE_UNREACHABLE);
}

int P2P_DeviceAccept(int device, unsigned int timeoutMs, int* acceptedDevice) {
    return DeviceRegistry::Instance().Accept(device, timeoutMs, acceptedDevice);
}

int P2P_DeviceUnregister(int device) { return DeviceRegistry::Instance().Unregister(device); }

}  // extern "C"
