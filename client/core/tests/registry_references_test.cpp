// The channel synchronisation of recorder-side devices and what else refers to devices:
// schedules, linkage rules and groups.
#include "core/registry_references.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/device_kinds.h"
#include "registry_fixture.h"

namespace {

using client::test::RegistryTest;
using Calls = std::vector<std::string>;

// A recorder that reports the channels a test gives it.
class ReportingRecorder : public CIDevice {
public:
    explicit ReportingRecorder(DeviceType type) { info_.type = type; }

    // The table works both ways: the caller puts its session text in, and the reply overwrites the
    // whole table. The session is therefore kept before the assignment, which would otherwise
    // replace it with the reply's own.
    int GetNvrChannelTable(NvrChannelTable& table, int) override {
        askedSession = table.session;
        table = nvrTable;
        return result;
    }
    // The numbers are copied out of the caller's array, so a test can still check which channels
    // the registry named after that array is gone.
    int GetServerChannelTable(const ServerChannelList& list, ServerChannelTable& table) override {
        listed.assign(list.channelNums, list.channelNums + list.count);
        table = serverTable;
        return result;
    }
    CString GetNvrSession() const override { return session; }
    // The text is kept exactly as the registry passes it, so a test can see whether the session
    // from a report was handed back to the recorder.
    void SetNvrSession(const CString& text) override { session = text; }

    NvrChannelTable nvrTable;
    ServerChannelTable serverTable;
    // Zero stands for success. The tests use negative values for failures: -1 leads to the
    // user/password message and -7 to the connection message.
    int result = 0;
    std::string askedSession;
    std::vector<int> listed;
    CString session;
};

// The expected call texts rest on the order in which ids are drawn. A fresh registry numbers in
// steps of ten, so channel 1 gets 20, channel 2 gets 30, and the first channel a synchronisation
// adds gets 40.
class ChannelSyncTest : public RegistryTest {
protected:
    // A recorder in the registry (as another device class would add it) with channels 1 and 2.
    ReportingRecorder* AddRecorder(DeviceType type) {
        auto* recorder = new ReportingRecorder(type);
        // The id comes before AddDevice because the registry's map is walked as pairs of id and
        // device. Drawing it here also fixes the ids of the channels that follow.
        recorder->SetID(registry_->NewDeviceId());
        recorder->SetName(L"rec");
        EXPECT_TRUE(registry_->AddDevice(recorder));
        for (int number : {1, 2}) {
            auto* channel = new CChannel;
            channel->SetID(registry_->NewDeviceId());
            channel->SetName((L"ch" + std::to_wstring(number)).c_str());
            channel->SetHost(L"10.0.0.1");
            channel->SetChannelNum(number);
            // Channels() recognises a recorder's channels by this pointer alone, so a channel
            // inserted without it would be missing from each comparison.
            channel->SetParent(recorder);
            EXPECT_TRUE(registry_->InsertSyncedChannel(channel));
        }
        // Setting up the recorder may itself reach the window recorder. Emptying both lists leaves
        // just what the synchronisation under test causes.
        windows_.calls.clear();
        windows_.logList.clear();
        return recorder;
    }

    // channel number: name
    std::vector<std::string> Channels(const CIDevice* recorder) const {
        // The list follows the order of the registry's map and is not sorted by channel number, so
        // the expected vectors must be written in that order.
        std::vector<std::string> channels;
        for (const auto& [id, device] : registry_->GetDeviceMap())
            if (device->GetParent() == recorder)
                channels.push_back(std::to_string(device->GetChannelNum()) + ":" +
                                   px::ToUtf8(device->GetName()) + "@" + px::ToUtf8(device->GetHost()));
        return channels;
    }
};

void SetEntry(NvrChannelEntry& entry, int number, const char* host) {
    entry.channelNum = number;
    std::strcpy(entry.host, host);
}

// An NVR's report is the complete list. Channel 1 is in it and keeps its name but takes the new
// host, channel 2 is not and is removed, and channel 3 is new and gets a name made from its
// number.
TEST_F(ChannelSyncTest, AnNvrsChannelsFollowItsReport) {
    ReportingRecorder* nvr = AddRecorder(kDeviceNvr);
    nvr->session = L"s1";
    nvr->nvrTable.count = 2;
    // Channel 3 comes before channel 1 on purpose: matching by position instead of by channel
    // number would give the wrong hosts.
    SetEntry(nvr->nvrTable.entries[0], 3, "10.0.0.3");
    SetEntry(nvr->nvrTable.entries[1], 1, "10.0.0.9");
    nvr->nvrTable.rtspPort = 7554;
    std::strcpy(nvr->nvrTable.session, "s2");
    registry_->SyncNvrChannels(nvr, TRUE);
    EXPECT_EQ(Channels(nvr), (std::vector<std::string>{"1:ch1@10.0.0.9", "3:Channel 3@10.0.0.3"}));
    EXPECT_EQ(nvr->askedSession, "s1");
    EXPECT_EQ(nvr->session, CString(L"s2"));
    EXPECT_EQ(nvr->GetRtspPort(), 7554);
    // The order matters as well: the changed host of channel 1 (id 20), the removal of channel 2
    // (id 30), then the new channel 3 (id 40).
    EXPECT_EQ(windows_.calls, (Calls{"host 20", "release 30", "synced 40"}));
    // Two entries, not three: the removal and the addition are logged, while the changed host of
    // channel 1 is not.
    ASSERT_EQ(windows_.logList.size(), 2u);
    EXPECT_EQ(windows_.logList[0].detail, CString(L"删除 rec \"ch2\""));
    EXPECT_EQ(windows_.logList[1].detail, CString(L"添加  rec \"Channel 3\""));
    EXPECT_EQ(registry_->FindDevice(30), nullptr);
    EXPECT_TRUE(messages_.texts.empty());
}

// A successful report without entries is a real answer and differs from a failed one: both
// channels go, and the one device left in the map is the recorder itself.
TEST_F(ChannelSyncTest, AnNvrReportingNothingLosesEveryChannel) {
    ReportingRecorder* nvr = AddRecorder(kDeviceNvr);
    registry_->SyncNvrChannels(nvr, TRUE);
    EXPECT_TRUE(Channels(nvr).empty());
    EXPECT_EQ(nvr->GetRtspPort(), 0);
    EXPECT_EQ(registry_->GetDeviceMap().size(), 1u);
}

TEST_F(ChannelSyncTest, ReportCountsAreClampedToTheirTables) {
    ReportingRecorder* nvr = AddRecorder(kDeviceNvr);
    // The count goes far beyond the entries given. Entry 23 is still read, so channel 24 appears,
    // while the entries left as constructed produce no channels. Channels 1 and 2 are not reported
    // and disappear.
    nvr->nvrTable.count = 1000;
    SetEntry(nvr->nvrTable.entries[23], 24, "10.0.0.24");
    registry_->SyncNvrChannels(nvr, FALSE);
    EXPECT_EQ(Channels(nvr), (std::vector<std::string>{"24:Channel 24@10.0.0.24"}));
    ReportingRecorder* server = AddRecorder(kDeviceRtspServer);
    // A server reports changes, not a full list, so a negative count that is treated as no entries
    // leaves both channels in place. For an NVR the same treatment would remove them.
    server->serverTable.count = -5;
    registry_->SyncNvrChannels(server, FALSE);
    EXPECT_EQ(Channels(server).size(), 2u);
    server->serverTable.count = 1 << 30;
    registry_->SyncNvrChannels(server, FALSE);
    EXPECT_EQ(Channels(server).size(), 2u) << "entries past the report change nothing";
}

TEST_F(ChannelSyncTest, AFailedReportChangesNothingAndIsShownOnlyWhenAsked) {
    struct Case {
        int result;
        BOOL showErrors;
        std::vector<std::wstring> shown;
    };
    // The first two cases differ in showErrors alone, which proves that the flag decides about the
    // message and not about the result.
    const Case cases[] = {
        {-1, FALSE, {}},
        {-1, TRUE, {L"invalid user/password!"}},
        {-7, TRUE, {L"Fail to connect the server!"}},
    };
    for (const Case& c : cases) {
        Restart();
        // Each case begins with an emptied device table and no kept messages, so the channel count
        // and the texts below belong to this case alone.
        ASSERT_EQ(Db().Exec("delete from tbDevice"), 0);
        messages_.texts.clear();
        ReportingRecorder* nvr = AddRecorder(kDeviceNvr);
        nvr->result = c.result;
        registry_->SyncNvrChannels(nvr, c.showErrors);
        EXPECT_EQ(Channels(nvr).size(), 2u) << c.result;
        EXPECT_EQ(messages_.texts, c.shown) << c.result;
    }
}

TEST_F(ChannelSyncTest, NothingIsSynchronisedDuringATour) {
    ReportingRecorder* nvr = AddRecorder(kDeviceNvr);
    // The recorder's table is still empty, and reading it would remove both channels as in the
    // test of an empty report. Two remaining channels therefore prove that the report was not
    // applied.
    windows_.touring = TRUE;
    registry_->SyncNvrChannels(nvr, TRUE);
    EXPECT_EQ(Channels(nvr).size(), 2u);
    // A null recorder has no expectation of its own; the test passes if the call returns.
    registry_->SyncNvrChannels(nullptr, TRUE);
}

void SetEntry(ServerChannelEntry& entry, ServerChannelAction action, int number, const char* name,
              uint8_t state) {
    entry.action = action;
    entry.channelNum = number;
    entry.state = state;
    std::strcpy(entry.name, name);
    // The same host as in AddRecorder, so an update entry never brings a host change into the
    // expected calls.
    std::strcpy(entry.host, "10.0.0.1");
}

TEST_F(ChannelSyncTest, AServerReportAddsDeletesAndUpdatesChannels) {
    ReportingRecorder* server = AddRecorder(kDeviceRtspServer);
    server->SetTransSvrHost(L"relay");
    ServerChannelTable& table = server->serverTable;
    table.count = 4;
    SetEntry(table.entries[0], kServerChannelAdd, 5, "gate", kOnline);
    // The name is empty because a deletion finds its channel by number.
    SetEntry(table.entries[1], kServerChannelDelete, 2, "", 0);
    SetEntry(table.entries[2], kServerChannelUpdate, 1, "CH1", kOnline);
    // No channel 9 exists. An update for an unknown number is ignored and does not turn into an
    // addition, as the channel list and the calls below show.
    SetEntry(table.entries[3], kServerChannelUpdate, 9, "nobody", kOnline);
    registry_->SyncNvrChannels(server, TRUE);
    // The request carries the numbers of the channels the registry already holds.
    EXPECT_EQ(server->listed, (std::vector<int>{1, 2}));
    EXPECT_EQ(server->GetConnectState(), kOnline);
    EXPECT_EQ(Channels(server), (std::vector<std::string>{"1:ch1@10.0.0.1", "5:gate@10.0.0.1"}))
        << "a name differing only in case stays";
    // The calls follow the order of the entries: channel 5 added as 40, channel 2 released as 30,
    // channel 1 (id 20) set to online, which prints as 7. There is no name call for "CH1".
    EXPECT_EQ(windows_.calls, (Calls{"synced 40", "release 30", "state 20 7"}));
    const CIDevice* gate = registry_->FindDevice(40);
    EXPECT_EQ(gate->GetConnectState(), kOnline);

    table.count = 1;
    SetEntry(table.entries[0], kServerChannelUpdate, 5, "yard", kConnecting);
    windows_.calls.clear();
    registry_->SyncNvrChannels(server, TRUE);
    // One update entry with a new name and a new state gives two calls, the name first. Channel 1
    // is not in this report and stays untouched.
    EXPECT_EQ(windows_.calls, (Calls{"name 40", "state 40 8"}));

    server->result = -1;
    windows_.calls.clear();
    registry_->SyncNvrChannels(server, FALSE);
    // Unlike an NVR's failure, a server's failure does change something: the server and its
    // channels go back to connecting. Only channel 1 was still online, so only id 20 is announced.
    EXPECT_EQ(server->GetConnectState(), kConnecting);
    EXPECT_EQ(windows_.calls, (Calls{"state 20 8"})) << "channel 5 was connecting already";
}

class ReferencesTest : public RegistryTest {};

TEST_F(ReferencesTest, ADeletedScheduleOrRuleIsClearedFromEveryDevice) {
    // This gives the registry a recorder with id 10 and a channel with id 20. The second argument
    // packs 554 above the low byte and a 1 into each half of that byte, 141841 in all.
    registry_->AddDevicesFromMessage(0x0A000001, 554 << 8 | 1 << 4 | 1);
    CIDevice* server = registry_->FindDevice(10);
    CIDevice* channel = registry_->FindDevice(20);
    CIDevice* camera = AddCamera(L"cam", L"UID-1");
    CIDevice* other = AddCamera(L"other", L"UID-2");
    for (CIDevice* device : {server, channel, camera}) {
        device->SetRecordScheduleID(3);
        device->SetAlarmLinkage(0, 5);
        device->SetAlarmLinkage(1, 5);
        // Several slots hold the same rule, so a clearing that stopped at the first match would
        // fail the test.
        device->SetAlarmLinkage(7, 5);
    }
    // Other numbers than the deleted ones: this camera shows that the id is compared and that
    // slots are not simply emptied.
    other->SetRecordScheduleID(4);
    other->SetAlarmLinkage(0, 6);
    CRegistryReferences& references = registry_->References();
    references.ClearRecordSchedule(3);
    references.ClearAlarmLinkage(5);
    for (CIDevice* device : {channel, camera}) {
        EXPECT_EQ(device->GetRecordScheduleID(), 0);
        for (int slot : {0, 1, 7}) EXPECT_EQ(device->GetAlarmLinkage(slot), 0) << slot;
    }
    EXPECT_EQ(server->GetRecordScheduleID(), 3) << "only cameras and channels";
    EXPECT_EQ(other->GetRecordScheduleID(), 4);
    EXPECT_EQ(other->GetAlarmLinkage(0), 6);
}

TEST_F(ReferencesTest, GroupsAnswerWhoHoldsADeviceAndLoseRemovedMembers) {
    CRegistryReferences& references = registry_->References();
    references.m_groups[13].members = {7, 8, 9};
    references.m_groups[15].members = {9};
    // The answer holds the group in the high byte and the position in the low byte. Device 9 is
    // third in group 13, so 13 * 256 + 2 = 0x0D02. Group 15 holds it too, but the lower group is
    // found first.
    EXPECT_EQ(references.FindDeviceGroup(9), 0x0D02);
    EXPECT_EQ(references.FindDeviceGroup(4), kNoGroup);
    EXPECT_TRUE(references.RemoveDeviceFromGroups(9));
    EXPECT_EQ(references.m_groups[15].members, (std::vector<int>{9})) << "only the first group";
    EXPECT_EQ(references.FindDeviceGroup(9), 0x0F00);
    references.m_groups[15].Is_Patrol = 1;
    EXPECT_TRUE(references.RemoveDeviceFromGroups(9));
    // The removal took the last member of group 15, and its Is_Patrol went back to 0 with it.
    EXPECT_EQ(references.m_groups[15].Is_Patrol, 0);
    EXPECT_FALSE(references.RemoveDeviceFromGroups(9));
    // The delete calls name the position the member had before its removal, 2 in group 13 and 0 in
    // group 15, each followed by an update of that group. The call that found nothing adds no
    // entry.
    EXPECT_EQ(groupTree_.calls, (Calls{"delete 13:2", "update 13", "delete 15:0", "update 15"}));
}

TEST_F(ReferencesTest, TheGroupTreeShowsMonitorsGroupsAndMembers) {
    CIDevice* camera = AddCamera(L"cam", L"UID-1");
    CRegistryReferences& references = registry_->References();
    std::wcscpy(references.m_groups[1].GroupName, L"Lobby");
    // No device has the id 999. It still counts in "Lobby [2]" and keeps its place among the
    // children, only without a text.
    references.m_groups[1].members = {camera->GetID(), 999};
    const std::vector<GroupTreeItem> one = references.BuildGroupTree(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].text, CString(L"视频监控"));
    // Each monitor shows ten groups, so the second one begins with group 10, which the data of its
    // first child confirms further down.
    ASSERT_EQ(one[0].children.size(), 10u);
    const GroupTreeItem& lobby = one[0].children[1];
    EXPECT_EQ(lobby.text, CString(L"Lobby [2]"));
    EXPECT_EQ(lobby.data, 1);
    ASSERT_EQ(lobby.children.size(), 2u);
    EXPECT_EQ(lobby.children[0].text, CString(L"cam"));
    EXPECT_EQ(lobby.children[0].image, 1);
    EXPECT_EQ(lobby.children[1].text, CString()) << "a member no longer in the registry";
    EXPECT_EQ(lobby.children[1].data, 1);
    const std::vector<GroupTreeItem> two = references.BuildGroupTree(2);
    ASSERT_EQ(two.size(), 2u);
    // The title gets a number only when there is more than one monitor; a single one shows the
    // plain text.
    EXPECT_EQ(two[0].text, CString(L"视频监控-1"));
    EXPECT_EQ(two[1].text, CString(L"视频监控-2"));
    EXPECT_EQ(two[1].children[0].data, 10);
    EXPECT_EQ(references.BuildGroupTree(5).size(), 2u) << "groups exist for two monitors";
}

}  // namespace
