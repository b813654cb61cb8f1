// The cameras' answer to the LAN search probe: a UDP responder that sends, for every camera
// it speaks for, one datagram of "Key=value" lines back to the prober. Tests bind it on
// loopback (or inside a network namespace of their own).
#pragma once

#include <netinet/in.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "camsim/camera_state.h"

namespace camsim {

bool IsSearchProbe(std::string_view datagram);

// The reply of one camera reachable at `address` (dotted IPv4).
std::string DiscoveryReply(const CameraConfig& camera, const std::string& address);

class DiscoveryResponder {
public:
    // Binds address:port (port 0: any free port) and, unless address is 0.0.0.0, takes the
    // broadcast probes to that port too. Throws std::runtime_error when it cannot.
    DiscoveryResponder(const std::string& address, int port, std::vector<CameraConfig> cameras);
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

    int Port() const { return port_; }

private:
    void Run(std::stop_token stop);
    void Answer(const sockaddr_in& peer);

    int socket_ = -1;
    int broadcastSocket_ = -1;  // probes to 255.255.255.255 when socket_ is bound to one address
    int port_ = 0;
    std::string address_;
    std::vector<CameraConfig> cameras_;
    std::jthread thread_;
};

}  // namespace camsim
