// Small POSIX socket helpers shared by the library and p2pd.
#pragma once

#include "init_string.h"
#include "wire.h"

#include <chrono>
#include <optional>
#include <vector>

namespace px::p2p {

using SteadyTime = std::chrono::steady_clock::time_point;

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Reset(); }
    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset();

private:
    int fd_ = -1;
};

// A non-blocking TCP connection to endpoint on its way (writable once connected), or an empty
// Fd when it failed at once.
Fd StartConnect(const Endpoint& endpoint);
// A TCP connection to endpoint, or an empty Fd when it failed within the time-out.
Fd ConnectTo(const Endpoint& endpoint, std::chrono::milliseconds timeout);
// A non-blocking listening socket bound to endpoint (port 0: any free port).
Fd ListenOn(const Endpoint& endpoint);
// An accepted connection (non-blocking, no-delay), or an empty Fd.
Fd AcceptFrom(int listener);

std::optional<Endpoint> LocalEndpoint(int fd);
std::optional<Endpoint> PeerEndpoint(int fd);

void SetNonBlocking(int fd, bool on);
void SetNoDelay(int fd);

// Blocking exchanges used while a connection is set up: whole frames, each within deadline.
// readFrame takes exactly one frame off the socket, so what follows stays for the next owner.
bool SendAll(int fd, const std::vector<uint8_t>& bytes, SteadyTime deadline);
std::optional<wire::Frame> ReadFrame(int fd, SteadyTime deadline);

}  // namespace px::p2p
