/*
 * Maps the VK_ names used in accelerator tables to their virtual-key codes through a table built
 * on the first call, and gives nothing for a name not in it.
 */
#include "virtual_keys.h"

#include <map>
#include <string>

namespace pxrc {

std::optional<uint16_t> VirtualKeyValue(std::string_view name) {
    static const std::map<std::string, uint16_t, std::less<>> kKeys = [] {
        std::map<std::string, uint16_t, std::less<>> keys = {
            {"VK_BACK", 0x08},    {"VK_TAB", 0x09},      {"VK_RETURN", 0x0D},  {"VK_SHIFT", 0x10},
            {"VK_CONTROL", 0x11}, {"VK_MENU", 0x12},     {"VK_PAUSE", 0x13},   {"VK_ESCAPE", 0x1B},
            {"VK_SPACE", 0x20},   {"VK_PRIOR", 0x21},    {"VK_NEXT", 0x22},    {"VK_END", 0x23},
            {"VK_HOME", 0x24},    {"VK_LEFT", 0x25},     {"VK_UP", 0x26},      {"VK_RIGHT", 0x27},
            {"VK_DOWN", 0x28},    {"VK_INSERT", 0x2D},   {"VK_DELETE", 0x2E},  {"VK_MULTIPLY", 0x6A},
            {"VK_ADD", 0x6B},     {"VK_SUBTRACT", 0x6D}, {"VK_DECIMAL", 0x6E}, {"VK_DIVIDE", 0x6F},
        };
        // The numbered keys lie in unbroken runs: VK_NUMPAD0 to VK_NUMPAD9 are 0x60 to 0x69, and
        // VK_F1 to VK_F24 are 0x70 to 0x87, hence the base 0x6F for a count from 1.
        for (int i = 0; i <= 9; ++i) keys["VK_NUMPAD" + std::to_string(i)] = static_cast<uint16_t>(0x60 + i);
        for (int i = 1; i <= 24; ++i) keys["VK_F" + std::to_string(i)] = static_cast<uint16_t>(0x6F + i);
        return keys;
    }();
    // Names match exactly, case included. The transparent std::less<> allows the lookup by
    // string_view without building a string.
    auto it = kKeys.find(name);
    if (it == kKeys.end()) return std::nullopt;
    return it->second;
}

}  // namespace pxrc
