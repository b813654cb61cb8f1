// Fuzz target of the drop side of a device drag: any bytes offered as the drag block, against a
// map of a few devices. Whatever is accepted must be a device of the map that a tile may show.
#include <stdlib.h>

#include <cstdint>

#include "drag_block.h"

namespace {

class Camera : public CIDevice {
public:
    Camera(int id, DeviceType type, ConnectState state) {
        info_.id = id;
        info_.type = type;
        info_.connectState = state;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Camera online(10, kDeviceIpCamera, kOnline);
    static Camera channel(20, kDeviceChannel, kOnline);
    static Camera offline(30, kDeviceIpCamera, kConnecting);
    static Camera server(40, kDeviceDvs, kOnline);
    static const DeviceMap devices{
        {10, &online}, {20, &channel}, {30, &offline}, {40, &server}, {-1, nullptr}};
    const CIDevice* device = liveview::AcceptDragBlock(data, size, devices);
    if (device && device != &online && device != &channel) std::abort();
    if (device && (size < liveview::kDragBlockSize || data[0] != 0xF8 || data[1] != 0xF8)) std::abort();
    return 0;
}
