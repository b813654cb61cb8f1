/*
 * Owns the device objects in a map keyed by id and keeps the store, the connection pool, the
 * windows and the operation log in step with it. Stored rows become cameras in LoadDevices;
 * devices built from search results or messages go through AddBuiltDevice to AddDevice;
 * ModifyDevice acts on the change bits the setters left. The map is changed under deviceMapLock_,
 * while window calls and the deletion of objects happen outside it. Methods that only read the map
 * take no lock, so they must run on the thread that changes it.
 */
#include "core/device_registry.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/helpers.h"
#include "common/language.h"
#include "core/app_message.h"
#include "core/device_events.h"
#include "core/device_kinds.h"
#include "core/sqlite_helper.h"
#include "log.h"
#include "winclock.h"

namespace {

// The default login of the devices the add-device messages build.
constexpr LPCWSTR kDefaultDeviceUser = L"admin";
constexpr LPCWSTR kDefaultDevicePassword = L"vorlk";

// Takes the calls while no windows are set, so windows_ is never NULL and needs no test. Its
// HasCurrentPane answers FALSE, which turns ReassignWindowIndexes into a no-op.
class NoWindows final : public IDeviceWindows {
public:
    void SetDeviceTreeRedraw(BOOL) override {}
    void ShowAddedDevice(CIDevice*) override {}
    void ShowSyncedChannel(CIDevice*) override {}
    void ShowDeviceName(CIDevice*) override {}
    void ShowDeviceHost(CIDevice*) override {}
    void ShowDeviceState(CIDevice*, int) override {}
    void RestartView(CIDevice*, BOOL, BOOL) override {}
    void StopRecording(CIDevice*) override {}
    void ReleaseDevice(CIDevice*) override {}
    BOOL HasCurrentPane() override { return FALSE; }
    void StartViewAt(CIDevice*, int) override {}
    BOOL IsTouring() override { return FALSE; }
    void AddLogListItem(const OperLogRecord&) override {}
    void ShowErrorBox(LPCWSTR) override {}
};

NoWindows g_noWindows;

// Cameras and channels count against kMaxDeviceObjects.
bool IsCounted(const CIDevice& device) {
    return device.GetType() == kDeviceIpCamera || device.GetType() == kDeviceChannel;
}

// Devices have store rows and pool registrations; the channels of a device have neither.
bool IsStored(const CIDevice& device) { return device.GetParent() == nullptr; }

CString Quoted(LPCWSTR name) {
    CString text;
    text.Format(L"\"%s\"", name);
    return text;
}

// A text of a search record when it has at most maxBytes bytes; else empty.
CString BoundedField(const char* field, size_t size, int maxBytes) {
    // A field without a zero byte counts with its full size. One over the limit gives an empty
    // text instead of a cut one, which would be a different identifier or login.
    return strnlen(field, size) <= static_cast<size_t>(maxBytes) ? FixedFieldText(field, size) : CString();
}

CString RandomDeviceName(const CString& dotted) {
    const int first = std::rand();
    const int second = std::rand();
    CString name;
    // The widths are minimums: a second number of 0x1A2B prints in full as 1A2B.
    name.Format(L"%s-%04X-%02X", dotted, first, second);
    return name;
}

}  // namespace

CDeviceRegistry::CDeviceRegistry(CCriticalSection& deviceMapLock, const UserSession& session)
    : deviceMapLock_(deviceMapLock), session_(session), windows_(&g_noWindows) {}

CDeviceRegistry::~CDeviceRegistry() { DeleteAllDevices(); }

void CDeviceRegistry::SetWindows(IDeviceWindows* windows) { windows_ = windows ? windows : &g_noWindows; }

// Searches the map, not the device's channel places. `device` must not be NULL, which would match
// every device without a parent.
std::vector<CIDevice*> CDeviceRegistry::ChannelsOf(const CIDevice* device) const {
    std::vector<CIDevice*> channels;
    for (const auto& [id, entry] : devices_)
        if (entry->GetParent() == device) channels.push_back(entry);
    return channels;
}

CIDevice* CDeviceRegistry::FindChannel(const CIDevice* device, int channelNum) const {
    for (CIDevice* channel : ChannelsOf(device))
        if (channel->GetChannelNum() == channelNum) return channel;
    return nullptr;
}

// The caller holds the lock and has checked that the id is free: emplace would keep an existing
// entry, yet the count would still go up.
void CDeviceRegistry::Insert(CIDevice* device) {
    devices_.emplace(device->GetID(), device);
    ids_.Observe(device->GetID());
    if (IsCounted(*device)) ++deviceCount_;
}

// Removes the entry only when it is this very object, so another device under the same id stays.
// The caller holds the lock and still has to delete the object.
void CDeviceRegistry::Erase(CIDevice* device) {
    const auto found = devices_.find(device->GetID());
    if (found == devices_.end() || found->second != device) return;
    devices_.erase(found);
    if (IsCounted(*device)) --deviceCount_;
}

// The same record goes to the log list and to the store, with the present time and the logged-in
// operator.
void CDeviceRegistry::WriteOperLog(UINT typeText, const CString& detail) {
    const OperLogRecord record{px::CurrentClock().WallTime() / 1000, session_.User(),
                               CString(LoadLangString(typeText)), detail};
    windows_->AddLogListItem(record);
    StoreOperLog(record);
}

BOOL CDeviceRegistry::LoadDevices() {
    std::vector<DeviceInfo> rows;
    windows_->SetDeviceTreeRedraw(FALSE);
    const BOOL read = CSQLiteHelper::LoadDevices(rows);
    // Redrawing comes back before the result is tested, so a failed query does not leave the tree
    // frozen.
    windows_->SetDeviceTreeRedraw(TRUE);
    if (!read) return FALSE;
    // New ids for rows that need one come after every usable id.
    for (const DeviceInfo& row : rows) ids_.Observe(row.id);
    CSingleLock lock(&deviceMapLock_, TRUE);
    for (DeviceInfo& row : rows) {
        if (!IsValidDeviceId(row.id)) {
            const int id = ids_.Next();
            // The row is renumbered in the store before the camera is built, so both agree on the
            // id; if either step fails, the row is skipped.
            if (id == 0 || !CSQLiteHelper::ChangeDeviceId(row.id, id)) {
                Log("Device %d not loaded: no usable id", row.id);
                continue;
            }
            Log("Device id %d changed to %d", row.id, id);
            row.id = id;
        }
        // Of two rows with one id the first stays.
        if (devices_.count(row.id)) continue;
        // The rows carry no device kind, so each one becomes this kind of camera.
        auto* camera = new CTUTKCamera;
        camera->SetID(row.id);
        camera->SetName(row.name);
        camera->SetUser(row.user);
        camera->SetPassword(row.password);
        camera->SetHost(row.host);
        camera->SetRtspPort(row.rtspPort);
        // Inserted directly, because AddDevice would write the row a second time and log an
        // addition.
        Insert(camera);
        AddDeviceConnect(*camera);
    }
    return TRUE;
}

// Empties memory only; the store rows stay. The map is swapped out under the lock, so others find
// it empty at once, and the objects are destroyed after the lock is released.
void CDeviceRegistry::DeleteAllDevices() {
    DeviceMap devices;
    {
        CSingleLock lock(&deviceMapLock_, TRUE);
        devices.swap(devices_);
        deviceCount_ = 0;
    }
    for (const auto& [id, device] : devices) delete device;
}

// A device and its channels are taken together or not at all: each id must be valid, absent from
// the map and different from the others in the group. Two channels that share an id refuse the
// whole group.
bool CDeviceRegistry::CanTake(CIDevice* device, const std::vector<CIDevice*>& channels) const {
    std::vector<int> ids{device->GetID()};
    for (const CIDevice* channel : channels) ids.push_back(channel->GetID());
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!IsValidDeviceId(ids[i]) || devices_.count(ids[i])) return false;
        for (size_t k = 0; k < i; ++k)
            if (ids[k] == ids[i]) return false;
    }
    return true;
}

// The registry owns the device and its channels only after TRUE; after FALSE they still belong to
// the caller.
BOOL CDeviceRegistry::AddDevice(CIDevice* device) {
    // A channel comes with its device or from the channel synchronisation.
    if (!device || !IsStored(*device)) return FALSE;
    std::vector<CIDevice*> channels;
    // Only places below the device's channel count are looked at, so a channel placed higher would
    // not be registered.
    for (int index = 0; index < device->GetChannelCount() && index < kNvrChannelEntries; ++index)
        if (CIDevice* channel = device->GetChannel(index)) channels.push_back(channel);
    if (!CanTake(device, channels)) return FALSE;
    // The store comes before the map, so a refused row leaves nothing to undo.
    if (!CSQLiteHelper::AddDevice(*device)) return FALSE;
    {
        // One lock spans all the inserts, so a thread that takes it sees the device with its
        // channels or neither.
        CSingleLock lock(&deviceMapLock_, TRUE);
        Insert(device);
        AddDeviceConnect(*device);
        for (CIDevice* channel : channels) Insert(channel);
    }
    windows_->ShowAddedDevice(device);
    CString detail;
    detail.Format(L"%s %s %s", LoadLangString(kLogTypeAdd), device->GetTypeName(), Quoted(device->GetName()));
    WriteOperLog(kLogTypeAdd, detail);
    return TRUE;
}

void CDeviceRegistry::ShowNewName(CIDevice* device) {
    windows_->ShowDeviceName(device);
    references_.RenameGroupMember(*device);
}

// Expects the registered object itself, already changed through its setters; a copy with the same
// id is refused. The change bits are read and left standing.
BOOL CDeviceRegistry::ModifyDevice(CIDevice* device) {
    if (!device || FindDevice(device->GetID()) != device) return FALSE;
    const DeviceChangeBits bits = device->changeBits;
    if (bits & kChangeName) ShowNewName(device);

    // What needs the streams restarted: a relay switch alone, else the settings its path uses.
    constexpr DeviceChangeBits kDirectPath =
        kChangeHost | kChangeRtspPort | kChangeUser | kChangePassword | kChangeTransport | kChangeChannelNum;
    constexpr DeviceChangeBits kRelayPath = kChangeRelayHost | kChangeRelayPort | kChangeSpare1;
    // Only the path in use counts. With the relay on, a new RTSP port gives 0 and the streams run
    // on; with it off, the same change restarts both view and recording.
    DeviceChangeBits restart = 0;
    if (bits & kChangeRelayOn)
        restart = kChangeRelayOn;
    else
        restart = bits & (device->GetTransType() ? kRelayPath : kDirectPath);
    // The pool gets the new host and login before the streams restart, so they do not come up
    // against the old registration.
    if (IsStored(*device) && (bits & (kChangeHost | kChangeUser | kChangePassword)))
        ModifyDeviceConnect(*device);
    const BOOL restartRecord = restart || (bits & kChangeRecordStream) ? TRUE : FALSE;
    const BOOL restartView = restart || (bits & kChangePlayStream) ? TRUE : FALSE;
    if (restartView || restartRecord) {
        // A device with channels has those restarted in its place; one without is its own target.
        std::vector<CIDevice*> targets = ChannelsOf(device);
        if (targets.empty()) targets.push_back(device);
        for (CIDevice* target : targets) windows_->RestartView(target, restartView, restartRecord);
    }
    // The link follows its flag at each call, whichever bits are set.
    if (device->GetType() == kDeviceNvr) {
        if (device->GetNvrLinkFlag())
            device->OpenNvrLink();
        else
            device->CloseNvrLink();
    }

    // The store is written last: when it refuses, the window and stream changes above remain in
    // effect, and only the log entry is left out.
    if (IsStored(*device) && !CSQLiteHelper::UpdateDevice(*device)) {
        Log("ModifyDevice: the store refused device %d", device->GetID());
        ShowAppMessage(kTextStoreOperationFailed);
        return FALSE;
    }
    CString detail;
    if (const CIDevice* parent = device->GetParent())
        detail.Format(L"%s %s%s", LoadLangString(kLogTypeModify), parent->GetName(),
                      Quoted(device->GetName()));
    else
        detail.Format(L"%s %s %s", LoadLangString(kLogTypeModify), device->GetTypeName(),
                      Quoted(device->GetName()));
    WriteOperLog(kLogTypeModify, detail);
    return TRUE;
}

// Unties a device from its groups, windows, recorder link and parent. It stays in the map and
// alive, so this comes before Erase and the delete.
void CDeviceRegistry::Release(CIDevice* device) {
    references_.RemoveDeviceFromGroups(device->GetID());
    windows_->ReleaseDevice(device);
    if (device->GetType() == kDeviceNvr && device->GetNvrLinkFlag()) device->CloseNvrLink();
    // The channel's device forgets it.
    if (CIDevice* parent = device->GetParent())
        for (int index = 0; index < kNvrChannelEntries; ++index)
            if (parent->GetChannel(index) == device) parent->RemoveChannel(index);
}

BOOL CDeviceRegistry::DeleteDevice(CIDevice* device) {
    if (!device || FindDevice(device->GetID()) != device) return FALSE;
    const int id = device->GetID();
    // A refusal by the store ends the call before anything has been taken apart.
    if (IsStored(*device) && !CSQLiteHelper::DeleteDevice(id)) {
        Log("DeleteDevice: the store refused device %d", id);
        return FALSE;
    }
    // Gathered while the channels are still in the map; they have no rows, so this list is what
    // reaches them from here on.
    const std::vector<CIDevice*> channels = ChannelsOf(device);
    Release(device);
    for (CIDevice* channel : channels) Release(channel);
    CString detail;
    // Composed now because the entry is written after the device has been deleted.
    detail.Format(L"%s %s %s", LoadLangString(kLogTypeDelete), device->GetTypeName(),
                  Quoted(device->GetName()));
    {
        CSingleLock lock(&deviceMapLock_, TRUE);
        if (IsStored(*device)) NET_TUTKRemoveDeviceConnect(id);
        for (CIDevice* channel : channels) Erase(channel);
        Erase(device);
    }
    // Outside the lock: stopping the clients may take a moment.
    for (CIDevice* channel : channels) delete channel;
    delete device;
    WriteOperLog(kLogTypeDelete, detail);
    return TRUE;
}

CIDevice* CDeviceRegistry::FindDevice(int id) const {
    const auto found = devices_.find(id);
    return found == devices_.end() ? nullptr : found->second;
}

CString CDeviceRegistry::GetDeviceName(int id) const {
    const CIDevice* device = FindDevice(id);
    return device ? CString(device->GetName()) : CString();
}

// Channel names do not count, and case matters. NULL passes as unique.
BOOL CDeviceRegistry::IsDeviceNameUnique(LPCWSTR name) const {
    if (!name) return TRUE;
    for (const auto& [id, device] : devices_)
        if (device->GetType() != kDeviceChannel && std::wcscmp(device->GetName(), name) == 0) return FALSE;
    return TRUE;
}

// Closes the gap a removed tile leaves. `position` counts all devices in map order, with or
// without a tile. If tile 1 goes and devices with tiles 0, 2 and 3 remain, they end up on 0, 1 and
// 2. Only a device with a running view is started again at its new place.
void CDeviceRegistry::ReassignWindowIndexes(int deletedIndex) {
    if (!IsValidTile(deletedIndex) || !windows_->HasCurrentPane()) return;
    int position = 0;
    for (const auto& [id, device] : devices_) {
        const int index = device->GetWindowIndex();
        if (IsValidTile(index) && index > deletedIndex && IsValidTile(position)) {
            device->SetWindowIndex(position);
            if (device->HasViewStream()) windows_->StartViewAt(device, position);
        }
        ++position;
    }
}

// The devices are gathered first, so the walk over the map has ended before any window call runs.
void CDeviceRegistry::StopAllRecording() {
    std::vector<CIDevice*> recording;
    for (const auto& [id, device] : devices_)
        if (device->IsRecording()) recording.push_back(device);
    for (CIDevice* device : recording) windows_->StopRecording(device);
}

// Takes over the objects either way: the registry keeps them on success, and otherwise they are
// deleted here. `channels` must name those placed in the device.
void CDeviceRegistry::AddBuiltDevice(CIDevice* device, const std::vector<CIDevice*>& channels) {
    if (AddDevice(device)) return;
    for (CIDevice* channel : channels) delete channel;
    delete device;
}

void CDeviceRegistry::AddSearchedDevice(const SearchedDeviceRecord& result) {
    if (deviceCount_ >= kMaxDeviceObjects) {
        windows_->ShowErrorBox(LoadLangString(kTextMaxDevices));
        return;
    }
    const CString uid = BoundedField(result.uid, sizeof result.uid, kUidBytes);
    // A record without a video port or a usable identifier is passed over without a message.
    if (result.videoPort == 0 || uid.IsEmpty()) return;
    char uidBytes[kUidBytes + 1];
    // Both sides are compared as bytes under the limit LoginOf uses, the form in which the pool
    // gets them.
    DeviceTextToAnsi(uidBytes, uid, kUidBytes);
    for (const auto& [id, device] : devices_) {
        if (device->GetHostType() != 1) continue;
        char host[kUidBytes + 1];
        DeviceTextToAnsi(host, device->GetHost(), kUidBytes);
        if (std::strcmp(host, uidBytes) != 0) continue;
        // The same address on an RTSP server, or on a channel of anything but a video server,
        // is not the same camera.
        const CIDevice* parent = device->GetParent();
        const bool otherKind =
            device->GetType() == kDeviceRtspServer ||
            (device->GetType() == kDeviceChannel && (!parent || parent->GetType() != kDeviceDvs));
        // The camera is already known, so the result is dropped without a message.
        if (!otherKind) return;
    }
    if (result.deviceType != kDeviceIpCamera) return;
    // Taken after all the checks, so a rejected result uses up no id.
    const int id = ids_.Next();
    if (id == 0) {
        windows_->ShowErrorBox(LoadLangString(kTextMaxDevices));
        return;
    }

    auto* camera = new CTUTKCamera;
    CString name = FixedFieldText(result.name);
    // The address goes in front of the name, joined by an underscore, only when the record asks
    // for it.
    if (result.addressInName == 1) name = IpToString(result.address) + L"_" + name;
    const auto port = static_cast<int>(result.videoPort);
    camera->SetHostType(1);
    camera->SetTransSvrHostType(1);
    camera->SetTransport(1);
    camera->SetRtspPort(port);
    camera->SetHttpPort(port);
    camera->SetHost(uid);
    camera->SetID(id);
    camera->SetName(name);
    // Channel number 0: the camera's main stream is stream 0 and its sub stream 4.
    camera->SetUser(BoundedField(result.user, sizeof result.user, kUserBytes));
    camera->SetPassword(BoundedField(result.password, sizeof result.password, kPasswordBytes));
    camera->SetPlayStreamMode(kSubStream);
    camera->SetWebConnectMode(result.webConnectMode);
    AddBuiltDevice(camera, {});
}

// Builds a camera on the default login with two addresses: its own as the host and the second as
// the relay's. The relay is switched on, so ModifyDevice will later watch the relay settings
// instead of the direct ones.
void CDeviceRegistry::AddDeviceFromMessage(UINT address, UINT relayAddress) {
    const int id = ids_.Next();
    if (id == 0) {
        windows_->ShowErrorBox(LoadLangString(kTextMaxDevices));
        return;
    }
    auto* camera = new CIPCamera;
    const CString dotted = IpToString(address);
    camera->SetHostType(1);
    camera->SetTransSvrHostType(1);
    camera->SetTransport(1);
    camera->SetRtspPort(554);
    // This is the RTSP number, from which the setter derives HTTP port 80.
    camera->SetHttpPort(554);
    camera->SetHost(dotted);
    camera->SetID(id);
    camera->SetName(RandomDeviceName(dotted));
    camera->SetTransSvrHost(IpToString(relayAddress));
    camera->SetTransType(1);
    camera->SetUser(kDefaultDeviceUser);
    camera->SetPassword(kDefaultDevicePassword);
    camera->SetPlayStreamMode(kSubStream);
    AddBuiltDevice(camera, {});
}

void CDeviceRegistry::AddDevicesFromMessage(UINT address, UINT packed) {
    // An address already in use ends the call. The format is tested first because the host of a
    // P2P camera is an identifier, not an address.
    for (const auto& [id, device] : devices_)
        if (device->GetHostType() == 1 && IsValidIPv4(device->GetHost()) &&
            StringToIp(device->GetHost()) == address)
            return;
    // The port lies above bit 8, the kind in bits 4 to 7 and the channel count in the lowest four:
    // 0x22A14 means port 554, kind 1, count 4.
    const auto port = static_cast<int>(packed >> 8);
    const int kind = static_cast<int>(packed >> 4 & 0xF);
    int count = static_cast<int>(packed & 0xF);
    CIDevice* device = nullptr;
    if (kind == kDeviceDvs) {
        device = new CDVS;
        // A count above the limit is not cut to the limit but taken as a single channel.
        if (count > CDVS::kMaxChannels) count = 1;
    } else if (kind == kDeviceIpCamera) {
        device = new CIPCamera;
        count = 0;
    } else {
        return;
    }
    std::vector<CIDevice*> channels;
    const int id = ids_.Next();
    const CString dotted = IpToString(address);
    // The id may be 0 here, which SetID ignores; idsLeft remembers it and leads to the clean-up
    // below.
    device->SetID(id);
    device->SetName(RandomDeviceName(dotted));
    device->SetHostType(1);
    device->SetTransSvrHostType(1);
    device->SetTransport(1);
    device->SetRtspPort(port);
    device->SetHttpPort(port);
    device->SetHost(dotted);
    device->SetUser(kDefaultDeviceUser);
    device->SetPassword(kDefaultDevicePassword);
    bool idsLeft = id != 0;
    for (int index = 0; index < count && idsLeft; ++index) {
        auto* channel = new CChannel;
        // Listed before its id is known, so the clean-up also deletes the channel for which none
        // was left.
        channels.push_back(channel);
        CString name;
        // Names count from 1 and channel numbers from 0, so channel number 0 is called "Channel
        // 1".
        name.Format(L"%s %s %d", device->GetName(), L"Channel", index + 1);
        channel->SetName(name);
        channel->SetChannelNum(index);
        const int channelId = ids_.Next();
        channel->SetID(channelId);
        idsLeft = channelId != 0;
        // The device already has its id, which SetParent copies into the channel.
        channel->SetParent(device);
        device->AddChannel(channel, index);
    }
    if (!idsLeft) {
        windows_->ShowErrorBox(LoadLangString(kTextMaxDevices));
        // Nothing has reached the map, the store or the pool yet, so deleting the objects undoes
        // everything.
        for (CIDevice* channel : channels) delete channel;
        delete device;
        return;
    }
    AddBuiltDevice(device, channels);
}

// Follows DeleteDevice's order without the store and the pool, where a channel has no entry:
// release, compose the log text, erase under the lock, delete. `parent` serves only the text.
void CDeviceRegistry::DeleteSyncedChannel(CIDevice* parent, CIDevice* channel) {
    if (!channel) return;
    Release(channel);
    CString detail;
    detail.Format(L"%s %s %s", LoadLangString(kLogTypeDelete), parent ? parent->GetName() : L"",
                  Quoted(channel->GetName()));
    {
        CSingleLock lock(&deviceMapLock_, TRUE);
        Erase(channel);
    }
    delete channel;
    WriteOperLog(kLogTypeDelete, detail);
}

// On TRUE the registry owns the channel; on FALSE the caller keeps it. Its parent must be set
// beforehand, or ChannelsOf will not find it and it would pass for a stored device.
BOOL CDeviceRegistry::InsertSyncedChannel(CIDevice* channel) {
    if (!channel || !IsValidDeviceId(channel->GetID()) || devices_.count(channel->GetID())) return FALSE;
    {
        CSingleLock lock(&deviceMapLock_, TRUE);
        Insert(channel);
    }
    windows_->ShowSyncedChannel(channel);
    const CIDevice* parent = channel->GetParent();
    CString detail;
    detail.Format(L"%s %s %s", LoadLangString(kLogTypeAdd), parent ? parent->GetName() : L"",
                  Quoted(channel->GetName()));
    WriteOperLog(kLogTypeAdd, detail);
    return TRUE;
}
