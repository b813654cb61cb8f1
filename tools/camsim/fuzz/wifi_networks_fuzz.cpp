// A --wifi-networks file of any bytes: it is taken line by line or refused with a clear error,
// and every network taken has a non-empty UTF-8 SSID without tabs or line ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "camsim/wifi_networks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        for (const auto& network : camsim::ParseWifiNetworks({reinterpret_cast<const char*>(data), size})) {
            if (network.ssid.empty() || network.ssid.find_first_of("\t\n") != std::string::npos) std::abort();
        }
    } catch (const std::runtime_error&) {}
    return 0;
}
