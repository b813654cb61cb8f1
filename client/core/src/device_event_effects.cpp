/*
 * Turns a posted device notification into changes of the device and its windows. Handle unpacks
 * the message, finds the device by its id and branches on the event kind: connection states, a
 * stream that gave up, alarms, or a full recording file. Its result tells only whether the message
 * was a device notification, not whether anything was done.
 */
#include "core/device_event_effects.h"

#include "log.h"

BOOL DeviceEventEffects::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    DeviceNotify event;
    if (!DecodeDeviceNotify(message, wParam, lParam, event)) return FALSE;
    const auto found = devices_.find(event.deviceId);
    // A message may still be queued when its device is gone; it is consumed without effect.
    if (found == devices_.end() || !found->second) return TRUE;
    CIDevice* device = found->second;
    switch (event.kind) {
        case kEventClientState:
            if (event.value == kPoolLoginFailed) SetConnectState(device, kLoginFailed, kTreeImageLoginFailed);
            if (event.value == kPoolConnecting) SetConnectState(device, kConnecting, kTreeImageConnecting);
            if (event.value == kPoolOnline) SetConnectState(device, kOnline, kTreeImageOnline);
            if (event.value == kClientGaveUp) StreamGaveUp(device, event.stream);
            // The caption's marker tells a relayed session, known only once the stream runs.
            if (event.value >= kClientStreaming && event.value <= kClientRefused &&
                event.value != kClientGaveUp && IsValidStream(event.stream))
                windows_.UpdateTileTitle(device);
            break;
        case kEventMotion:
        case kEventAlarmInput: {
            const int type = event.kind == kEventMotion ? kAlarmTypeMotion : kAlarmTypeInput;
            // The alarm type doubles as the index of the device's linkage slot; a 0 there means no
            // rule, and the event is dropped.
            if (device->GetAlarmLinkage(type) != 0)
                windows_.QueueAlarmEvent(type, static_cast<int>(lParam), device);
            break;
        }
        case kEventRecord:
            if (event.value == kRecordFileFull) RecordFileFull(device, event.stream);
            break;
        default: break;
    }
    return TRUE;
}

void DeviceEventEffects::SetConnectState(CIDevice* device, ConnectState state, int image) {
    // Repeated reports of one state end here, so the windows hear of changes only.
    if (device->GetConnectState() == state) return;
    device->SetConnectState(state);
    windows_.ShowDeviceState(device, image);
}

void DeviceEventEffects::StreamGaveUp(CIDevice* device, int stream) {
    if (!IsValidStream(stream)) return;
    // The streams the device really uses decide, not its configured modes: a tile showing the
    // other stream keeps its healthy picture, and a dead one is not left standing.
    const bool viewed = device->HasViewStream() && device->GetViewStreamIndex() == stream;
    const bool recorded = device->IsRecording() && device->GetRecordStreamIndex() == stream;
    // Both answers are taken before either stop, so stopping the view cannot alter what was found
    // about the recording.
    if (viewed) windows_.StopLiveView(device);
    if (recorded) windows_.StopRecording(device);
    windows_.UpdateTileTitle(device);
}

void DeviceEventEffects::RecordFileFull(CIDevice* device, int stream) {
    // A recording the operator stopped meanwhile stays stopped.
    if (!device->IsRecording() || device->GetRecordStreamIndex() != stream) return;
    // The flag covers this one stop. It is cleared before recording starts again, so a later stop
    // by the operator runs without it.
    device->SetKeepStreamOnStopRecord(1);
    windows_.StopRecording(device);
    device->SetKeepStreamOnStopRecord(0);
    Log("Record packet finish. device:%S", device->GetName());
    windows_.StartRecording(device);
}
