// p2pd on a free loopback port and camsim's cameras registered with it, for tests of the
// programs against simulated cameras through the real library (which finds p2pd through
// PX_P2P_INIT_STRING, set while the object lives). p2pd also serves its relay on the first relay
// address, so that sessions to cameras of `--relay-only` show as relayed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "px_base_testing/temp_tree.h"
#include "support/child_process.h"

namespace camsim::testing {

class SimulatedCameras {
public:
    // Starts p2pd, then camsim with `camsimArguments` (after its --p2pd); Started() tells whether
    // both came up.
    explicit SimulatedCameras(const std::vector<std::string>& camsimArguments);
    // One more camsim with arguments of its own (other DIDs, other options) beside the first;
    // false when it did not come up.
    bool AddCamsim(const std::vector<std::string>& camsimArguments);
    bool Started() const { return !camsims_.empty(); }
    const std::string& InitString() const { return init_; }
    // The first camsim's output (its ready line already read).
    ChildProcess& Camsim() { return *camsims_.front(); }
    // The cameras go away; p2pd stays.
    void StopCameras() { camsims_.clear(); }

private:
    std::unique_ptr<ChildProcess> p2pd_;
    std::vector<std::unique_ptr<ChildProcess>> camsims_;
    std::string init_;
    std::optional<px::test::ScopedEnv> initEnv_;
};

}  // namespace camsim::testing
