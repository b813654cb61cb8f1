#include "session.h"

#include "clock.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace px::p2p {
namespace {

// Framed bytes kept ready for the socket; more waits in the channels, where it is counted.
constexpr size_t kOutLimit = 256 * 1024;
// How long a locally closed session may take to deliver what the peer has room for.
constexpr auto kLinger = std::chrono::seconds(10);
constexpr size_t kReceiveChunk = 256 * 1024;

}  // namespace

Session::Session(IoLoop& loop, Fd fd, SessionInfo info, uint32_t peerWindow, std::vector<uint8_t> pendingOut,
                 std::vector<uint8_t> pendingIn)
    : loop_(loop),
      info_(std::move(info)),
      peerWindow_(peerWindow),
      fd_(std::move(fd)),
      out_(std::move(pendingOut)),
      pendingIn_(std::move(pendingIn)) {
    for (Channel& channel : channels_) channel.sendCredit = peerWindow;
}

Session::~Session() = default;

void Session::attach() {
    setNonBlocking(fd_.get(), true);
    loop_.post([self = shared_from_this()] {
        self->loop_.add(self->fd_.get(), EPOLLIN, self);
        if (!self->pendingIn_.empty()) {
            std::vector<uint8_t> pending = std::move(self->pendingIn_);
            if (!self->processInput(pending.data(), pending.size())) return;
        }
        self->pump();
    });
}

int Session::read(uint8_t channel, char* buffer, int* size, unsigned timeoutMs) {
    Channel& ch = channels_[channel];
    const size_t want = static_cast<size_t>(*size);
    size_t got = 0;
    Clock& clock = waitClock();
    const auto deadline = clock.now() + std::chrono::milliseconds(timeoutMs);
    int result;
    {
        std::unique_lock lock(lock_);
        while (true) {
            if (closedLocally_) {
                result = PPCS_ERR_CLOSED_BY_LOCAL;
                break;
            }
            size_t take = ch.received.take(buffer + got, want - got);
            if (take > 0) {
                got += take;
                ch.unreported += static_cast<uint32_t>(take);
                // Hand the window back now: a read larger than the window waits for it.
                if (ch.unreported >= kChannelWindow / 4) schedulePump();
            }
            if (got == want) {
                result = PPCS_OK;
                break;
            }
            if (ended_ != 0) {
                result = ended_;
                break;
            }
            if (clock.now() >= deadline) {
                result = PPCS_ERR_TIMEOUT;
                break;
            }
            clock.waitUntil(ch.readable, lock, deadline);
        }
    }
    *size = static_cast<int>(got);
    return result;
}

int Session::write(uint8_t channel, const char* buffer, int size) {
    Channel& ch = channels_[channel];
    {
        std::unique_lock lock(lock_);
        while (true) {
            if (closedLocally_) return PPCS_ERR_CLOSED_BY_LOCAL;
            if (ended_ != 0) return ended_;
            if (size == 0) return 0;
            if (ch.toSend.size() < PPCS_WRITE_BUFFER_LIMIT) break;
            waitClock().wait(ch.writable, lock);
        }
        ch.toSend.append(buffer, static_cast<size_t>(size));
    }
    schedulePump();
    return size;
}

int Session::checkBuffer(uint8_t channel, unsigned* writeBuffered, unsigned* readBuffered) {
    std::lock_guard lock(lock_);
    const Channel& ch = channels_[channel];
    if (writeBuffered) *writeBuffered = static_cast<unsigned>(ch.toSend.size());
    if (readBuffered) *readBuffered = static_cast<unsigned>(ch.received.size());
    return closedLocally_ ? PPCS_ERR_CLOSED_BY_LOCAL : ended_;
}

int Session::check(st_PPCS_Session* out) {
    if (out) {
        std::memset(out, 0, sizeof *out);
        std::memcpy(out->did, info_.did.data(), std::min(info_.did.size(), sizeof out->did - 1));
        std::string remote = formatAddress(info_.remote.address);
        std::string local = formatAddress(info_.local.address);
        std::memcpy(out->remoteAddress, remote.c_str(), remote.size() + 1);
        std::memcpy(out->localAddress, local.c_str(), local.size() + 1);
        out->remotePort = info_.remote.port;
        out->localPort = info_.local.port;
        out->mode = info_.mode;
    }
    std::lock_guard lock(lock_);
    return closedLocally_ ? PPCS_ERR_CLOSED_BY_LOCAL : ended_;
}

void Session::close() {
    {
        std::lock_guard lock(lock_);
        if (closedLocally_) return;
        closedLocally_ = true;
        wakeAll();
    }
    loop_.post([self = shared_from_this()] {
        if (!self->fd_) return;
        self->loop_.setDeadline(self->fd_.get(), std::chrono::steady_clock::now() + kLinger);
        self->pump();
    });
}

void Session::wakeAll() {
    for (Channel& ch : channels_) {
        ch.readable.notify_all();
        ch.writable.notify_all();
    }
}

void Session::schedulePump() {
    if (pumpQueued_.exchange(true)) return;
    loop_.post([self = shared_from_this()] {
        self->pumpQueued_ = false;
        self->pump();
    });
}

void Session::pump() {
    if (!fd_) return;
    while (true) {
        bool filled = fillOut();
        if (!flushOut()) return;  // the socket is full, or the transport ended
        if (!filled) break;
    }
    bool finished;
    {
        std::lock_guard lock(lock_);
        finished = closedLocally_ && std::all_of(channels_.begin(), channels_.end(),
                                                 [](const Channel& ch) { return ch.toSend.size() == 0; });
    }
    // Everything written before the close is out: half-close, and wait for the peer's end.
    if (finished && !shutDown_) {
        shutdown(fd_.get(), SHUT_WR);
        shutDown_ = true;
    }
}

bool Session::fillOut() {
    if (outSent_ > 0) {
        out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(outSent_));
        outSent_ = 0;
    }
    std::lock_guard lock(lock_);
    bool added = false;
    if (!closedLocally_) {
        for (size_t i = 0; i < channels_.size(); ++i) {
            Channel& ch = channels_[i];
            if (ch.unreported >= kChannelWindow / 4 || (ch.unreported > 0 && ch.received.size() == 0)) {
                std::vector<uint8_t> credit = wire::encodeCredit(static_cast<uint8_t>(i), ch.unreported);
                out_.insert(out_.end(), credit.begin(), credit.end());
                ch.unreported = 0;
                added = true;
            }
        }
    }
    // Round robin, one frame per channel per turn, so that a busy channel cannot starve another.
    while (true) {
        if (out_.size() >= kOutLimit) return true;
        bool any = false;
        for (size_t turn = 0; turn < channels_.size(); ++turn) {
            size_t index = (nextChannel_ + turn) % channels_.size();
            Channel& ch = channels_[index];
            size_t count = std::min<size_t>({ch.toSend.size(), ch.sendCredit, wire::kMaxDataPayload});
            if (count == 0) continue;
            wire::appendHeader(out_, wire::Type::Data, static_cast<uint8_t>(index),
                               static_cast<uint32_t>(count));
            ch.toSend.takeInto(out_, count);
            ch.sendCredit -= static_cast<uint32_t>(count);
            if (ch.toSend.size() < PPCS_WRITE_BUFFER_LIMIT) ch.writable.notify_all();
            any = true;
        }
        nextChannel_ = (nextChannel_ + 1) % channels_.size();
        if (!any) break;
        added = true;
    }
    // After a local close, what the peer has no window for is never sent.
    if (closedLocally_) {
        for (Channel& ch : channels_) ch.toSend.clear();
    }
    return added;
}

bool Session::flushOut() {
    while (outSent_ < out_.size()) {
        ssize_t sent =
            send(fd_.get(), out_.data() + outSent_, out_.size() - outSent_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            outSent_ += static_cast<size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitingWritable_) {
                loop_.modify(fd_.get(), EPOLLIN | EPOLLOUT);
                waitingWritable_ = true;
            }
            return false;
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            endTransport(PPCS_ERR_CONNECTION_LOST);
            return false;
        }
    }
    out_.clear();
    outSent_ = 0;
    if (waitingWritable_) {
        loop_.modify(fd_.get(), EPOLLIN);
        waitingWritable_ = false;
    }
    return true;
}

void Session::onEvents(int, uint32_t events) {
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) receive();
    if (fd_ && (events & EPOLLOUT)) pump();
}

void Session::onDeadline(int) { endTransport(PPCS_ERR_CLOSED_BY_LOCAL); }

void Session::receive() {
    // One buffer for all sessions: they are served by the one loop thread.
    static thread_local uint8_t chunk[kReceiveChunk];
    // A bounded number of reads per event keeps one busy session from holding the loop.
    for (int round = 0; round < 16; ++round) {
        ssize_t got = recv(fd_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            if (!processInput(chunk, static_cast<size_t>(got))) return;
            if (static_cast<size_t>(got) < sizeof chunk) return;
        } else if (got == 0) {
            endTransport(PPCS_ERR_CLOSED_BY_REMOTE);
            return;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        } else if (errno != EINTR) {
            endTransport(PPCS_ERR_CONNECTION_LOST);
            return;
        }
    }
}

bool Session::processInput(const uint8_t* data, size_t size) {
    bool creditCame = false;
    bool intact =
        in_.parse(data, size, [&](const wire::FrameView& frame) { return handleFrame(frame, creditCame); });
    if (!intact) {
        endTransport(PPCS_ERR_CONNECTION_LOST);
        return false;
    }
    if (creditCame) pump();
    return static_cast<bool>(fd_);
}

bool Session::handleFrame(const wire::FrameView& frame, bool& creditCame) {
    std::lock_guard lock(lock_);
    Channel& ch = channels_[frame.channel];
    if (frame.type == wire::Type::Data) {
        if (closedLocally_) return true;  // nobody will read it
        if (ch.received.size() + ch.unreported + frame.size > kChannelWindow) return false;
        ch.received.append(frame.payload, frame.size);
        ch.readable.notify_all();
        return true;
    }
    if (frame.type == wire::Type::Credit) {
        auto bytes = wire::decodeCredit({frame.payload, frame.size});
        if (!bytes || uint64_t{ch.sendCredit} + *bytes > peerWindow_) return false;
        ch.sendCredit += *bytes;
        creditCame = true;
        return true;
    }
    return false;
}

void Session::endTransport(int code) {
    {
        std::lock_guard lock(lock_);
        if (ended_ == 0) ended_ = code;
        for (Channel& ch : channels_) ch.toSend.clear();
        wakeAll();
    }
    loop_.remove(fd_.get());
    fd_.reset();
    out_.clear();
    outSent_ = 0;
}

}  // namespace px::p2p
