// The readers of /proc/stat and /proc/net/dev on arbitrary text: no crash, no overflow, and
// every interface they report has a name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sysinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto times = px::ParseProcStat(text, 100); times && times->kernel < times->idle) std::abort();
    if (const auto devices = px::ParseNetDev(text))
        for (const px::NetDevCounters& device : *devices)
            if (device.name.empty()) std::abort();
    return 0;
}
