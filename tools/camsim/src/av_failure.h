// Failures of FFmpeg calls as exceptions, with FFmpeg's own text for the error code.
#pragma once

#include <string>

namespace camsim {

[[noreturn]] void ThrowAvFailure(const std::string& what, int error = 0);

}  // namespace camsim
