// The Wi-Fi networks a camera "sees" and lists on "scan_wifi": three built-in ones, or those of
// a file (`camsim --wifi-networks FILE`).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace camsim {

struct WifiNetwork {
    std::string ssid;
    int encryption = 0;  // the protocol's code: 1 open, 3 to 10 the WPA kinds
    int signal = 0;      // percent, reported as it stands
};

std::vector<WifiNetwork> DefaultWifiNetworks();

// One network a line: SSID, encryption code and signal, separated by tabs, UTF-8; an empty text
// lists none. Throws std::runtime_error naming the first bad line.
std::vector<WifiNetwork> ParseWifiNetworks(std::string_view text);
// The same, read from a file; throws std::runtime_error when it cannot be read.
std::vector<WifiNetwork> ReadWifiNetworks(const std::string& path);

}  // namespace camsim
