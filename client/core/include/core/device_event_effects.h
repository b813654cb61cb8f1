// What the devices' events do in Ostrel's windows. The main window hands every WM_DEVICE_NOTIFY
// to DeviceEventEffects and implements IDeviceEventWindows over its device tree and video panes.
//
// The events come from the library's connection pool (kind 1, codes 0x0A, 0x0B, 0x0C, every 10 s
// per device) and from the clients (kind 1 codes 0 to 6: the client's state, 5 when it gave up;
// kind 6 code 4: a record file reached its length). Nothing here keeps state: the device's own
// connection state and stream flags decide, so repeated events change nothing and an event of a
// device that is gone finds nothing.
#pragma once

#include "core/device_events.h"
#include "core/device_registry.h"
#include "core/registry_references.h"
#include "wintypes.h"

constexpr int kTreeImageLoginFailed = 9;

// Kinds and codes of the device events.
constexpr int kEventClientState = 1;
constexpr int kEventMotion = 2;
constexpr int kEventAlarmInput = 4;
constexpr int kEventRecord = 6;
constexpr int kPoolLoginFailed = 0x0A;
constexpr int kPoolConnecting = 0x0B;
constexpr int kPoolOnline = 0x0C;
constexpr int kClientStreaming = 0;
constexpr int kClientGaveUp = 5;
constexpr int kClientRefused = 6;
constexpr int kRecordFileFull = 4;

// Alarm types of the alarm-event queue.
constexpr int kAlarmTypeMotion = 0;
constexpr int kAlarmTypeInput = 1;

class IDeviceEventWindows {
public:
    virtual ~IDeviceEventWindows() = default;
    // The device tree's image of a connection state (kTreeImageOnline, kTreeImageConnecting,
    // kTreeImageLoginFailed).
    virtual void ShowDeviceState(CIDevice* device, int image) = 0;
    // Stops the device's live view on every monitor.
    virtual void StopLiveView(CIDevice* device) = 0;
    // Stop and start the device's recording through the panes as the program's own act: no
    // rights check, no message box.
    virtual void StopRecording(CIDevice* device) = 0;
    virtual void StartRecording(CIDevice* device) = 0;
    // The caption of the tile showing the device, when one does.
    virtual void UpdateTileTitle(CIDevice* device) = 0;
    // An alarm for the alarm-event queue; only for a device with a linkage rule of that type.
    virtual void QueueAlarmEvent(int alarmType, int value, CIDevice* device) = 0;
};

class DeviceEventEffects {
public:
    DeviceEventEffects(const DeviceMap& devices, IDeviceEventWindows& windows)
        : devices_(devices), windows_(windows) {}

    // TRUE for a WM_DEVICE_NOTIFY, whether it did something or named an unknown device, kind,
    // code or stream; FALSE for any other message.
    BOOL Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void SetConnectState(CIDevice* device, ConnectState state, int image);
    // The client of `stream` gave up: what showed or recorded from it stops.
    void StreamGaveUp(CIDevice* device, int stream);
    // The record file of `stream` reached its length: the next one starts on the same stream.
    void RecordFileFull(CIDevice* device, int stream);

    const DeviceMap& devices_;
    IDeviceEventWindows& windows_;
};
