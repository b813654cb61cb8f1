// The device classes: a channel of a device, the IP camera, the P2P camera and the video server
// (each of the last two with up to four channels), and the registration of a device with the
// library's connection pool. A channel does not own its device, nor a device its channels: every
// object belongs to the registry, which deletes each separately.
#pragma once

#include "core/device.h"

// One channel of a device. Its login, transport and relay settings are its device's; its host
// and ports are its own when the device is an NVR or RTSP server (host) or an RTSP server
// (ports). Without a device those settings read as empty texts and zeros.
class CChannel : public CIDevice {
public:
    CChannel();

    int GetParentID() const override;
    int GetHostType() const override;
    int GetParentRegionID() const override;
    LPCWSTR GetHost() const override;
    int GetRtspPort() const override;
    int GetHttpPort() const override;
    int GetTransport() const override;
    LPCWSTR GetUser() const override;
    LPCWSTR GetPassword() const override;
    int GetTransType() const override;
    LPCWSTR GetTransSvrHost() const override;
    int GetTransSvrPort() const override;

    CIDevice* GetParent() const override { return parent_; }
    // Only once, and never NULL: FALSE and no change otherwise.
    BOOL SetParent(CIDevice* device) override;
    int GetParentType() const override;

private:
    CIDevice* parent_ = nullptr;
};

class CIPCamera : public CIDevice {
public:
    CIPCamera();
};

// A device that keeps up to four channel objects in places 0..3 (a video server, a P2P camera).
template <class Device>
class KeepsChannels : public Device {
public:
    static constexpr int kMaxChannels = 4;

    // NULL outside 0..3.
    CIDevice* GetChannel(int index) const override;
    // index -1 takes the first free place; 0..3 that place (replacing what it held). -1 for any
    // other index, a full table or NULL. The channel count becomes at least the number held.
    int AddChannel(CIDevice* channel, int index) override;
    int RemoveChannel(int index) override;

private:
    CIDevice* channels_[kMaxChannels] = {};
};

// The camera reached by its P2P UID (its host): every camera loaded, added or found. It keeps the
// channels the configuration window makes for it.
class CTUTKCamera : public KeepsChannels<CIPCamera> {};

// A video server.
class CDVS : public KeepsChannels<CIDevice> {
public:
    CDVS();
};

// Registers the device with the library's connection pool under its id (UID = its host, with its
// user and password; a text beyond its limit goes as an empty one), or changes a registration
// after its host, user or password changed. Any kind of device: only the getters are used. The
// library's answer.
BOOL AddDeviceConnect(const CIDevice& device);
BOOL ModifyDeviceConnect(const CIDevice& device);
