// Diagnostics of the simulator: one line each on the standard error stream.
#pragma once

#include <string>

namespace camsim {

void Log(const std::string& line);

}  // namespace camsim
