/*
 * Serves three kinds of callers on one loop thread: devices that register and keep a control
 * connection, clients that look a device up, and pairs of connections relayed to each other. The
 * first frame on a connection decides its role. For a relay, the client waits under a token, the
 * device gets that token on its control connection and opens a new connection that presents it,
 * and the two are then joined through kernel pipes. The loop's handler map is what keeps a
 * connection alive; registrations, waiting clients and relay partners are held by weak pointers,
 * so Close must take a connection out of these tables.
 */
#include "rendezvous.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace px::p2p {
namespace {

// Bytes a relay holds for one direction (in a kernel pipe) before it stops reading the sending
// side: enough to keep a loopback stream going while the other side's reader wakes up.
constexpr int kPipeLimit = 1024 * 1024;
// What a client may send before the device comes to the relay.
constexpr size_t kEarlyLimit = 256 * 1024;
// The most one recv takes; it must not exceed the loop's scratch buffer, which holds 256 KiB.
constexpr size_t kChunk = 64 * 1024;

// A relay's splice into a socket whose peer has gone raises SIGPIPE (splice takes no
// MSG_NOSIGNAL); the loop thread holds it blocked and drops it, so that a process running the
// service in-process is not killed.
class SigpipeBlocked {
public:
    SigpipeBlocked() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~SigpipeBlocked() {
        timespec none{};
        // Takes a pending SIGPIPE without waiting. It has to go before the old mask returns, or
        // unblocking would deliver it.
        while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {}
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

private:
    sigset_t pipe_;
    sigset_t previous_;
};

}  // namespace

class Rendezvous::Listener final : public IoHandler, public std::enable_shared_from_this<Listener> {
public:
    Listener(Rendezvous& server, Fd fd) : server_(server), fd_(std::move(fd)) {}
    int Descriptor() const { return fd_.Get(); }
    void OnEvents(int, uint32_t) override;

private:
    Rendezvous& server_;
    Fd fd_;
};

class Rendezvous::Connection final : public IoHandler, public std::enable_shared_from_this<Connection> {
public:
    Connection(Rendezvous& server, Fd fd, Endpoint peer) : server_(server), fd_(std::move(fd)), peer_(peer) {}

    // Separate from the constructor because shared_from_this needs a shared_ptr that already owns
    // the object.
    void Start() {
        server_.loop_.Add(fd_.Get(), EPOLLIN, shared_from_this());
        // Closes a peer that stays silent; Handle clears this deadline when the first frame is
        // complete.
        server_.loop_.SetDeadline(fd_.Get(),
                                  std::chrono::steady_clock::now() + server_.config_.firstMessageWait);
    }

    void OnEvents(int, uint32_t events) override {
        // A relay socket whose peer has gone both ways reports so at every wait, whatever is asked
        // for; from then on it is watched edge-triggered, so the loop does not spin while the other
        // side takes what is piped or stays open.
        if (role_ == Role::kPipe && (events & (EPOLLHUP | EPOLLERR))) hungUp_ = true;
        if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) Receive();
        // Receive may have closed this connection, so fd_ is tested again before each further
        // step.
        if (fd_ && (events & EPOLLOUT)) Flush();
        if (fd_ && hungUp_) UpdateEvents();
    }

    void OnDeadline(int) override {
        if (role_ == Role::kRelayWaiting) {
            server_.Log(1, "relay for " + did_ + ": the device did not come");
            // Erased here because SendAndClose changes the role, after which Close no longer looks
            // in waitingClients_.
            server_.waitingClients_.erase(token_);
            SendAndClose(wire::EncodeStatus(wire::Type::kRelayResult, wire::Status::kNoAnswer));
        } else {
            Close();
        }
    }

    // Sends an Incoming for a waiting client down this control connection.
    void NotifyIncoming(uint64_t token) { Queue(wire::EncodeToken(wire::Type::kIncoming, token)); }

    // May be called repeatedly: an empty fd_ ends it at once. The socket leaves the loop before it
    // is closed, so its number cannot be reused while still registered. Remove drops the loop's
    // reference, so a caller needs a shared_ptr of its own, as Dispatch and the lock() calls here
    // provide.
    void Close() {
        if (!fd_) return;
        server_.loop_.Remove(fd_.Get());
        fd_.Reset();
        if (role_ == Role::kControl) {
            auto found = server_.registrations_.find(did_);
            // The entry goes only if it still names this connection, not one that has since taken
            // over the DID.
            if (found != server_.registrations_.end() && found->second.control.lock().get() == this) {
                server_.registrations_.erase(found);
                server_.Log(1, "unregistered " + did_);
            }
        } else if (role_ == Role::kRelayWaiting) {
            server_.waitingClients_.erase(token_);
        } else if (role_ == Role::kPipe) {
            // The other side calls back into this Close, which returns at once because fd_ is
            // already reset.
            if (auto other = peerPipe_.lock()) other->Close();
        }
        role_ = Role::kClosed;
    }

private:
    // A connection starts as kNew. Register leads to kControl, RelayConnect to kRelayWaiting and
    // then kPipe, RelayAccept straight to kPipe; a final answer leads to kClosing, and Close ends
    // in kClosed.
    enum class Role { kNew, kControl, kClosing, kRelayWaiting, kPipe, kClosed };

    void Receive() {
        if (role_ == Role::kPipe) return PipeIn();
        uint8_t* chunk = server_.loop_.Scratch().data();
        ssize_t got = recv(fd_.Get(), chunk, kChunk, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (got <= 0) return Close();
        if (role_ == Role::kRelayWaiting) {
            // The client may speak before the pipe is up; keep it for the device, within bounds.
            early_.insert(early_.end(), chunk, chunk + got);
            if (early_.size() > kEarlyLimit) Close();
            return;
        }
        in_.Feed(chunk, static_cast<size_t>(got));
        // The role is tested again after each frame: bytes behind a relay message are stream data,
        // not frames.
        while (fd_ && (role_ == Role::kNew || role_ == Role::kControl)) {
            auto frame = in_.Next();
            if (!frame) break;
            Handle(*frame);
        }
        if (fd_ && in_.Failed()) {
            server_.Log(2, "dropping " + FormatAddress(peer_.address) + ": " + in_.Error());
            Close();
        }
    }

    // Accepts one frame per connection. A control connection that sends another after its Register
    // is closed, and with it goes its registration.
    void Handle(const wire::Frame& frame) {
        if (role_ != Role::kNew) {
            server_.Log(1, "control connection of " + did_ + " sent an unexpected message");
            return Close();
        }
        server_.loop_.ClearDeadline(fd_.Get());
        switch (frame.type) {
            case wire::Type::kRegister: return OnRegister(frame);
            case wire::Type::kLookup: return OnLookup(frame);
            case wire::Type::kRelayConnect: return OnRelayConnect(frame);
            case wire::Type::kRelayAccept: return OnRelayAccept(frame);
            default: return Close();
        }
    }

    // Refuses a DID only while its holder is alive and has a different owner. A dead holder or the
    // same owner is replaced.
    void OnRegister(const wire::Frame& frame) {
        auto request = wire::DecodeRegister(frame.payload);
        if (!request)
            return SendAndClose(wire::EncodeStatus(wire::Type::kRegisterResult, wire::Status::kBadRequest));
        auto existing = server_.registrations_.find(request->did);
        if (existing != server_.registrations_.end()) {
            auto holder = existing->second.control.lock();
            if (holder && existing->second.owner != request->owner) {
                server_.Log(1, "refused " + request->did + " from " + FormatAddress(peer_.address) +
                                   ": registered by another owner");
                return SendAndClose(wire::EncodeStatus(wire::Type::kRegisterResult, wire::Status::kDidTaken));
            }
            // Erased before the old holder closes: its Close would otherwise erase the same entry
            // and log the device as unregistered.
            server_.registrations_.erase(existing);
            if (holder) holder->Close();  // the same owner registers again: the old link is stale
        }
        Endpoint direct = request->direct;
        if (direct.address == 0 && direct.port != 0) direct.address = peer_.address;
        role_ = Role::kControl;
        did_ = request->did;
        server_.registrations_[did_] = Registration{weak_from_this(), request->owner, direct};
        server_.Log(1, "registered " + did_ +
                           (direct.port ? " direct at " + FormatAddress(direct.address) + ':' +
                                              std::to_string(direct.port)
                                        : std::string(" relay only")));
        Queue(wire::EncodeStatus(wire::Type::kRegisterResult, wire::Status::kOk));
    }

    void OnLookup(const wire::Frame& frame) {
        auto did = wire::DecodeDidMessage(frame.payload);
        wire::LookupResult result;
        auto found = did ? server_.registrations_.find(*did) : server_.registrations_.end();
        if (!did) {
            result.status = wire::Status::kBadRequest;
        } else if (found == server_.registrations_.end()) {
            result.status = wire::Status::kNotOnline;
        } else {
            result.direct = found->second.direct;
            result.relays = server_.relays_;
        }
        server_.Log(2, "look-up of " + did.value_or("?") + " from " + FormatAddress(peer_.address));
        SendAndClose(wire::Encode(result));
    }

    // Parks the client under a fresh token and passes the token to the device. The answer to the
    // client comes later, from OnRelayAccept or OnDeadline.
    void OnRelayConnect(const wire::Frame& frame) {
        auto did = wire::DecodeDidMessage(frame.payload);
        auto found = did ? server_.registrations_.find(*did) : server_.registrations_.end();
        auto control = found != server_.registrations_.end() ? found->second.control.lock() : nullptr;
        if (!control)
            return SendAndClose(wire::EncodeStatus(wire::Type::kRelayResult, wire::Status::kNotOnline));
        role_ = Role::kRelayWaiting;
        did_ = *did;
        // Draws again while the token is in use, since a duplicate would replace another waiting
        // client's entry.
        do token_ = server_.tokens_();
        while (server_.waitingClients_.count(token_));
        server_.waitingClients_[token_] = weak_from_this();
        server_.loop_.SetDeadline(fd_.Get(), std::chrono::steady_clock::now() + server_.config_.relayWait);
        // Bytes that arrived together with the request already belong to the stream for the
        // device.
        early_ = in_.TakeRest();
        control->NotifyIncoming(token_);
    }

    // Runs on the new connection the device opened, and joins it with the client that waits under
    // the token. An unknown or expired token gets kNoAnswer.
    void OnRelayAccept(const wire::Frame& frame) {
        auto token = wire::DecodeToken(frame.payload);
        auto found = token ? server_.waitingClients_.find(*token) : server_.waitingClients_.end();
        auto client = found != server_.waitingClients_.end() ? found->second.lock() : nullptr;
        if (!client)
            return SendAndClose(wire::EncodeStatus(wire::Type::kRelayResult, wire::Status::kNoAnswer));
        // A token works once; a second accept with it finds no client.
        server_.waitingClients_.erase(found);
        // Left running, the client's relayWait deadline would later close the working relay.
        server_.loop_.ClearDeadline(client->fd_.Get());
        if (!OpenPipe() || !client->OpenPipe()) {
            server_.Log(0, "relay for " + client->did_ + ": no pipe (" + std::strerror(errno) + ")");
            client->Close();
            return Close();
        }
        server_.Log(1, "relaying " + client->did_ + " for " + FormatAddress(client->peer_.address));
        std::vector<uint8_t> ready = wire::EncodeStatus(wire::Type::kRelayResult, wire::Status::kOk);
        // Both roles and both partner links are set before anything is queued, because Flush and
        // Idle look at the partner only in role kPipe.
        role_ = client->role_ = Role::kPipe;
        peerPipe_ = client;
        client->peerPipe_ = weak_from_this();
        std::vector<uint8_t> fromDevice = in_.TakeRest();
        // Each side must get the kOk status before any stream bytes, and the early bytes before
        // anything piped later. If a send fails, Close shuts both sides and the remaining Queue
        // calls do nothing.
        Queue(ready);
        client->Queue(ready);
        Queue(client->early_);
        client->early_.clear();
        client->Queue(fromDevice);
    }

    // The kernel pipe that carries what this side sends to the other, never read by p2pd itself.
    bool OpenPipe() {
        int ends[2];
        if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
        pipeOut_ = Fd(ends[0]);
        pipeIn_ = Fd(ends[1]);
        fcntl(pipeIn_.Get(), F_SETPIPE_SZ, kPipeLimit);  // may be refused: the pipe stays smaller
        // Reads back the size actually granted, since PipeIn counts its free room against it.
        int size = fcntl(pipeIn_.Get(), F_GETPIPE_SZ);
        pipeCapacity_ = size > 0 ? static_cast<size_t>(size) : 0;
        return pipeCapacity_ > 0;
    }

    // Relay: bytes from this side move into the pipe while it has room, and on to the other side.
    void PipeIn() {
        auto other = peerPipe_.lock();
        if (!other) return Close();
        while (!readEnded_ && !pipeFull_ && piped_ < pipeCapacity_) {
            // Asks for no more than the free room: with a capacity of 1048576 and 1000000 bytes
            // piped, at most 48576.
            ssize_t moved = splice(fd_.Get(), nullptr, pipeIn_.Get(), nullptr, pipeCapacity_ - piped_,
                                   SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
            if (moved > 0) {
                piped_ += static_cast<size_t>(moved);
            } else if (moved == 0) {
                readEnded_ = true;
                // Passes the end of the stream on: the other side shuts down its sending half once
                // it has sent all that is still piped, while the opposite direction goes on.
                other->shutdownAfterFlush_ = true;
            } else if (errno == EAGAIN) {
                // Nothing to read, or the pipe ran out of slots before bytes: then wait until the
                // other side has taken some.
                pipeFull_ = piped_ > 0;
                break;
            } else if (errno != EINTR) {
                return Close();
            }
        }
        other->Flush();
        // That Flush may have failed and closed both sides.
        if (fd_) UpdateEvents();
        if (readEnded_ && other->readEnded_ && Idle() && other->Idle()) Close();
    }

    // Nothing waits to go out on this side.
    bool Idle() const {
        auto other = role_ == Role::kPipe ? peerPipe_.lock() : nullptr;
        return outSent_ == out_.size() && (!other || other->piped_ == 0);
    }

    void Queue(const std::vector<uint8_t>& bytes) { Queue(bytes.data(), bytes.size()); }

    // Sends at once what the socket takes when nothing waits before it; keeps the rest.
    void Queue(const uint8_t* data, size_t size) {
        if (!fd_) return;
        // Direct sending is allowed only when nothing is waiting, or these bytes would overtake
        // the queued ones.
        if (out_.empty()) {
            while (size > 0) {
                ssize_t sent = send(fd_.Get(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent > 0) {
                    data += sent;
                    size -= static_cast<size_t>(sent);
                } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
                    break;
                } else {
                    return Close();
                }
            }
        }
        out_.insert(out_.end(), data, data + size);
        // Needed even when nothing is left over: Flush also closes a kClosing connection, moves
        // piped bytes and updates the watched events.
        Flush();
    }

    void SendAndClose(const std::vector<uint8_t>& bytes) {
        // Set before Queue, because Flush closes the connection in this role as soon as everything
        // is sent. If the socket is full, that happens on a later EPOLLOUT.
        role_ = Role::kClosing;
        Queue(bytes);
    }

    // Sends out_ first and only then the other side's pipe, which keeps the status and the early
    // bytes ahead of the piped ones. When the socket takes no more, the rest waits for EPOLLOUT.
    void Flush() {
        while (outSent_ < out_.size()) {
            ssize_t sent =
                send(fd_.Get(), out_.data() + outSent_, out_.size() - outSent_, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                outSent_ += static_cast<size_t>(sent);
            } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
                break;
            } else {
                return Close();
            }
        }
        auto other = role_ == Role::kPipe ? peerPipe_.lock() : nullptr;
        if (outSent_ == out_.size()) {
            out_.clear();
            outSent_ = 0;
            if (role_ == Role::kClosing) return Close();
            // Then what the other side piped: the pipe's pages go to this socket uncopied.
            while (other && other->piped_ > 0) {
                ssize_t moved = splice(other->pipeOut_.Get(), nullptr, fd_.Get(), nullptr, other->piped_,
                                       SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
                if (moved > 0) {
                    other->piped_ -= static_cast<size_t>(moved);
                    // Room was made, so the other side may read again; its UpdateEvents below
                    // turns EPOLLIN back on.
                    other->pipeFull_ = false;
                } else if (moved < 0 && errno == EAGAIN) {
                    break;
                } else if (moved == 0 || errno != EINTR) {
                    return Close();
                }
            }
            if (shutdownAfterFlush_ && !shutDown_ && Idle()) {
                shutdown(fd_.Get(), SHUT_WR);
                shutDown_ = true;
            }
        } else if (outSent_ > kEarlyLimit) {
            // Drops the sent part only once it exceeds 256 KiB, so the rest is not moved after
            // every send. With 300000 of 400000 bytes sent, the last 100000 move to the front.
            out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(outSent_));
            outSent_ = 0;
        }
        UpdateEvents();
        if (other && other->fd_) other->UpdateEvents();
        // The relay ends when both peers have finished sending and nothing waits in either
        // direction.
        if (other && readEnded_ && other->readEnded_ && Idle() && other->Idle()) Close();
    }

    // Reads while its pipe to the other side has room; writes while bytes wait.
    void UpdateEvents() {
        bool reading =
            role_ == Role::kPipe ? !readEnded_ && !pipeFull_ && piped_ < pipeCapacity_ : !readEnded_;
        // Interest in a side that cannot move bytes now must be off, since level-triggered epoll
        // would report it at every wait.
        uint32_t events = (reading ? EPOLLIN : 0u) | (Idle() ? 0u : EPOLLOUT) | (hungUp_ ? EPOLLET : 0u);
        if (events != events_) {
            server_.loop_.Modify(fd_.Get(), events);
            events_ = events;
        }
    }

    Rendezvous& server_;
    Fd fd_;
    Endpoint peer_;
    Role role_ = Role::kNew;
    wire::FrameReader in_;
    std::vector<uint8_t> out_;
    // How much of the front of out_ is already sent; goes back to 0 whenever that part is removed.
    size_t outSent_ = 0;
    // The events last given to epoll; the initial value must match what Start registers, or
    // UpdateEvents could skip a needed change.
    uint32_t events_ = EPOLLIN;
    std::string did_;
    uint64_t token_ = 0;
    std::vector<uint8_t> early_;
    // Weak, because two sides owning each other would never be freed.
    std::weak_ptr<Connection> peerPipe_;
    Fd pipeIn_, pipeOut_;  // this side's bytes on their way to the other side
    size_t pipeCapacity_ = 0;
    // Bytes now in this side's pipe: raised by its own PipeIn, lowered by the other side's Flush.
    size_t piped_ = 0;
    bool pipeFull_ = false;  // the pipe took no more: read again once the other side took some
    bool readEnded_ = false;
    bool shutdownAfterFlush_ = false;
    bool shutDown_ = false;
    bool hungUp_ = false;  // the peer has gone both ways
};

void Rendezvous::Listener::OnEvents(int, uint32_t) {
    // Accepts until no connection is left, so one event can bring in several.
    while (Fd fd = AcceptFrom(fd_.Get())) {
        auto peer = PeerEndpoint(fd.Get());
        if (!peer) continue;
        server_.Log(2, "connection from " + FormatAddress(peer->address) + ':' + std::to_string(peer->port));
        server_.Serve(std::move(fd), *peer);
    }
}

void Rendezvous::Serve(Fd fd, Endpoint peer) {
    std::make_shared<Connection>(*this, std::move(fd), peer)->Start();
}

Rendezvous::Rendezvous(ServiceConfig config) : config_(std::move(config)), tokens_(std::random_device{}()) {}

Rendezvous::~Rendezvous() = default;

std::string Rendezvous::Open() {
    auto bind = [this](const Endpoint& endpoint, Endpoint& bound) -> std::string {
        Fd fd = ListenOn(endpoint);
        auto local = fd ? LocalEndpoint(fd.Get()) : std::nullopt;
        if (!local) {
            return "cannot listen on " + FormatAddress(endpoint.address) + ':' +
                   std::to_string(endpoint.port);
        }
        // The endpoint read back from the socket, so that look-ups and the init string name what
        // is really bound.
        bound = *local;
        auto listener = std::make_shared<Listener>(*this, std::move(fd));
        loop_.Add(listener->Descriptor(), EPOLLIN, listener);
        // Kept here as well as in the loop, because Connections subtracts this count from the
        // registered sockets.
        listeners_.push_back(listener);
        return {};
    };
    // Stops at the first listener that fails; those bound before it stay registered.
    if (std::string error = bind(config_.service, service_); !error.empty()) return error;
    for (const Endpoint& relay : config_.relays) {
        Endpoint bound;
        if (std::string error = bind(relay, bound); !error.empty()) return error;
        relays_.push_back(bound);
    }
    if (relays_.empty()) relays_.push_back(service_);
    return {};
}

// Meaningful only after a successful Open, which fills service_; gives an empty string if encoding
// fails.
std::string Rendezvous::InitString() const { return EncodeInitString({service_}).value_or(""); }

void Rendezvous::Run() {
    // Covers the whole loop, including the closing of the remaining connections at its end.
    SigpipeBlocked quiet;
    loop_.Run();
}

void Rendezvous::Stop() { loop_.Stop(); }

void Rendezvous::Log(int level, const std::string& text) const {
    // Lower levels matter more: the default verbosity of 1 prints levels 0 and 1 and drops 2.
    if (level > config_.verbosity) return;
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(stderr, "%s p2pd: %s\n", stamp, text.c_str());
}

}  // namespace px::p2p
