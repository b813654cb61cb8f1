/*
 * Runs a group of simulated cameras behind one transport. The constructor creates the cameras,
 * Start registers them and launches the accept thread, and that thread hands each incoming link to
 * the camera that owns the matching registration. The thread reads registrations_ without a lock,
 * so the list must be complete before it starts and may be cleared only after it has been joined.
 */
#include "camsim/simulator.h"

#include <p2p_service.h>

#include "camsim/log.h"
#include "camsim/p2p_transport.h"

namespace camsim {

// The options parameter is moved from first, so everything later reads options_; this needs
// options_ to be declared before media_.
Simulator::Simulator(SimulatorOptions options, Clock& clock, std::unique_ptr<DeviceTransport> transport)
    : options_(std::move(options)), clock_(clock), transport_(std::move(transport)), media_(options_.media) {
    if (!transport_) {
        transport_ = std::make_unique<P2pTransport>(
            options_.init_string.empty() ? P2P_DEFAULT_INIT_STRING : options_.init_string,
            options_.listen_address, options_.relay_only);
    }
    for (int index = 0; index < options_.count; ++index) {
        CameraConfig config = options_.camera;
        config.did = DeriveDid(options_.camera.did, index);
        // registrations_ keeps raw pointers to these cameras; holding them by unique_ptr keeps
        // their addresses fixed when the vector grows.
        cameras_.push_back(
            std::make_unique<Camera>(config, media_, clock_, options_.faults, options_.utc_now_s));
    }
}

Simulator::~Simulator() { Stop(); }

void Simulator::Start() {
    const CameraConfig& first = options_.camera;
    // The cameras differ only in did, so requesting the media once for the base config covers them
    // all.
    media_.Video({first.codec, first.main_width, first.main_height, first.fps});
    media_.Video({first.codec, first.sub_width, first.sub_height, first.fps});
    media_.Audio(first.audio);
    for (auto& camera : cameras_) {
        registrations_.emplace_back(transport_->Register(camera->Config().did), camera.get());
    }
    // A negative port turns discovery off; port 0 still creates the responder.
    if (options_.discovery_port >= 0) {
        std::vector<CameraConfig> configs;
        for (auto& camera : cameras_) configs.push_back(camera->Config());
        discovery_ = std::make_unique<DiscoveryResponder>(options_.discovery_address, options_.discovery_port,
                                                          std::move(configs));
    }
    acceptor_ = std::jthread([this](std::stop_token stop) { AcceptSessions(stop); });
}

void Simulator::Stop() {
    // Assigning an empty jthread requests a stop and joins the old thread. This has to come first:
    // afterwards no new session can reach a camera, so the registrations can go and CloseSessions
    // misses none.
    acceptor_ = {};
    discovery_.reset();
    for (auto [registration, camera] : registrations_) transport_->Unregister(registration);
    registrations_.clear();
    for (auto& camera : cameras_) camera->CloseSessions();
}

void Simulator::AcceptSessions(std::stop_token stop) {
    while (!stop.stop_requested()) {
        int registration = -1;
        // The limited wait lets the loop look at the stop request again even when nobody connects.
        auto link = transport_->Accept(200, &registration);
        if (!link) continue;
        Camera* camera = nullptr;
        for (auto [id, owner] : registrations_) {
            if (id == registration) camera = owner;
        }
        if (camera == nullptr) {
            Log("a session for an unknown registration " + std::to_string(registration));
            continue;
        }
        camera->Serve(std::move(link));
    }
}

}  // namespace camsim
