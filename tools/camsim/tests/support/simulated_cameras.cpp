/*
 * Runs the peer-to-peer service and the simulated cameras as child processes. The init string cut
 * from p2pd's first output line is the link between them: each camsim gets it as an argument, and
 * an empty one makes AddCamsim fail at once.
 */
#include "support/simulated_cameras.h"

#include <p2p_service.h>

namespace camsim::testing {

SimulatedCameras::SimulatedCameras(const std::vector<std::string>& camsimArguments) {
    p2pd_ = std::make_unique<ChildProcess>(
        "p2pd", std::vector<std::string>{"--port", "0", "--relay", P2P_RELAY_ADDRESS_1, "-q"});
    const auto service = p2pd_->ReadLine(10000);
    const size_t at = service ? service->find(" init ") : std::string::npos;
    if (at == std::string::npos) return;
    // Skips the 6 characters of " init " and keeps the rest of the line.
    init_ = service->substr(at + 6);
    if (AddCamsim(camsimArguments)) initEnv_.emplace("PX_P2P_INIT_STRING", init_);
}

bool SimulatedCameras::AddCamsim(const std::vector<std::string>& camsimArguments) {
    if (init_.empty()) return false;
    std::vector<std::string> arguments{"--p2pd", init_};
    arguments.insert(arguments.end(), camsimArguments.begin(), camsimArguments.end());
    auto camsim = std::make_unique<ChildProcess>("camsim", arguments);
    const auto ready = camsim->ReadLine(120000);
    if (!ready || ready->find("ready") == std::string::npos) return false;
    // Only a camsim that printed "ready" is kept.
    camsims_.push_back(std::move(camsim));
    return true;
}

}  // namespace camsim::testing
