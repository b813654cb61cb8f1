// The stream side of CIDevice: the two library clients of a device and what the panes do with
// them (live view, recording, snapshots, sound, talk, digital zoom). UI thread only; the clients'
// events come back through OnClientMessage (device_events.cpp).
#include <cstring>

#include "common/helpers.h"
#include "core/device.h"
#include "core/device_events.h"
#include "log.h"
#include "winmsg.h"

namespace {

// The library's client states and what the panes make of them.
StreamState ToStreamState(int clientState) {
    // States 2, 3 and 4 all read as lost to the panes; a code outside 0 to 6 counts as no stream.
    switch (clientState) {
        case 0: return kStreamStreaming;
        case 1: return kStreamConnecting;
        case 2:
        case 3:
        case 4: return kStreamLost;
        case 5: return kStreamGaveUp;
        case 6: return kStreamRefused;
        default: return kStreamNone;
    }
}

// Device type codes of the client start record.
constexpr uint8_t kStartNvrChannel = 2;
constexpr uint8_t kStartP2pCamera = 5;

}  // namespace

// The destination is zeroed first and again after a failed conversion, so after FALSE the caller
// holds an empty string. maxBytes leaves out the terminator and must stay below size: a buffer of
// kPathBytes + 1 takes at most kPathBytes.
BOOL DeviceTextToAnsi(char* destination, size_t size, LPCWSTR text, int maxBytes) {
    std::memset(destination, 0, size);
    if (!text || maxBytes < 0 || static_cast<size_t>(maxBytes) >= size) return FALSE;
    if (WideToAnsi(destination, maxBytes + 1, text)) return TRUE;
    std::memset(destination, 0, size);
    return FALSE;
}

CIDevice::~CIDevice() {
    Disconnect(kMainStream);
    Disconnect(kSubStream);
}

StreamSlot* CIDevice::Slot(int stream) { return IsValidStream(stream) ? &streams_[stream] : nullptr; }

const StreamSlot* CIDevice::Slot(int stream) const {
    return IsValidStream(stream) ? &streams_[stream] : nullptr;
}

// SendMessage returns only once the window has handled the message, so the slots must already hold
// the new state when this is called. Without a window the notice is dropped.
void CIDevice::SendStateToMainWindow(LPARAM state) {
    if (const HWND window = GetDeviceMessageWindow())
        SendMessage(window, WM_DEVICE_STATE, reinterpret_cast<WPARAM>(this), state);
}

// A slot that has a client counts as connected, whatever state that client is in, so callers can
// use this to make sure of one.
BOOL CIDevice::Connect(int stream) {
    StreamSlot* slot = Slot(stream);
    if (!slot) return FALSE;
    if (slot->client) return TRUE;
    const CIDevice* parent = GetParent();
    const bool nvrChannel = parent && parent->GetType() == kDeviceNvr;
    if (GetHostType() == 2) {
        // A domain name must resolve before a client is worth starting.
        LPCWSTR name = GetTransType() ? GetTransSvrHost() : nvrChannel ? parent->GetHost() : GetHost();
        if (!IsHostResolvable(name)) return FALSE;
    }
    // Streams through the relay server are not started here.
    if (GetTransType()) return FALSE;
    ClientStartParams params{};
    if (!MakeClientStart(stream, params)) return FALSE;
    slot->client = NET_ClientStart(&params);
    return slot->client != nullptr;
}

BOOL CIDevice::MakeClientStart(int stream, ClientStartParams& params) const {
    const CIDevice* parent = GetParent();
    const bool nvrChannel = parent && parent->GetType() == kDeviceNvr;
    params = ClientStartParams{};
    params.kind = static_cast<uint16_t>(GetTransport());
    // On an NVR, channel 3 with stream 1 gives 3 * 10 + 1 = 31. A camera counts in fours per
    // stream, so channel 2 with stream 1 gives 2 + 1 * 4 = 6.
    params.streamIndex =
        static_cast<uint32_t>(nvrChannel ? GetChannelNum() * 10 + stream : GetChannelNum() + stream * 4);
    params.deviceType = nvrChannel ? kStartNvrChannel : kStartP2pCamera;
    params.resendFlag = GetClientResendFlag() ? 1 : 0;
    params.webPort = nvrChannel ? static_cast<uint32_t>(GetHttpPort()) : 0;
    params.latencyMs = GetPerformance();
    // Built from the ID and the stream number rather than from this pointer.
    params.userData = MakeStreamToken(GetID(), stream);
    // Without its UID a client could reach no device; user and password that do not fit go
    // empty, as the device's login check then tells.
    if (!DeviceTextToAnsi(params.deviceId, GetHost(), kUidBytes)) return FALSE;
    DeviceTextToAnsi(params.user, GetUser(), kUserBytes);
    DeviceTextToAnsi(params.password, GetPassword(), kPasswordBytes);
    return TRUE;
}

// TRUE means that the slot has no client afterwards, not that the library stopped it: a failed
// stop is logged and the slot is reset all the same.
BOOL CIDevice::Disconnect(int stream) {
    StreamSlot* slot = Slot(stream);
    if (!slot) return FALSE;
    if (!slot->client) return TRUE;
    if (NET_ClientStop(slot->client))
        Log("DisConnect  device:%S", GetName());
    else
        Log("DisConnect  failed! device:%S", GetName());
    slot->Reset();
    // Later calls take a set pointer as a stream in use, so neither may stay on the emptied slot.
    if (recordStream_ == slot) recordStream_ = nullptr;
    if (viewStream_ == slot) viewStream_ = nullptr;
    return TRUE;
}

// An invalid mode fails this call but is set back to the main stream, so the next call can
// succeed. Otherwise recordStream_ moves to the chosen slot; the recording itself starts in
// StartRecord.
BOOL CIDevice::ConnectRecordStream() {
    const int mode = GetRecordStreamMode();
    if (!IsValidStream(mode)) {
        Log("Invalid stream mode!");
        SetRecordStreamMode(kMainStream);
        return FALSE;
    }
    StreamSlot& slot = streams_[mode];
    if (!slot.recording && !slot.client && !Connect(mode)) return FALSE;
    recordStream_ = &slot;
    return TRUE;
}

// The stream shown before keeps its client only while it records; otherwise it is disconnected.
// The new slot must have its client already, or the function returns with no view started and no
// notice sent.
void CIDevice::ShowStream(StreamSlot& slot, HWND window) {
    StreamSlot* previous = viewStream_;
    if (previous && previous != &slot && previous->client) {
        NET_ClientStopView(previous->client);
        previous->viewing = 0;
        if (!previous->recording) Disconnect(previous->streamIndex);
    }
    // Must follow the block above, because Disconnect on the previous stream sets viewStream_ to
    // null.
    viewStream_ = &slot;
    if (!slot.client) return;
    NET_ClientStartView(slot.client);
    NET_ClientSetWnd(slot.client, window);
    slot.viewing = 1;
    SendStateToMainWindow(kDeviceViewStarted);
}

// With main set, the record stream mode picks the stream, which need not be the main one;
// otherwise the sub stream is shown.
NET_CLIENT CIDevice::StartLiveView(HWND window, BOOL main) {
    if (main) {
        if (!ConnectRecordStream()) return nullptr;
        ShowStream(*recordStream_, window);
    } else {
        if (!Connect(kSubStream)) return nullptr;
        ShowStream(streams_[kSubStream], window);
    }
    return viewStream_->client;
}

// SetViewWindow with a null window keeps the client; this stops it, and recordStream_ is cleared
// too if it is the same slot.
BOOL CIDevice::StopLiveView() {
    if (!viewStream_) return TRUE;
    Disconnect(viewStream_->streamIndex);
    SendStateToMainWindow(kDeviceViewStopped);
    return TRUE;
}

BOOL CIDevice::SetViewWindow(HWND window) {
    if (!viewStream_ || !viewStream_->client) return TRUE;
    NET_CLIENT client = viewStream_->client;
    NET_ClientSetWnd(client, window);
    if (window == 0) {
        viewStream_->viewing = 0;
        NET_ClientStopView(client);
    } else {
        viewStream_->viewing = 1;
        NET_ClientStartView(client);
    }
    return TRUE;
}

// On success recordStream_ moves to the shown stream, so StopRecord still finds it after the view
// has switched. If that slot is already recording, the call succeeds and the new path and seconds
// are ignored.
BOOL CIDevice::StartRecord(LPCWSTR path, int seconds) {
    char file[kPathBytes + 1];
    if (!DeviceTextToAnsi(file, path, kPathBytes)) return FALSE;
    // Recording needs a live view: it records the stream being shown.
    if (!viewStream_) return FALSE;
    StreamSlot& slot = *viewStream_;
    if (slot.recording) {
        Log("Recording!");
        return TRUE;
    }
    if (!Connect(slot.streamIndex)) return FALSE;
    slot.recording = NET_ClientStartRecord(slot.client, file, seconds) ? 1 : 0;
    if (slot.recording) recordStream_ = &slot;
    return slot.recording;
}

BOOL CIDevice::StopRecord() {
    if (!recordStream_ || !recordStream_->client) return FALSE;
    if (recordStream_ != viewStream_ && !keepStream_) {
        // Nothing shows this client: it goes with the recording.
        Disconnect(recordStream_->streamIndex);
    } else {
        // The client is still needed by the view or kept by keepStream_, so just the recording
        // ends. On failure the flag stays set and no notice goes out.
        if (!NET_ClientStopRecord(recordStream_->client)) {
            Log("StopRecord failed ! device:%S", GetName());
            return FALSE;
        }
        recordStream_->recording = 0;
    }
    SendStateToMainWindow(kDeviceRecordStopped);
    return TRUE;
}

BOOL CIDevice::StartAlarmRecord(LPCWSTR path, int seconds) {
    char file[kPathBytes + 1];
    if (!DeviceTextToAnsi(file, path, kPathBytes)) return FALSE;
    // The main stream's client goes first, then the sub stream's. None is started here: with
    // neither connected the result is 0. The slot's recording flag and recordStream_ stay as they
    // are.
    NET_CLIENT client =
        streams_[kMainStream].client ? streams_[kMainStream].client : streams_[kSubStream].client;
    return client ? NET_ClientStartAlarmRecord(client, file, seconds) : 0;
}

// Needs a client that is drawing: the shown stream first, then the record stream. One that records
// without being shown has viewing at 0 and is passed over.
BOOL CIDevice::Snapshot(LPCWSTR path, int /*flag*/) {
    const auto drawing = [](const StreamSlot* slot) { return slot && slot->client && slot->viewing; };
    const StreamSlot* slot = drawing(viewStream_)     ? viewStream_
                             : drawing(recordStream_) ? recordStream_
                                                      : nullptr;
    if (!slot) {
        Log("why Snapshot with null???????????\n");
        return FALSE;
    }
    char file[kPathBytes + 1];
    if (!DeviceTextToAnsi(file, path, kPathBytes)) return FALSE;
    return NET_ClientCapturePicture(slot->client, file);
}

// The caller picks the slot field and the matching library calls. Switching on stores and returns
// whether start succeeded; switching off clears the field and returns TRUE whatever stop reports.
BOOL CIDevice::SwitchSound(BOOL StreamSlot::*flag, int (*start)(NET_CLIENT), int (*stop)(NET_CLIENT),
                           BOOL on) {
    if (!viewStream_ || !viewStream_->client) {
        Log("why OpenAudio with null???????????\n");
        return FALSE;
    }
    if (on) {
        viewStream_->*flag = start(viewStream_->client) ? 1 : 0;
        return viewStream_->*flag;
    }
    stop(viewStream_->client);
    viewStream_->*flag = 0;
    return TRUE;
}

BOOL CIDevice::EnableAudio(BOOL on) {
    return SwitchSound(&StreamSlot::audio, &NET_ClientPlayAudio, &NET_ClientStopAudio, on);
}

BOOL CIDevice::EnableTalk(BOOL on) {
    return SwitchSound(&StreamSlot::talk, &NET_ClientStartTalk, &NET_ClientStopTalk, on);
}

BOOL CIDevice::RefreshView() {
    return viewStream_ && viewStream_->client ? NET_ClientRefreshWnd(viewStream_->client) : 0;
}

void CIDevice::SetLocalRect(int x, int y, int width, int height) {
    if (viewStream_ && viewStream_->client) NET_SetLocalRect(viewStream_->client, x, y, width, height);
}

void CIDevice::ShowLocalRect(BOOL on) {
    if (viewStream_ && viewStream_->client) NET_ShowLocalRect(viewStream_->client, on);
}

// An unchanged value does nothing. A new one reaches the shown client at once; a client that runs
// without being shown is not told here.
void CIDevice::SetPerformance(int milliseconds) {
    if (info_.performance == milliseconds) return;
    info_.performance = milliseconds;
    changeBits |= kChangePerformance;
    if (viewStream_ && viewStream_->client) NET_SetLiveViewPerformance(viewStream_->client, milliseconds);
}

int CIDevice::GetViewStreamIndex() const { return viewStream_ ? viewStream_->streamIndex : kSubStream; }

// The library is asked on each call. An invalid stream number and a slot without a client both
// give kStreamNone.
StreamState CIDevice::GetStreamState(int stream) const {
    const StreamSlot* slot = Slot(stream);
    return slot && slot->client ? ToStreamState(NET_GetClientState(slot->client)) : kStreamNone;
}
