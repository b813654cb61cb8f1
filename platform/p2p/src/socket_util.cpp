/*
 * Opens, accepts and describes IPv4 TCP sockets, and moves whole byte blocks or frames over them
 * against a deadline. Endpoints hold address and port in host byte order and are converted only at
 * the socket calls. SendAll and ReadExact try the transfer first and wait in poll only when the
 * socket would block, so they work on blocking and non-blocking descriptors alike. A socket under
 * construction sits in an Fd, which closes it on each early return.
 */
#include "socket_util.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

namespace px::p2p {
namespace {

sockaddr_in ToSockaddr(const Endpoint& endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(endpoint.address);
    address.sin_port = htons(endpoint.port);
    return address;
}

// Clamped at 0 because poll takes a negative time-out as "wait forever", and at 1 << 30 ms (about
// 12 days) so the cast to int cannot overflow. A deadline already past gives 0, which makes poll
// look once without waiting.
int RemainingMs(SteadyTime deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// Waits for events on fd; false on time-out or poll failure.
bool WaitFor(int fd, short events, SteadyTime deadline) {
    while (true) {
        pollfd entry{fd, events, 0};
        int ready = poll(&entry, 1, RemainingMs(deadline));
        // Also true when poll reports only an error or hang-up; the socket call that follows finds
        // out which.
        if (ready > 0) return true;
        // After a signal the loop goes round and computes the remaining time anew, so
        // interruptions do not stretch the deadline.
        if (ready == 0 || errno != EINTR) return false;
    }
}

// The deadline counts only when no bytes are ready: data already received is still read after it
// has passed. On failure, bytes taken so far are gone from the socket.
bool ReadExact(int fd, uint8_t* data, size_t size, SteadyTime deadline) {
    size_t done = 0;
    while (done < size) {
        ssize_t got = recv(fd, data + done, size - done, MSG_DONTWAIT);
        if (got > 0) {
            done += static_cast<size_t>(got);
        } else if (got == 0) {
            // The peer closed its side before size bytes came.
            return false;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitFor(fd, POLLIN, deadline)) return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed first, or it would leak when fd_ is overwritten.
        Reset();
        fd_ = other.Release();
    }
    return *this;
}

void Fd::Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void SetNonBlocking(int fd, bool on) {
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

void SetNoDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

Fd StartConnect(const Endpoint& endpoint) {
    Fd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return {};
    sockaddr_in address = ToSockaddr(endpoint);
    if (connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        return {};
    }
    return fd;
}

Fd ConnectTo(const Endpoint& endpoint, std::chrono::milliseconds timeout) {
    Fd fd = StartConnect(endpoint);
    if (!fd || !WaitFor(fd.Get(), POLLOUT, std::chrono::steady_clock::now() + timeout)) return {};
    int error = 0;
    socklen_t size = sizeof error;
    // A failed connect makes the socket writable too, so only SO_ERROR tells success from failure.
    if (getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return {};
    SetNoDelay(fd.Get());
    return fd;
}

Fd ListenOn(const Endpoint& endpoint) {
    Fd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return {};
    int one = 1;
    // Lets a restarted listener bind its port while old connections on it are still in TIME_WAIT.
    setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = ToSockaddr(endpoint);
    if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd.Get(), SOMAXCONN) != 0) {
        return {};
    }
    return fd;
}

Fd AcceptFrom(int listener) {
    while (true) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            SetNoDelay(fd);
            return Fd(fd);
        }
        // ECONNABORTED means that this one client left before it was accepted, so the next is
        // tried. An empty queue (EAGAIN) ends here with an empty Fd.
        if (errno != EINTR && errno != ECONNABORTED) return {};
    }
}

// After ListenOn with port 0 this yields the port the system chose.
std::optional<Endpoint> LocalEndpoint(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || address.sin_family != AF_INET) {
        return std::nullopt;
    }
    return Endpoint{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

std::optional<Endpoint> PeerEndpoint(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || address.sin_family != AF_INET) {
        return std::nullopt;
    }
    return Endpoint{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes, SteadyTime deadline) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
        // SIGPIPE that could end the process.
        ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            done += static_cast<size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, POLLOUT, deadline)) return false;
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// Reads the header alone first, since its length field tells how many more bytes belong to this
// frame.
std::optional<wire::Frame> ReadFrame(int fd, SteadyTime deadline) {
    uint8_t header[wire::kHeaderSize];
    if (!ReadExact(fd, header, sizeof header, deadline)) return std::nullopt;
    wire::FrameReader reader;
    reader.Feed(header, sizeof header);
    if (auto frame = reader.Next()) return frame;  // empty payload
    if (reader.Failed()) return std::nullopt;
    // The reader has accepted this header by now, so length is within its type's limit and the
    // allocation below stays at 64 KiB or less.
    uint32_t length = uint32_t{header[4]} | uint32_t{header[5]} << 8 | uint32_t{header[6]} << 16 |
                      uint32_t{header[7]} << 24;
    std::vector<uint8_t> payload(length);
    if (!ReadExact(fd, payload.data(), length, deadline)) return std::nullopt;
    reader.Feed(payload.data(), length);
    return reader.Next();
}

}  // namespace px::p2p
