// Diagnostics of the simulator: one line each on the standard error stream. Reports for whoever
// runs camsim (the commands it received, the uploads it wrote): one line each on standard output.
#pragma once

#include <string>
#include <string_view>

namespace camsim {

void Log(const std::string& line);
// Control characters of `line` are written as blanks, so one report stays one line.
void Report(std::string_view line);

}  // namespace camsim
