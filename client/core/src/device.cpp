// The settings side of CIDevice: accessors of DeviceInfo with their change bits, the preset
// tour, and the kinds' names. The streams are in device_streams.cpp.
#include "core/device.h"

#include <algorithm>

#include "common/language.h"

namespace {

// Names of the device kinds (string ids), by type code.
constexpr UINT kTypeNames[] = {0, 151, 150, 239, 265, 361};

// The setters drop any other code without a change bit, so the stored host type stays as it was.
bool IsHostTypeCode(int type) { return type == 1 || type == 2; }

}  // namespace

CIDevice::CIDevice() = default;

// CDeviceRegistry::ModifyDevice reads the collected bits to decide which streams restart, so an
// unchanged value must not raise its bit.
void CIDevice::SetText(CString& field, LPCWSTR text, DeviceChangeBits bit) {
    // NULL is ignored; a text is stored only when it differs (case counts).
    if (!text || field.Compare(text) == 0) return;
    field = text;
    changeBits |= bit;
}

void CIDevice::SetInt(int& field, int value, DeviceChangeBits bit) {
    if (field == value) return;
    field = value;
    changeBits |= bit;
}

// A code outside the range leaves the type alone. An accepted one raises its bit even when it
// equals the current type, unlike the setters that go through SetInt.
void CIDevice::SetType(int type) {
    if (type < kDeviceDvs || type > kDeviceIpCamera) return;
    info_.type = static_cast<DeviceType>(type);
    changeBits |= kChangeIdentity;
}

// Place 0 of the table is a filler, so code 0 and codes from 6 up give an empty text; code 3 loads
// string 239.
CString CIDevice::GetTypeName() const {
    const int type = GetType();
    if (type < 1 || type >= static_cast<int>(std::size(kTypeNames))) return CString();
    return CString(LoadLangString(kTypeNames[type]));
}

// Zero is refused and the old id stays. The registry keys its map by the id at insertion, so
// changing it on a registered device would make FindDevice and Erase miss that entry.
void CIDevice::SetID(int id) {
    if (id == 0) return;
    info_.id = id;
    changeBits |= kChangeIdentity;
}

void CIDevice::SetName(LPCWSTR name) { SetText(info_.name, name, kChangeName); }
void CIDevice::SetParentRegionID(int id) { SetInt(info_.parentRegionId, id, kChangeIdentity); }
void CIDevice::SetDescription(LPCWSTR text) { SetText(info_.description, text, kChangeDescription); }
// Writes the same field as SetDescription under another change bit; the later of the two calls
// decides the text.
void CIDevice::SetComment(LPCWSTR text) { SetText(info_.description, text, kChangeIdentity); }

// The host type shares the address's bit, so changing it restarts a directly connected device just
// as a new address does.
void CIDevice::SetHostType(int type) {
    if (IsHostTypeCode(type)) SetInt(info_.hostType, type, kChangeHost);
}

void CIDevice::SetHost(LPCWSTR host) { SetText(info_.host, host, kChangeHost); }
void CIDevice::SetAltHost(LPCWSTR host) { SetText(info_.altHost, host, kChangeHost); }
void CIDevice::SetRtspPort(int port) { SetInt(info_.rtspPort, port, kChangeRtspPort); }

// Derives the HTTP port from an RTSP port: a recorder takes the number itself, 554 gives 80, and
// otherwise the HTTP port lies 2000 lower, so 8554 gives 6554. The type must be set first, because
// it selects the rule. Only the last rule leaves the change bit alone when the port already fits.
void CIDevice::SetHttpPort(int rtspPort) {
    if (GetType() == kDeviceNvr) {
        info_.httpPort = rtspPort;
    } else if (rtspPort == 554) {
        info_.httpPort = 80;
    } else if (info_.httpPort == rtspPort - 2000) {
        return;
    } else {
        info_.httpPort = rtspPort - 2000;
    }
    changeBits |= kChangeHttpPort;
}

void CIDevice::SetTransport(int transport) { SetInt(info_.transport, transport, kChangeTransport); }
void CIDevice::SetUser(LPCWSTR user) { SetText(info_.user, user, kChangeUser); }
void CIDevice::SetPassword(LPCWSTR password) { SetText(info_.password, password, kChangePassword); }
void CIDevice::SetChannelCount(int count) { SetInt(info_.channelCount, count, kChangeIdentity); }
void CIDevice::SetChannelNum(int number) { SetInt(info_.channelNum, number, kChangeChannelNum); }

// An index out of range reads as 0, the same answer as a slot without a rule.
int CIDevice::GetAlarmLinkage(int index) const {
    return index >= 0 && index < kAlarmLinkageSlots ? info_.alarmLinkage[index] : 0;
}

// Returns 1 for a valid slot even when the rule is unchanged, 0 otherwise. Slots above 1 are
// stored with an empty bit, so changeBits does not show their change.
int CIDevice::SetAlarmLinkage(int index, int ruleId) {
    if (index < 0 || index >= kAlarmLinkageSlots) return 0;
    DeviceChangeBits bit = 0;
    if (index == 0) bit = kChangeMotionLinkage;
    if (index == 1) bit = kChangeAlarmInLinkage;
    SetInt(info_.alarmLinkage[index], ruleId, bit);
    return 1;
}

void CIDevice::SetRecordScheduleID(int id) { SetInt(info_.recordScheduleId, id, kChangeIdentity); }
void CIDevice::SetTransType(int on) { SetInt(info_.relayOn, on, kChangeRelayOn); }
void CIDevice::SetTransSvrHost(LPCWSTR host) { SetText(info_.relayHost, host, kChangeRelayHost); }
void CIDevice::SetTransSvrPort(int port) { SetInt(info_.relayPort, port, kChangeRelayPort); }

void CIDevice::SetTransSvrHostType(int type) {
    if (IsHostTypeCode(type)) SetInt(info_.relayHostType, type, kChangeRelayHost);
}

void CIDevice::SetSpare1(int value) { SetInt(info_.spare1, value, kChangeSpare1); }
void CIDevice::SetSpare2(int value) { SetInt(info_.spare2, value, kChangeSpare2); }
void CIDevice::SetSpare3(int value) { SetInt(info_.spare3, value, kChangeSpare3); }
void CIDevice::SetManualRecord(int on) { SetInt(info_.manualRecord, on, kChangeIdentity); }
void CIDevice::SetPlayStreamMode(int mode) { SetInt(info_.playStreamMode, mode, kChangePlayStream); }
void CIDevice::SetRecordStreamMode(int mode) { SetInt(info_.recordStreamMode, mode, kChangeRecordStream); }

// Appends to the caller's list; what it already holds stays in front.
void CIDevice::CopyPTZPresets(std::vector<int>& presets) const {
    presets.insert(presets.end(), info_.ptzPresets.begin(), info_.ptzPresets.end());
}

// NULL empties the list. No change bit is raised, and the tour's position is kept for
// NextPollPreset to sort out.
void CIDevice::SetPTZPresets(const std::vector<int>* presets) {
    info_.ptzPresets.clear();
    if (presets) info_.ptzPresets = *presets;
}

// Presets 3, 7, 9 come out as 3, 7, 9, 3 and so on; an empty list gives -1. The position is
// remembered as a preset number, not an index, so it still fits after the list has been replaced.
int CIDevice::NextPollPreset() {
    const std::vector<int>& presets = info_.ptzPresets;
    if (presets.empty()) return -1;
    auto last = std::find(presets.begin(), presets.end(), lastPollPreset_);
    // The tests run left to right, so the iterator advances only when the remembered preset was
    // found. No position yet, a vanished preset and the end of the list all lead to the first one.
    if (lastPollPreset_ == -1 || last == presets.end() || ++last == presets.end()) last = presets.begin();
    lastPollPreset_ = *last;
    return lastPollPreset_;
}
