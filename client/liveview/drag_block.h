// The device drag block the device tree offers and the video tiles and group tree accept: six
// bytes under CF_TEXT, the markers 0xF8 0xF8 and the device's id (32 bits, little-endian). An id,
// not an address: a block from another process or a device deleted during the drag then names
// nothing instead of freed memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/device.h"
#include "core/registry_references.h"

namespace liveview {

inline constexpr size_t kDragBlockSize = 6;
inline constexpr uint8_t kDragMarker = 0xF8;

std::array<uint8_t, kDragBlockSize> EncodeDragBlock(int deviceId);

// The device a block names when a tile may show it: a block of at least six bytes with both
// markers, an id in the map, a camera or channel that is online. NULL otherwise.
CIDevice* AcceptDragBlock(const uint8_t* data, size_t size, const DeviceMap& devices);

}  // namespace liveview
