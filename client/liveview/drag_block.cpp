/*
 * Packs a device id into a small byte block and turns such a block back into a device. Decoding
 * looks the id up in the map at that moment and checks type and connection state, so a drop
 * depends on the device's state then, not when the drag began.
 */
#include "drag_block.h"

namespace liveview {

std::array<uint8_t, kDragBlockSize> EncodeDragBlock(int deviceId) {
    const auto id = static_cast<uint32_t>(deviceId);
    return {kDragMarker,
            kDragMarker,
            static_cast<uint8_t>(id),
            static_cast<uint8_t>(id >> 8),
            static_cast<uint8_t>(id >> 16),
            static_cast<uint8_t>(id >> 24)};
}

CIDevice* AcceptDragBlock(const uint8_t* data, size_t size, const DeviceMap& devices) {
    // The size test comes before the marker reads. Longer blocks pass, and their extra bytes are
    // ignored.
    if (!data || size < kDragBlockSize || data[0] != kDragMarker || data[1] != kDragMarker) return nullptr;
    const auto id = static_cast<int>(uint32_t{data[2]} | uint32_t{data[3]} << 8 | uint32_t{data[4]} << 16 |
                                     uint32_t{data[5]} << 24);
    const auto found = devices.find(id);
    if (found == devices.end() || !found->second) return nullptr;
    CIDevice* device = found->second;
    const DeviceType type = device->GetType();
    if (type != kDeviceChannel && type != kDeviceIpCamera) return nullptr;
    return device->GetConnectState() == kOnline ? device : nullptr;
}

}  // namespace liveview
