#include "camsim/discovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <stdexcept>

#include "camsim/log.h"

namespace camsim {
namespace {

constexpr std::string_view kProbeType = "Msg_type=\"SYSTEM_SEARCHIPC_MESSAGE\"";

// A stable, locally administered MAC address per DID.
std::string MacAddressOf(const std::string& did) {
    const size_t hash = std::hash<std::string>{}(did);
    char text[32];
    std::snprintf(text, sizeof text, "02:%02X:%02X:%02X:%02X:%02X", static_cast<unsigned>(hash >> 32 & 0xFF),
                  static_cast<unsigned>(hash >> 24 & 0xFF), static_cast<unsigned>(hash >> 16 & 0xFF),
                  static_cast<unsigned>(hash >> 8 & 0xFF), static_cast<unsigned>(hash & 0xFF));
    return text;
}

// The local address a reply to `peer` leaves from (for a responder bound to 0.0.0.0).
std::string LocalAddressTowards(const sockaddr_in& peer) {
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    std::string address = "127.0.0.1";
    if (probe >= 0 && connect(probe, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
        char text[INET_ADDRSTRLEN];
        address = inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    }
    if (probe >= 0) close(probe);
    return address;
}

// A UDP socket bound to `at`, or -1.
int BoundSocket(const sockaddr_in& at) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool IsSearchProbe(std::string_view datagram) { return datagram.find(kProbeType) != std::string_view::npos; }

std::string DiscoveryReply(const CameraConfig& camera, const std::string& address) {
    const size_t hash = std::hash<std::string>{}(camera.did);
    char serial[32];
    std::snprintf(serial, sizeof serial, "CS%08X", static_cast<unsigned>(hash & 0xFFFFFFFF));
    return "MacAddress=" + MacAddressOf(camera.did) + "\n" + "DeviceType=CAMSIM-IPC\n" +
           "SerialNumber=" + serial + "\n" + "P2PID=" + camera.did + "\n" + "IPAddress=" + address + "\n" +
           "Username=" + camera.user + "\n" + "Password=" + camera.password + "\n" + "WEBPort=80\n" +
           "VideoPort=554\n";
}

DiscoveryResponder::DiscoveryResponder(const std::string& address, int port,
                                       std::vector<CameraConfig> cameras)
    : address_(address), cameras_(std::move(cameras)) {
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1) {
        throw std::runtime_error("discovery: bad address " + address);
    }
    socket_ = BoundSocket(bound);
    socklen_t length = sizeof bound;
    if (socket_ < 0 || getsockname(socket_, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        if (socket_ >= 0) close(socket_);
        throw std::runtime_error("discovery: cannot bind " + address + ":" + std::to_string(port));
    }
    port_ = ntohs(bound.sin_port);
    // Probes go to 255.255.255.255, which a socket bound to one address never receives: a second
    // socket takes them in. Answers still leave from the bound address, so a responder on
    // loopback never answers beyond the machine.
    if (bound.sin_addr.s_addr != htonl(INADDR_ANY)) {
        bound.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        broadcastSocket_ = BoundSocket(bound);
        if (broadcastSocket_ < 0) {
            close(socket_);
            throw std::runtime_error("discovery: cannot take broadcasts on port " + std::to_string(port_));
        }
    }
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

DiscoveryResponder::~DiscoveryResponder() {
    thread_ = {};
    close(socket_);
    if (broadcastSocket_ >= 0) close(broadcastSocket_);
}

void DiscoveryResponder::Run(std::stop_token stop) {
    char datagram[4096];
    pollfd wait[2] = {{socket_, POLLIN, 0}, {broadcastSocket_, POLLIN, 0}};
    const nfds_t watched = broadcastSocket_ >= 0 ? 2 : 1;
    while (!stop.stop_requested()) {
        if (poll(wait, watched, 200) <= 0) continue;
        for (const pollfd& ready : wait) {
            if (ready.fd < 0 || !(ready.revents & POLLIN)) continue;
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            const ssize_t size =
                recvfrom(ready.fd, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&peer), &length);
            if (size <= 0 || !IsSearchProbe({datagram, static_cast<size_t>(size)})) continue;
            Answer(peer);
        }
    }
}

void DiscoveryResponder::Answer(const sockaddr_in& peer) {
    const std::string reachable = address_ == "0.0.0.0" ? LocalAddressTowards(peer) : address_;
    for (const auto& camera : cameras_) {
        const std::string reply = DiscoveryReply(camera, reachable);
        if (sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&peer),
                   sizeof peer) < 0) {
            Log("discovery: cannot answer a probe");
            break;
        }
    }
}

}  // namespace camsim
