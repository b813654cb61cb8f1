// A set of simulated cameras behind one transport: registers their DIDs, hands each
// incoming session to its camera, and answers LAN search probes for all of them. The
// camsim program is a command line around this class; tests use it the same way.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "camsim/camera.h"
#include "camsim/did.h"
#include "camsim/discovery.h"
#include "camsim/faults.h"
#include "camsim/link.h"
#include "camsim/media.h"

namespace camsim {

struct SimulatorOptions {
    CameraConfig camera;  // the first camera; the others differ by their DIDs only
    int count = 1;
    MediaOptions media;
    FaultSettings faults;
    std::string init_string;                   // p2pd to register with; empty: the default one
    std::string listen_address = "127.0.0.1";  // where direct sessions arrive
    bool relay_only = false;                   // no direct sessions: clients come through a relay
    int discovery_port = -1;                   // -1: no discovery; 0: any free port
    std::string discovery_address = "127.0.0.1";
    std::optional<int64_t> utc_now_s;  // the cameras' clock; default: now
};

class Simulator {
public:
    // transport: null uses the P2P layer with the options' init string, listen address and
    // relay-only choice.
    Simulator(SimulatorOptions options, Clock& clock, std::unique_ptr<DeviceTransport> transport = nullptr);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Encodes the cameras' media, registers every DID and starts serving. Throws
    // std::runtime_error when a format cannot be encoded, a DID is refused or discovery
    // cannot bind.
    void Start();
    void Stop();

    int size() const { return static_cast<int>(cameras_.size()); }
    Camera& CameraAt(int index) { return *cameras_.at(static_cast<size_t>(index)); }
    MediaLibrary& Media() { return media_; }
    int DiscoveryPort() const { return discovery_ ? discovery_->Port() : -1; }

private:
    void AcceptSessions(std::stop_token stop);

    SimulatorOptions options_;
    Clock& clock_;
    std::unique_ptr<DeviceTransport> transport_;
    MediaLibrary media_;
    std::vector<std::unique_ptr<Camera>> cameras_;
    std::vector<std::pair<int, Camera*>> registrations_;
    std::unique_ptr<DiscoveryResponder> discovery_;
    std::jthread acceptor_;
};

}  // namespace camsim
