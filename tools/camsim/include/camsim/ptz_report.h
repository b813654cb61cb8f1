// The line camsim prints on standard output for each PTZ command a camera takes, so that a host
// running it sees every move: "DID ptz_cmd=N speed=N preset=N", '-' for a value not sent.
#pragma once

#include <string>

#include "camsim/camera_state.h"

namespace camsim {

std::string PtzReportLine(const std::string& did, const PtzEvent& event);

}  // namespace camsim
