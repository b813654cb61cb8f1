#include "support/simulated_cameras.h"

namespace camsim::testing {

SimulatedCameras::SimulatedCameras(const std::vector<std::string>& camsimArguments) {
    p2pd_ = std::make_unique<ChildProcess>("p2pd", std::vector<std::string>{"--port", "0", "-q"});
    const auto service = p2pd_->ReadLine(10000);
    const size_t at = service ? service->find(" init ") : std::string::npos;
    if (at == std::string::npos) return;
    init_ = service->substr(at + 6);
    std::vector<std::string> arguments{"--p2pd", init_};
    arguments.insert(arguments.end(), camsimArguments.begin(), camsimArguments.end());
    auto camsim = std::make_unique<ChildProcess>("camsim", arguments);
    const auto ready = camsim->ReadLine(120000);
    if (!ready || ready->find("ready") == std::string::npos) return;
    camsim_ = std::move(camsim);
    initEnv_.emplace("PX_P2P_INIT_STRING", init_);
}

}  // namespace camsim::testing
