// The names of virtual keys in accelerator tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pxrc {

std::optional<uint16_t> VirtualKeyValue(std::string_view name);

}  // namespace pxrc
