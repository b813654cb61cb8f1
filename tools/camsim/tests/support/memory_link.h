// Two ends of an in-memory session with the channel semantics of the P2P layer, for tests
// that drive a camera without p2pd.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "camsim/link.h"

namespace camsim::testing {

// first: the device's end (give it to Camera::Serve); second: the client's end.
std::pair<std::unique_ptr<DeviceLink>, std::unique_ptr<DeviceLink>> MakeMemoryLinks();

// Bytes written to `end` on `channel` that it has not read yet; 0 once the link is closed (what
// was left is never read) or for a link that is no memory end.
int64_t UnreadBytes(DeviceLink& end, int channel);

}  // namespace camsim::testing
