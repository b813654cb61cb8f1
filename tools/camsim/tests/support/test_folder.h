// A fresh, empty folder for the running test. Unique per process as well as per test, so
// that concurrent runs of the same suite (two build presets, repeated runs) never share one.
#pragma once

#include <string>

namespace camsim::testing {

std::string FreshTestFolder(const std::string& area);

}  // namespace camsim::testing
