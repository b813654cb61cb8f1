#include "camsim/wifi_networks.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace camsim {
namespace {

// The whole text must be one number: "12x", " 5", "+5", an empty text and a value too large for
// int all give nullopt, while "-5" is accepted.
std::optional<int> ToInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The lead byte gives the sequence length and each following byte must have the bits 10xxxxxx. For
// C3 A9, C3 >> 5 is 6, so the length is 2, and A9 & C0 is 80.
bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        // Rejecting a cut-off sequence here keeps text[i + k] below within bounds.
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace

std::vector<WifiNetwork> DefaultWifiNetworks() {
    return {{"camsim-lab", 10, 82}, {"camsim-office", 9, 64}, {"camsim-guest", 1, 40}};
}

std::vector<WifiNetwork> ParseWifiNetworks(std::string_view text) {
    std::vector<WifiNetwork> networks;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A final newline leaves text empty and ends the loop, so it adds no extra line. A blank
        // line elsewhere is still parsed and rejected for its missing tabs.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t first = line.find('\t');
        // Without a first tab, second becomes npos too, so one check covers both.
        const size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
        const auto bad = [&](const char* why) {
            return std::runtime_error("line " + std::to_string(lineNumber) + ": " + why);
        };
        if (second == std::string_view::npos) throw bad("not SSID<tab>code<tab>signal");
        WifiNetwork network;
        network.ssid = line.substr(0, first);
        // For "lab<tab>10<tab>82" the tabs are at 3 and 6, giving "10" and "82". A third tab would
        // land in the signal text and fail in ToInt.
        const auto code = ToInt(line.substr(first + 1, second - first - 1));
        const auto signal = ToInt(line.substr(second + 1));
        if (network.ssid.empty()) throw bad("empty SSID");
        if (!IsUtf8(network.ssid)) throw bad("the SSID is not UTF-8");
        if (!code || !signal) throw bad("code and signal must be whole numbers");
        network.encryption = *code;
        network.signal = *signal;
        networks.push_back(std::move(network));
    }
    return networks;
}

std::vector<WifiNetwork> ReadWifiNetworks(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(path + ": cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    try {
        return ParseWifiNetworks(text.str());
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(path + ": " + error.what());
    }
}

}  // namespace camsim
