#include "camsim/log.h"

#include <cstdio>
#include <mutex>

namespace camsim {

void Log(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "camsim: %s\n", line.c_str());
}

}  // namespace camsim
