// The names a style expression may use (window, dialog and control styles) and the names of
// virtual keys in accelerator tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pxrc {

std::optional<uint32_t> StyleValue(std::string_view name);
std::optional<uint16_t> VirtualKeyValue(std::string_view name);

// Styles the resource language gives each control statement before its own style.
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsPopup = 0x80000000;
constexpr uint32_t kWsBorder = 0x00800000;
constexpr uint32_t kWsCaption = 0x00C00000;
constexpr uint32_t kWsSysMenu = 0x00080000;
constexpr uint32_t kWsGroup = 0x00020000;
constexpr uint32_t kWsTabStop = 0x00010000;
constexpr uint32_t kDsSetFont = 0x40;
constexpr uint32_t kSsIcon = 0x03;
constexpr uint32_t kSsBitmap = 0x0E;
constexpr uint32_t kSsTypeMask = 0x1F;

}  // namespace pxrc
