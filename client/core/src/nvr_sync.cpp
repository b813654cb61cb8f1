// The channel synchronisation of recorder-side devices (NVRs and RTSP servers): their channel
// objects follow what the device reports. It runs when asked, on the UI thread, and waits for
// nothing; a report's counts are clamped to its table.
#include <algorithm>
#include <memory>

#include "common/language.h"
#include "core/app_message.h"
#include "core/device_kinds.h"
#include "core/device_registry.h"

namespace {

// The session text an NVR takes back with each report.
constexpr int kNvrSessionBytes = 8;

// Picks the message for a negative result of the table request. A code other than -1, -2 and -3
// gets the general connection text.
UINT NvrErrorText(int result) {
    switch (result) {
        case -1: return kTextLoginRefused;
        case -2: return kTextNvrError2;
        case -3: return kTextNvrError3;
        default: return kTextConnectFailed;
    }
}

// The state arrives as a plain byte. A value above kLoginFailed becomes kConnectNotReported, so no
// number outside the known range gets into the enum.
ConnectState ToConnectState(uint8_t state) {
    return state <= kLoginFailed ? static_cast<ConnectState>(state) : kConnectNotReported;
}

// Number 3 gives "Channel 3". SyncNvr uses this name only for a new channel and leaves the name of
// an existing one alone.
CString ChannelName(int number) {
    CString name;
    name.Format(L"%s %d", L"Channel", number);
    return name;
}

}  // namespace

// Does nothing while the windows are touring, or for a device that is neither of the two kinds.
void CDeviceRegistry::SyncNvrChannels(CIDevice* device, BOOL showErrors) {
    if (!device || windows_->IsTouring()) return;
    if (device->GetType() == kDeviceNvr)
        SyncNvr(device, showErrors);
    else if (device->GetType() == kDeviceRtspServer)
        SyncServer(device, showErrors);
}

// The NVR's table is taken as the complete picture: a number missing from it is deleted here, a
// known one gets its host updated and a new one becomes a channel. If the request fails, the
// existing channels stay as they were.
void CDeviceRegistry::SyncNvr(CIDevice* device, BOOL showErrors) {
    auto table = std::make_unique<NvrChannelTable>();
    // The stored session text goes out in the same table that brings back the report, so it must
    // be filled in before the call.
    DeviceTextToAnsi(table->session, device->GetNvrSession(), kNvrSessionBytes);
    const int result = device->GetNvrChannelTable(*table, 0);
    if (result < 0) {
        if (showErrors) ShowAppMessage(NvrErrorText(result));
        return;
    }
    device->SetNvrSession(FixedFieldText(table->session));
    const int count = std::clamp(table->count, 0, kNvrChannelEntries);
    const NvrChannelEntry* const first = table->entries;
    const NvrChannelEntry* const last = table->entries + count;
    // Goes through the possible channel numbers, not the entries. With entries for 2 and 5 only,
    // channels 1, 3, 4 and those from 6 up are removed. Of two entries with the same number the
    // first counts, and a number outside the range is ignored.
    for (int number = 1; number <= kNvrChannelEntries; ++number) {
        const NvrChannelEntry* entry =
            std::find_if(first, last, [number](const NvrChannelEntry& e) { return e.channelNum == number; });
        CIDevice* channel = FindChannel(device, number);
        if (entry == last) {
            // Gone from the device: gone from the program.
            if (channel) DeleteSyncedChannel(device, channel);
            continue;
        }
        const CString host = FixedFieldText(entry->host);
        if (channel) {
            // Hosts are compared without case, and the window is told only when the host has
            // really changed.
            if (host.CompareNoCase(channel->GetHost()) != 0) {
                channel->SetHost(host);
                windows_->ShowDeviceHost(channel);
            }
            continue;
        }
        const int id = NewDeviceId();
        // Zero means there is no id to give. Only this channel is skipped: the numbers after it
        // may still need an update or a deletion.
        if (id == 0) continue;
        auto made = std::make_unique<CChannel>();
        made->SetName(ChannelName(number));
        made->SetHost(host);
        made->SetID(id);
        made->SetChannelNum(number);
        made->SetTransport(device->GetTransport());
        made->SetParent(device);
        made->SetPlayStreamMode(kSubStream);
        made->SetRecordStreamMode(kMainStream);
        // The unique_ptr still owns the channel during this call, so one that is refused is
        // destroyed on continue. The channel is filled in completely before it is inserted.
        if (!InsertSyncedChannel(made.get())) continue;
        // Ownership passes to the device here, only after the insertion has succeeded.
        device->AddChannel(made.release(), -1);
    }
    if (table->rtspPort != device->GetRtspPort()) device->SetRtspPort(table->rtspPort);
}

// Works with differences: the server is sent the channel numbers known here and answers with
// entries to add, delete or update. A channel it does not mention stays unchanged, unlike in
// SyncNvr.
void CDeviceRegistry::SyncServer(CIDevice* device, BOOL showErrors) {
    ServerChannelList list;
    for (const CIDevice* channel : ChannelsOf(device)) {
        // The list has a fixed size, so channels beyond kServerChannelEntries are not sent.
        if (list.count == kServerChannelEntries) break;
        list.channelNums[list.count++] = channel->GetChannelNum();
    }
    auto table = std::make_unique<ServerChannelTable>();
    const int result = device->GetServerChannelTable(list, *table);
    if (result < 0) {
        if (showErrors) ShowAppMessage(result == -1 ? kTextLoginRefused : kTextConnectFailed);
        // A failed request puts the server and its channels back to connecting, whether or not a
        // message is shown. Channels already in that state are passed over, which spares the tree
        // a needless redraw.
        if (device->GetConnectState() != kConnecting) device->SetConnectState(kConnecting);
        for (CIDevice* channel : ChannelsOf(device)) {
            if (channel->GetConnectState() == kConnecting) continue;
            channel->SetConnectState(kConnecting);
            windows_->ShowDeviceState(channel, kTreeImageConnecting);
        }
        return;
    }
    // An answer from the server is itself the proof that it is online; the channels get their
    // states from their own entries.
    if (device->GetConnectState() != kOnline) device->SetConnectState(kOnline);
    const int count = std::clamp(table->count, 0, kServerChannelEntries);
    for (int index = 0; index < count; ++index) {
        const ServerChannelEntry& entry = table->entries[index];
        if (entry.action == kServerChannelAdd) {
            // The count is tested first, so no id is asked for once kMaxDeviceObjects is reached.
            // A zero skips this entry, while later deletions and updates still run.
            const int id = deviceCount_ < kMaxDeviceObjects ? NewDeviceId() : 0;
            if (id == 0) continue;
            auto made = std::make_unique<CChannel>();
            made->SetName(FixedFieldText(entry.name));
            made->SetHost(FixedFieldText(entry.host));
            made->SetID(id);
            made->SetChannelNum(entry.channelNum);
            made->SetParent(device);
            // The server reports a state for each channel, so a new one starts with it; SyncNvr
            // sets none.
            made->SetConnectState(ToConnectState(entry.state));
            made->SetTransSvrHost(device->GetTransSvrHost());
            made->SetTransSvrPort(device->GetTransSvrPort());
            made->SetTransType(1);
            made->SetPlayStreamMode(kSubStream);
            made->SetRecordStreamMode(kMainStream);
            // As in SyncNvr, a refused channel is freed by its unique_ptr, and the device takes
            // over only an inserted one.
            if (!InsertSyncedChannel(made.get())) continue;
            device->AddChannel(made.release(), -1);
            continue;
        }
        CIDevice* channel = FindChannel(device, entry.channelNum);
        // An update or deletion for a number not known here has nothing to act on.
        if (!channel) continue;
        if (entry.action == kServerChannelDelete) {
            DeleteSyncedChannel(device, channel);
        } else if (entry.action == kServerChannelUpdate) {
            const CString name = FixedFieldText(entry.name);
            // Each of name, host and state is compared on its own, so only what differs is stored
            // and shown. A name that differs only in case counts as unchanged.
            if (name.CompareNoCase(channel->GetName()) != 0) {
                channel->SetName(name);
                ShowNewName(channel);
            }
            const CString host = FixedFieldText(entry.host);
            if (host.CompareNoCase(channel->GetHost()) != 0) {
                channel->SetHost(host);
                windows_->ShowDeviceHost(channel);
            }
            const ConnectState state = ToConnectState(entry.state);
            if (state != channel->GetConnectState()) {
                channel->SetConnectState(state);
                // Only these two states have a tree image here; any other new state is stored
                // without a call to the window.
                if (state == kOnline) windows_->ShowDeviceState(channel, kTreeImageOnline);
                if (state == kConnecting) windows_->ShowDeviceState(channel, kTreeImageConnecting);
            }
        }
    }
}
