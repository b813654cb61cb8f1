// p2pd on a free loopback port and camsim's cameras registered with it, for tests of the
// programs against simulated cameras through the real library (which finds p2pd through
// PX_P2P_INIT_STRING, set while the object lives).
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
    bool Started() const { return camsim_ != nullptr; }
    const std::string& InitString() const { return init_; }
    // camsim's output (its ready line already read).
    ChildProcess& Camsim() { return *camsim_; }
    // The cameras go away; p2pd stays.
    void StopCameras() { camsim_.reset(); }

private:
    std::unique_ptr<ChildProcess> p2pd_;
    std::unique_ptr<ChildProcess> camsim_;
    std::string init_;
    std::optional<px::test::ScopedEnv> initEnv_;
};

}  // namespace camsim::testing
