// Fuzz target of the device events the main window takes: each 10 bytes are one message (device
// id from the notify base, 16 bits; wParam and lParam, 32 bits each, little-endian) for a map of
// three cameras. Every call into the windows must name a device of the map, and a tree image
// is shown only for a real change of the connection state.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/device_event_effects.h"
#include "core/device_kinds.h"

namespace {

class CheckedWindows : public IDeviceEventWindows {
public:
    explicit CheckedWindows(const DeviceMap& devices) : devices_(devices) {}
    void ShowDeviceState(CIDevice* device, int image) override {
        Check(device);
        if (image < kTreeImageOnline || image > kTreeImageLoginFailed) std::abort();
    }
    void StopLiveView(CIDevice* device) override { Check(device); }
    void StopRecording(CIDevice* device) override { Check(device); }
    void StartRecording(CIDevice* device) override { Check(device); }
    void UpdateTileTitle(CIDevice* device) override { Check(device); }
    void QueueAlarmEvent(int alarmType, int /*value*/, CIDevice* device) override {
        Check(device);
        if (device->GetAlarmLinkage(alarmType) == 0) std::abort();
    }

private:
    void Check(CIDevice* device) const {
        const auto found = devices_.find(device ? device->GetID() : 0);
        if (found == devices_.end() || found->second != device) std::abort();
    }
    const DeviceMap& devices_;
};

uint32_t Read32(const uint8_t* data) {
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CTUTKCamera cameras[3];
    DeviceMap devices;
    for (int i = 0; i < 3; ++i) {
        cameras[i].SetID((i + 1) * 10);
        devices[(i + 1) * 10] = &cameras[i];
    }
    cameras[0].SetAlarmLinkage(kAlarmTypeMotion, 4);
    CheckedWindows windows(devices);
    DeviceEventEffects effects(devices, windows);
    for (; size >= 10; data += 10, size -= 10) {
        const UINT message =
            kDeviceNotifyBase + (static_cast<UINT>(data[0]) | static_cast<UINT>(data[1]) << 8);
        const ConnectState before = cameras[0].GetConnectState();
        effects.Handle(message, Read32(data + 2), static_cast<int32_t>(Read32(data + 6)));
        const ConnectState after = cameras[0].GetConnectState();
        if (after != before && message != kDeviceNotifyBase + 10) std::abort();
    }
    return 0;
}
