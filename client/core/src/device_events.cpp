/*
 * Carries client events to the window as posted messages. MakeStreamToken packs device and stream
 * into one number, OnClientMessage takes such a token with each event and posts it, and
 * DecodeDeviceNotify unpacks the message again. The target window and the resend flag are atomics,
 * so different threads may set and read them.
 */
#include "core/device_events.h"

#include <atomic>

#include "winmsg.h"

namespace {

std::atomic<HWND> g_messageWindow{0};
std::atomic<BOOL> g_resend{TRUE};

constexpr uint32_t kStreamBits = 1;

}  // namespace

void SetDeviceMessageWindow(HWND window) { g_messageWindow = window; }

HWND GetDeviceMessageWindow() { return g_messageWindow; }

void SetClientResendFlag(BOOL on) { g_resend = on ? TRUE : FALSE; }

BOOL GetClientResendFlag() { return g_resend; }

// The stream is the lowest bit and the id lies above it: device 5, stream 1 gives 11. Bad input
// gives 0.
uint32_t MakeStreamToken(int deviceId, int stream) {
    if (!IsValidDeviceId(deviceId) || (stream != 0 && stream != 1)) return 0;
    return static_cast<uint32_t>(deviceId) << kStreamBits | static_cast<uint32_t>(stream);
}

void OnClientMessage(NET_CLIENT /*client*/, int kind, int value, uint32_t token) {
    const int deviceId = static_cast<int>(token >> kStreamBits);
    const HWND window = g_messageWindow;
    if (!IsValidDeviceId(deviceId) || window == 0) return;
    // Kind and value get 16 bits each: kind 2 with value 3 makes 0x20003.
    const auto wParam = static_cast<WPARAM>((static_cast<uint32_t>(kind) & 0xFFFF) << 16 |
                                            (static_cast<uint32_t>(value) & 0xFFFF));
    PostMessage(window, kDeviceNotifyBase + static_cast<UINT>(deviceId), wParam,
                static_cast<LPARAM>(token & 1));
}

BOOL DecodeDeviceNotify(UINT message, WPARAM wParam, LPARAM lParam, DeviceNotify& notify) {
    // The id is the distance from the base, so the base itself would mean device 0 and is refused.
    if (message <= kDeviceNotifyBase || message >= kFirstRegisteredMessage) return FALSE;
    notify.deviceId = static_cast<int>(message - kDeviceNotifyBase);
    notify.kind = static_cast<int>(wParam >> 16 & 0xFFFF);
    notify.value = static_cast<int>(wParam & 0xFFFF);
    notify.stream = static_cast<int>(lParam);
    return TRUE;
}
