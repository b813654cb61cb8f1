// How devices and the library's clients reach the main window, and the device ids that this
// encoding allows.
//
// WM_DEVICE_NOTIFY is kDeviceNotifyBase + the device id, posted by the library's connection pool
// (wParam 0x1000A/B/C) and by OnClientMessage for the clients (wParam = kind << 16 | value,
// lParam = the client's stream, 0 main, 1 sub). The message must stay below the registered
// messages (0xC000), which bounds the ids. A client carries a token of its device id and stream
// as its 32-bit user data, never an address: the main window resolves the id in its map on the
// UI thread, so an event of a device deleted meanwhile finds nothing.
#pragma once

#include <cstdint>

#include "Pallox.h"
#include "wintypes.h"

constexpr UINT kDeviceNotifyBase = 0x2B10;
constexpr UINT kFirstRegisteredMessage = 0xC000;
// Device ids are 1..kMaxDeviceId.
constexpr int kMaxDeviceId = static_cast<int>(kFirstRegisteredMessage - kDeviceNotifyBase) - 1;
inline bool IsValidDeviceId(int id) { return id > 0 && id <= kMaxDeviceId; }

// Sent by a device to the main window (wParam the CIDevice*, lParam one of the states below) so
// that the device tree shows the change before the operation returns.
constexpr UINT WM_DEVICE_STATE = 0x466;
constexpr LPARAM kDeviceViewStarted = 0;
constexpr LPARAM kDeviceViewStopped = 2;
constexpr LPARAM kDeviceRecordStopped = 4;

// The window the devices send and post to (the main window); 0 until it exists.
void SetDeviceMessageWindow(HWND window);
HWND GetDeviceMessageWindow();

// Whether clients ask the devices to resend lost packets ([client] "Resend" of Data\config.ini,
// read by the main window); on until set.
void SetClientResendFlag(BOOL on);
BOOL GetClientResendFlag();

// The client user data of a device's stream; 0 (no events) for an id outside 1..kMaxDeviceId or
// a stream other than 0 and 1.
uint32_t MakeStreamToken(int deviceId, int stream);

// The ClientEventCallback given to NET_Startup. Runs on the library's threads: it decodes the
// token and posts WM_DEVICE_NOTIFY, touching no device.
void OnClientMessage(NET_CLIENT client, int kind, int value, uint32_t token);

// A WM_DEVICE_NOTIFY taken apart; FALSE for any other message.
struct DeviceNotify {
    int deviceId = 0;
    int kind = 0;
    int value = 0;
    int stream = 0;
};
BOOL DecodeDeviceNotify(UINT message, WPARAM wParam, LPARAM lParam, DeviceNotify& notify);
