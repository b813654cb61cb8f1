// The device registry on a real store and the library's real connection pool: loading, adding,
// modifying and deleting devices with what each does to the store, the pool, the windows, the
// groups and the operation log; the id allocator across starts; the devices it builds itself.
#include "core/device_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/device_events.h"
#include "core/device_kinds.h"
#include "registry_fixture.h"

namespace {

using client::test::Camera;
using client::test::RegistryTest;
using Lines = std::vector<std::string>;
using Calls = std::vector<std::string>;

TEST_F(RegistryTest, LoadingBuildsARegisteredCameraFromEveryRow) {
    // Rows are written straight to the store, past the registry, so the map stays empty until
    // LoadDevices has read them.
    for (int id : {10, 20, 30})
        ASSERT_TRUE(CSQLiteHelper::AddDevice(*Camera(id, L"cam" + std::to_wstring(id), L"admin", L"门",
                                                     L"UID-" + std::to_wstring(id), 10554)));
    ASSERT_TRUE(registry_->LoadDevices());
    EXPECT_EQ(MapIds(), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(registry_->DeviceCount(), 3);
    EXPECT_EQ(registry_->LastDeviceId(), 30);
    for (int id : {10, 20, 30}) EXPECT_TRUE(IsRegistered(id)) << id;
    const CIDevice* camera = registry_->FindDevice(20);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetType(), kDeviceIpCamera);
    EXPECT_STREQ(camera->GetName(), L"cam20");
    EXPECT_STREQ(camera->GetHost(), L"UID-20");
    EXPECT_STREQ(camera->GetPassword(), L"门");
    EXPECT_EQ(camera->GetRtspPort(), 10554);
    // SetHttpPort would have turned 10554 into 8554; loading leaves the default instead.
    EXPECT_EQ(camera->GetHttpPort(), 80) << "the HTTP port is not derived at loading";
    EXPECT_EQ(camera->GetChannelNum(), 0);
    EXPECT_EQ(windows_.calls, (Calls{"redraw 0", "redraw 1"}));
    EXPECT_EQ(registry_->NewDeviceId(), 40);
}

TEST_F(RegistryTest, NewIdsGrowByTenAcrossStarts) {
    std::vector<int> ids;
    for (int start = 0; start < 4; ++start) {
        // Each round starts with a registry that has to learn the used IDs from the rows; without
        // LoadDevices first it could not know that 10 was taken.
        Restart();
        ASSERT_TRUE(registry_->LoadDevices());
        const CIDevice* added = AddCamera(L"cam" + std::to_wstring(start), L"UID-" + std::to_wstring(start));
        ASSERT_NE(added, nullptr);
        ids.push_back(added->GetID());
    }
    EXPECT_EQ(ids, (std::vector<int>{10, 20, 30, 40}));
}

// IDs are valid from 1 to kMaxDeviceId, 38127, so 3210 stays while 321110 and 0 get the next two,
// 3220 and 3230. Which row gets which isn't fixed here.
TEST_F(RegistryTest, StoredIdsOutsideTheMessageRangeAreRenumberedAtLoading) {
    for (int id : {3210, 321110, 0})
        ASSERT_TRUE(CSQLiteHelper::AddDevice(*Camera(id, L"cam", L"admin", L"pw", L"UID", 554)));
    ASSERT_TRUE(registry_->LoadDevices());
    EXPECT_EQ(MapIds(), (std::vector<int>{3210, 3220, 3230}));
    // The new IDs are written back to the rows, so that map and store go on naming the same
    // device.
    EXPECT_EQ(Rows("select ID as r from tbDevice order by ID"), (Lines{"3210", "3220", "3230"}));
    EXPECT_TRUE(IsRegistered(3220));
}

TEST_F(RegistryTest, NoIdIsGivenOnceTheMessageRangeIsUsedUp) {
    // kMaxDeviceId - 7 is itself valid, but ten more would pass the limit by 3, so NewDeviceId
    // gives 0.
    ASSERT_TRUE(CSQLiteHelper::AddDevice(*Camera(kMaxDeviceId - 7, L"last", L"admin", L"pw", L"UID-1", 554)));
    ASSERT_TRUE(registry_->LoadDevices());
    EXPECT_EQ(registry_->NewDeviceId(), 0);
    SearchedDeviceRecord found;
    found.videoPort = 554;
    found.deviceType = kDeviceIpCamera;
    std::strcpy(found.uid, "UID-2");
    registry_->AddSearchedDevice(found);
    EXPECT_EQ(registry_->GetDeviceMap().size(), 1u);
    EXPECT_EQ(windows_.errors, (std::vector<std::wstring>{L"The max num of channel! "}));
    // The second argument packs the channel count in the low bits, the kind from bit 4 and the
    // port from bit 8: here port 554, kind 1, two channels. The first is an IPv4 address, first
    // part in the highest byte.
    registry_->AddDevicesFromMessage(0x0A000001, 554 << 8 | 1 << 4 | 2);
    EXPECT_EQ(registry_->GetDeviceMap().size(), 1u);
}

TEST_F(RegistryTest, AnAddedDeviceIsStoredRegisteredShownAndLogged) {
    CIDevice* camera = AddCamera(L"前门", L"UID-1");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetID(), 10);
    EXPECT_EQ(Rows("select ID || '|' || fdName || '|' || fdUID as r from tbDevice"),
              (Lines{"10|前门|UID-1"}));
    EXPECT_EQ(registry_->FindDevice(10), camera);
    EXPECT_EQ(registry_->DeviceCount(), 1);
    EXPECT_TRUE(IsRegistered(10));
    EXPECT_EQ(windows_.calls, (Calls{"added 10"}));
    ASSERT_EQ(windows_.logList.size(), 1u);
    EXPECT_EQ(windows_.logList[0].user, CString(L"admin"));
    EXPECT_EQ(windows_.logList[0].type, CString(L"添加 "));
    // The type text already ends in a blank and another one is put before the device kind, hence
    // two in the detail.
    EXPECT_EQ(windows_.logList[0].detail, CString(L"添加  IP Camera \"前门\""));
    EXPECT_EQ(Rows("select fdUser || '|' || fdType || '|' || fdExpandData as r from tbOperLog"),
              (Lines{"admin|添加 |添加  IP Camera \"前门\""}));
}

TEST_F(RegistryTest, ADeviceTheStoreOrTheMapCannotTakeChangesNothing) {
    // The stale row is put in by SQL and never loaded, so its ID is free in the map and only the
    // store can refuse it.
    ASSERT_EQ(Db().Exec("insert into tbDevice (ID, fdName) values (900, 'stale')"), 0);
    struct Case {
        const char* what;
        int id;
    };
    const Case cases[] = {
        {"row exists", 900}, {"id 0", 0}, {"negative id", -20}, {"beyond the range", 40000}};
    for (const Case& c : cases) {
        // A refused device stays with the caller, and the unique_ptr frees it.
        auto camera = Camera(c.id, L"cam", L"admin", L"pw", L"UID-1", 554);
        EXPECT_FALSE(registry_->AddDevice(camera.get())) << c.what;
    }
    CIDevice* first = AddCamera(L"first", L"UID-2");
    ASSERT_NE(first, nullptr);
    windows_.calls.clear();
    windows_.logList.clear();
    auto twin = Camera(first->GetID(), L"twin", L"admin", L"pw", L"UID-3", 554);
    EXPECT_FALSE(registry_->AddDevice(twin.get())) << "an id in the map";
    // A server is taken with its channels or not at all: one channel ID already in use keeps out
    // the server too, leaving no row and no pool entry.
    CDVS server;
    server.SetID(registry_->NewDeviceId());
    CChannel channel;
    channel.SetID(first->GetID());
    channel.SetParent(&server);
    server.AddChannel(&channel, 0);
    EXPECT_FALSE(registry_->AddDevice(&server)) << "a channel's id in the map";
    EXPECT_FALSE(registry_->AddDevice(&channel)) << "a channel comes with its device";
    EXPECT_EQ(registry_->GetDeviceMap().size(), 1u);
    EXPECT_TRUE(windows_.calls.empty());
    EXPECT_TRUE(windows_.logList.empty());
    EXPECT_EQ(Rows("select count(*) as r from tbDevice"), (Lines{"2"}));
    EXPECT_FALSE(IsRegistered(server.GetID()));
}

// The row and one log entry are written in each case; the change bits only choose the window work.
// A login change restarts view and recording, a stream mode only its own stream, and a description
// touches no window.
TEST_F(RegistryTest, ModifyDoesWhatTheChangeBitsName) {
    struct Case {
        const char* what;
        void (*change)(CIDevice&);
        Calls calls;
    };
    const Case cases[] = {
        {"name", [](CIDevice& d) { d.SetName(L"renamed"); }, {"name 10"}},
        {"user", [](CIDevice& d) { d.SetUser(L"other"); }, {"restart 10 viewrecord"}},
        {"play stream", [](CIDevice& d) { d.SetPlayStreamMode(1); }, {"restart 10 view"}},
        {"record stream", [](CIDevice& d) { d.SetRecordStreamMode(1); }, {"restart 10 record"}},
        {"user with relay on",
         [](CIDevice& d) {
             // Switching the relay on would itself cause a restart, so its bit is cleared to show
             // the login change alone: with the relay on, that restarts nothing.
             d.SetTransType(1);
             d.changeBits = 0;
             d.SetUser(L"other");
         },
         {}},
        {"relay switched", [](CIDevice& d) { d.SetTransType(1); }, {"restart 10 viewrecord"}},
        {"description", [](CIDevice& d) { d.SetDescription(L"hall"); }, {}},
    };
    for (const Case& c : cases) {
        // Each case begins again with one stored camera under ID 10, since the changes of the case
        // before are in the row.
        Restart();
        ASSERT_EQ(Db().Exec("delete from tbDevice"), 0);
        ASSERT_TRUE(CSQLiteHelper::AddDevice(*Camera(10, L"cam", L"admin", L"pw", L"UID-1", 554)));
        ASSERT_TRUE(registry_->LoadDevices());
        CIDevice* camera = registry_->FindDevice(10);
        windows_.calls.clear();
        windows_.logList.clear();
        camera->changeBits = 0;
        c.change(*camera);
        EXPECT_TRUE(registry_->ModifyDevice(camera)) << c.what;
        EXPECT_EQ(windows_.calls, c.calls) << c.what;
        ASSERT_EQ(windows_.logList.size(), 1u) << c.what;
        EXPECT_EQ(windows_.logList[0].detail, CString(L"修改  IP Camera \"") + camera->GetName() + L"\"")
            << c.what;
        EXPECT_EQ(Rows("select fdName || '|' || fdUserName as r from tbDevice"),
                  (Lines{px::ToUtf8(camera->GetName()) + "|" + px::ToUtf8(camera->GetUser())}))
            << c.what;
    }
}

TEST_F(RegistryTest, ARenamedGroupMemberIsRenamedInTheGroupTree) {
    CIDevice* camera = AddCamera(L"cam", L"UID-1");
    // The tree addresses a member by group and position from 0, so the camera is 13:2. The IDs 40
    // and 50 need no devices; they only fill the places before it.
    registry_->References().m_groups[13].members = {40, 50, camera->GetID()};
    camera->changeBits = 0;
    camera->SetName(L"hall");
    EXPECT_TRUE(registry_->ModifyDevice(camera));
    EXPECT_EQ(groupTree_.calls, (Calls{"text 13:2 hall"}));
}

TEST_F(RegistryTest, AModifyTheStoreRefusesIsReportedAndNotLogged) {
    CIDevice* camera = AddCamera(L"cam", L"UID-1");
    windows_.logList.clear();
    // The camera is still in the map, but the update finds no row. That has to count as a failure,
    // although SQL doesn't treat an update of no rows as an error.
    ASSERT_EQ(Db().Exec("delete from tbDevice"), 0);
    camera->changeBits = 0;
    camera->SetName(L"renamed");
    EXPECT_FALSE(registry_->ModifyDevice(camera));
    EXPECT_EQ(messages_.texts, (std::vector<std::wstring>{L"操作数据库失败"}));
    EXPECT_TRUE(windows_.logList.empty());
    CTUTKCamera stranger;
    stranger.SetID(990);
    EXPECT_FALSE(registry_->ModifyDevice(&stranger)) << "not in the registry";
    EXPECT_FALSE(registry_->ModifyDevice(nullptr));
}

TEST_F(RegistryTest, DeletingFreesEveryHolderThenTheObjects) {
    registry_->AddDevicesFromMessage(0xC0A80114, 8554 << 8 | 1 << 4 | 2);
    ASSERT_EQ(MapIds(), (std::vector<int>{10, 20, 30}));
    CIDevice* server = registry_->FindDevice(10);
    EXPECT_EQ(server->GetType(), kDeviceDvs);
    EXPECT_EQ(registry_->DeviceCount(), 2) << "two channels; a video server is not counted";
    EXPECT_TRUE(IsRegistered(10));
    EXPECT_FALSE(IsRegistered(20)) << "channels are not registered";
    CIDevice* camera = AddCamera(L"cam", L"UID-1");
    // Group 3 holds only a channel and will be emptied; group 4 holds the server and the camera
    // and must keep the camera.
    registry_->References().m_groups[3].members = {20};
    registry_->References().m_groups[3].Is_Patrol = 1;
    registry_->References().m_groups[4].members = {10, camera->GetID()};
    windows_.calls.clear();
    windows_.logList.clear();

    // The server and both channels are deleted by this call, so their pointers may not be used
    // after it. The server is handled before its channels, which is why group 4 loses 10 before
    // group 3 loses 20.
    EXPECT_TRUE(registry_->DeleteDevice(server));
    EXPECT_EQ(windows_.calls, (Calls{"release 10", "release 20", "release 30"}));
    EXPECT_EQ(groupTree_.calls, (Calls{"delete 4:0", "update 4", "delete 3:0", "update 3"}));
    EXPECT_EQ(registry_->References().m_groups[4].members, (std::vector<int>{camera->GetID()}));
    EXPECT_EQ(registry_->References().m_groups[3].Is_Patrol, 0) << "an emptied group leaves the tour";
    EXPECT_EQ(MapIds(), (std::vector<int>{camera->GetID()}));
    EXPECT_EQ(registry_->DeviceCount(), 1);
    EXPECT_FALSE(IsRegistered(10));
    EXPECT_EQ(Rows("select ID as r from tbDevice"), (Lines{std::to_string(camera->GetID())}));
    ASSERT_EQ(windows_.logList.size(), 1u);
    // Only the start is compared, because the registry made up the server's name. The double blank
    // comes from the kind's name, which ends in one.
    EXPECT_TRUE(windows_.logList[0].detail.Find(L"删除 DVS  \"") == 0)
        << px::ToUtf8(windows_.logList[0].detail.Str());
}

TEST_F(RegistryTest, ADeleteTheStoreRefusesChangesNothing) {
    CIDevice* camera = AddCamera(L"cam", L"UID-1");
    registry_->References().m_groups[0].members = {camera->GetID()};
    windows_.calls.clear();
    windows_.logList.clear();
    // The store is asked first: with the row gone it refuses before windows, groups, pool or map
    // are touched. In another order a failed delete would leave the device half removed.
    ASSERT_EQ(Db().Exec("delete from tbDevice"), 0);
    EXPECT_FALSE(registry_->DeleteDevice(camera));
    EXPECT_TRUE(windows_.calls.empty()) << "nothing let go of the device";
    EXPECT_TRUE(groupTree_.calls.empty());
    EXPECT_EQ(registry_->References().m_groups[0].members.size(), 1u);
    EXPECT_EQ(registry_->FindDevice(camera->GetID()), camera);
    EXPECT_TRUE(IsRegistered(camera->GetID()));
    EXPECT_TRUE(windows_.logList.empty());
    // DeleteDevice compares the pointer with the one in the map; a matching ID isn't enough.
    CTUTKCamera stranger;
    stranger.SetID(camera->GetID());
    EXPECT_FALSE(registry_->DeleteDevice(&stranger)) << "another object under the same id";
}

TEST_F(RegistryTest, ADeletedChannelLeavesItsVideoServer) {
    registry_->AddDevicesFromMessage(0xC0A80114, 554 << 8 | 1 << 4 | 2);
    CIDevice* server = registry_->FindDevice(10);
    CIDevice* channel = registry_->FindDevice(30);
    // A server's channel numbers are its places, from 0, while the name counts from 1: place 1 is
    // Channel 2.
    ASSERT_EQ(server->GetChannel(1), channel);
    EXPECT_STREQ(channel->GetName(), (CString(server->GetName()) + L" Channel 2").GetString());
    EXPECT_EQ(channel->GetChannelNum(), 1);
    // The store has no row for a channel, so this delete only takes it from the map and empties
    // its place in the server.
    EXPECT_TRUE(registry_->DeleteDevice(channel));
    EXPECT_EQ(server->GetChannel(1), nullptr);
    EXPECT_EQ(MapIds(), (std::vector<int>{10, 20}));
    EXPECT_EQ(Rows("select count(*) as r from tbDevice"), (Lines{"1"})) << "the server's row stays";
}

TEST_F(RegistryTest, APTwoPCameraComesAndGoesWithTheChannelsItKeeps) {
    // The camera takes its ID first, so it gets 10 and its channels 20 and 30. Until AddDevice
    // succeeds the unique_ptr owns the camera.
    auto camera = Camera(registry_->NewDeviceId(), L"Gate", L"admin", L"pw", L"UID-1", 554);
    std::vector<CIDevice*> channels;
    for (int i = 0; i < 2; ++i) {
        auto* channel = new CChannel;
        channel->SetID(registry_->NewDeviceId());
        channel->SetChannelNum(i + 1);
        channel->SetName(i == 0 ? L"Channel 1" : L"Channel 2");
        channel->SetParent(camera.get());
        ASSERT_EQ(camera->AddChannel(channel, i), 0);
        channels.push_back(channel);
    }
    ASSERT_TRUE(registry_->AddDevice(camera.get()));
    // The registry owns the camera now; without release it would be deleted a second time at the
    // end of the test.
    CIDevice* gate = camera.release();
    EXPECT_EQ(MapIds(), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(registry_->DeviceCount(), 3) << "the camera and each channel";
    EXPECT_EQ(Rows("select ID as r from tbDevice"), (Lines{"10"})) << "the channels have no rows";
    EXPECT_TRUE(IsRegistered(10));
    EXPECT_FALSE(IsRegistered(20));
    EXPECT_STREQ(channels[1]->GetUser(), L"admin") << "a channel logs in as its camera";
    EXPECT_STREQ(channels[1]->GetHost(), L"UID-1");

    // After this the camera has a gap at place 0, and deleting it must skip that: 10 and 30 are
    // released, 20 not a second time.
    EXPECT_TRUE(registry_->DeleteDevice(channels[0]));
    EXPECT_EQ(gate->GetChannel(0), nullptr);
    EXPECT_EQ(gate->GetChannel(1), channels[1]);
    EXPECT_EQ(Rows("select count(*) as r from tbDevice"), (Lines{"1"}));
    windows_.calls.clear();
    EXPECT_TRUE(registry_->DeleteDevice(gate));
    EXPECT_EQ(windows_.calls, (Calls{"release 10", "release 30"}));
    EXPECT_TRUE(MapIds().empty());
    EXPECT_EQ(registry_->DeviceCount(), 0);
}

TEST_F(RegistryTest, TheAddDeviceMessagesBuildServersAndCameras) {
    // Seven is above the four places of a server and falls back to 1, not 4. The server takes ID
    // 10 and its channel 20.
    registry_->AddDevicesFromMessage(0x0A000001, 554 << 8 | 1 << 4 | 7);
    const CIDevice* server = registry_->FindDevice(10);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->GetChannelCount(), 1) << "more than four channels becomes one";
    EXPECT_STREQ(server->GetHost(), L"10.0.0.1");
    EXPECT_STREQ(server->GetPassword(), L"vorlk");
    // A refused message uses up no ID: after this one the next camera still gets 30, and after
    // kind 5 the next still gets 40.
    registry_->AddDevicesFromMessage(0x0A000001, 554 << 8 | 3 << 4 | 2);
    EXPECT_EQ(registry_->GetDeviceMap().size(), 2u) << "an address already held";
    // Kind 3 is a camera, for which the channel count of 2 is ignored. Its HTTP port is derived,
    // 10554 - 2000 = 8554.
    registry_->AddDevicesFromMessage(0x0A000002, 10554 << 8 | 3 << 4 | 2);
    const CIDevice* camera = registry_->FindDevice(30);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetType(), kDeviceIpCamera);
    EXPECT_EQ(camera->GetChannelCount(), 0);
    EXPECT_EQ(camera->GetHttpPort(), 8554);
    registry_->AddDevicesFromMessage(0x0A000003, 554 << 8 | 5 << 4);
    EXPECT_EQ(registry_->GetDeviceMap().size(), 3u) << "kind 5";
    // This message brings the relay's address in the second argument instead of port, kind and
    // count, and switches the relay on.
    registry_->AddDeviceFromMessage(0x0A000004, 0x0A0000FE);
    const CIDevice* relayed = registry_->FindDevice(40);
    ASSERT_NE(relayed, nullptr);
    EXPECT_EQ(relayed->GetTransType(), 1);
    EXPECT_STREQ(relayed->GetTransSvrHost(), L"10.0.0.254");
    EXPECT_EQ(relayed->GetPlayStreamMode(), kSubStream);
}

// A complete record that would be accepted as it stands, so a test that changes one field sees the
// effect of that field alone.
SearchedDeviceRecord Found(const char* uid) {
    SearchedDeviceRecord found;
    found.address = 0xC0A80114;
    found.videoPort = 10554;
    found.deviceType = kDeviceIpCamera;
    found.webConnectMode = 1;
    std::strcpy(found.name, "hall");
    std::strcpy(found.uid, uid);
    std::strcpy(found.user, "admin");
    std::strcpy(found.password, "pw");
    return found;
}

TEST_F(RegistryTest, ASearchedCameraIsAddedWithItsMainStreamAsStreamZero) {
    SearchedDeviceRecord found = Found("UID-1");
    // addressInName puts the address and an underscore before the found name; the connection still
    // uses the UID as host.
    found.addressInName = 1;
    registry_->AddSearchedDevice(found);
    const CIDevice* camera = registry_->FindDevice(10);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetChannelNum(), 0);
    EXPECT_STREQ(camera->GetName(), L"192.168.1.20_hall");
    EXPECT_STREQ(camera->GetHost(), L"UID-1");
    EXPECT_EQ(camera->GetRtspPort(), 10554);
    EXPECT_EQ(camera->GetHttpPort(), 8554);
    EXPECT_EQ(camera->GetPlayStreamMode(), kSubStream);
    EXPECT_EQ(camera->GetWebConnectMode(), 1);
    EXPECT_STREQ(camera->GetUser(), L"admin");
    EXPECT_TRUE(IsRegistered(10));
}

TEST_F(RegistryTest, SearchResultsAreReadWithinTheirFields) {
    struct Case {
        const char* what;
        void (*change)(SearchedDeviceRecord&);
        bool added;
    };
    // A UID that is missing or too long is refused whole, as a cut one would no longer name this
    // camera. Name, user and password are cut to their limits and the camera is still added.
    const Case cases[] = {
        {"port 0", [](SearchedDeviceRecord& r) { r.videoPort = 0; }, false},
        {"empty UID", [](SearchedDeviceRecord& r) { r.uid[0] = 0; }, false},
        {"kind 5", [](SearchedDeviceRecord& r) { r.deviceType = kDeviceNvr; }, false},
        {"UID over 127 bytes", [](SearchedDeviceRecord& r) { std::memset(r.uid, 'U', 128); }, false},
        {"UID of 127 bytes", [](SearchedDeviceRecord& r) { std::memset(r.uid, 'U', 127); }, true},
        {"unterminated fields",
         [](SearchedDeviceRecord& r) {
             // Filling the whole array overwrites the terminator that strcpy set, so reading has
             // to stop at the field's size.
             std::memset(r.name, 'n', sizeof r.name);
             std::memset(r.uid, 'U', sizeof r.uid);
             std::memset(r.user, 'u', sizeof r.user);
             std::memset(r.password, 'p', sizeof r.password);
         },
         false},
        {"unterminated name, user and password",
         [](SearchedDeviceRecord& r) {
             std::memset(r.name, 'n', sizeof r.name);
             std::memset(r.user, 'u', sizeof r.user);
             std::memset(r.password, 'p', sizeof r.password);
         },
         true},
    };
    for (const Case& c : cases) {
        Restart();
        SearchedDeviceRecord found = Found("UID-1");
        c.change(found);
        registry_->AddSearchedDevice(found);
        ASSERT_EQ(registry_->GetDeviceMap().size(), c.added ? 1u : 0u) << c.what;
        if (!c.added) continue;
        const CIDevice* camera = registry_->GetDeviceMap().begin()->second;
        EXPECT_LE(std::wcslen(camera->GetName()), 128u) << c.what;
        EXPECT_LE(std::wcslen(camera->GetUser()), static_cast<size_t>(kUserBytes)) << c.what;
        EXPECT_LE(std::wcslen(camera->GetPassword()), static_cast<size_t>(kPasswordBytes)) << c.what;
        // The row outlasts Restart; left in the store it could collide with the ID given in the
        // next case.
        registry_->DeleteDevice(registry_->GetDeviceMap().begin()->second);
    }
}

TEST_F(RegistryTest, ASearchedCameraAlreadyHeldIsNotAddedAgain) {
    registry_->AddSearchedDevice(Found("UID-1"));
    registry_->AddSearchedDevice(Found("UID-1"));
    EXPECT_EQ(registry_->GetDeviceMap().size(), 1u);
    // This record differs from the first in the UID alone, with the same address and name, so it
    // is the UID that decides.
    registry_->AddSearchedDevice(Found("UID-2"));
    EXPECT_EQ(registry_->GetDeviceMap().size(), 2u);
}

TEST_F(RegistryTest, NamesAndLookUps) {
    registry_->AddDevicesFromMessage(0x0A000001, 554 << 8 | 1 << 4 | 1);
    CIDevice* camera = AddCamera(L"Cam", L"UID-1");
    // ID 20 is the server's one channel; its name is made by the registry, so it is looked up
    // rather than written out.
    const CString channelName = registry_->GetDeviceName(20);
    EXPECT_FALSE(registry_->IsDeviceNameUnique(L"Cam"));
    EXPECT_TRUE(registry_->IsDeviceNameUnique(L"cam")) << "case counts";
    EXPECT_TRUE(registry_->IsDeviceNameUnique(channelName)) << "channel names do not count";
    EXPECT_EQ(registry_->GetDeviceName(camera->GetID()), CString(L"Cam"));
    EXPECT_EQ(registry_->GetDeviceName(999), CString());
    EXPECT_EQ(registry_->FindDevice(999), nullptr);
}

// A device that plays (or records) without a library client.
class PlayingCamera : public CTUTKCamera {
public:
    // Both are virtual in the base, so the registry sees these flags where a real camera would
    // report its library streams.
    BOOL HasViewStream() const override { return playing; }
    BOOL IsRecording() const override { return recording; }
    BOOL playing = FALSE;
    BOOL recording = FALSE;
};

// The registry owns the camera that is returned. The check is an EXPECT because ASSERT can't be
// used in a function that returns a value.
PlayingCamera* AddPlaying(CDeviceRegistry& registry, int tile, BOOL playing) {
    auto* camera = new PlayingCamera;
    camera->SetID(registry.NewDeviceId());
    camera->SetHost((L"UID-" + std::to_wstring(camera->GetID())).c_str());
    camera->SetWindowIndex(tile);
    camera->playing = playing;
    EXPECT_TRUE(registry.AddDevice(camera));
    return camera;
}

TEST_F(RegistryTest, OnlyValidTilesAfterTheDeletedOneMoveUp) {
    AddPlaying(*registry_, 0, FALSE);
    PlayingCamera* withoutTile = AddPlaying(*registry_, kNoTile, TRUE);
    PlayingCamera* later = AddPlaying(*registry_, 3, TRUE);
    PlayingCamera* last = AddPlaying(*registry_, 4, FALSE);
    windows_.calls.clear();
    // -1 and 36 are no valid tiles, and with currentPane off a valid one changes nothing either.
    registry_->ReassignWindowIndexes(-1);
    registry_->ReassignWindowIndexes(36);
    windows_.currentPane = FALSE;
    registry_->ReassignWindowIndexes(1);
    EXPECT_TRUE(windows_.calls.empty());
    EXPECT_EQ(later->GetWindowIndex(), 3);
    windows_.currentPane = TRUE;
    // Removing tile 1 moves tiles 3 and 4 to 2 and 3, while a device without a tile keeps kNoTile
    // even though it plays. Only camera 30 plays, so the other one gets its new index without a
    // view call.
    registry_->ReassignWindowIndexes(1);
    EXPECT_EQ(withoutTile->GetWindowIndex(), kNoTile);
    EXPECT_EQ(later->GetWindowIndex(), 2);
    EXPECT_EQ(last->GetWindowIndex(), 3);
    EXPECT_EQ(windows_.calls, (Calls{"view 30 2"}));
}

// Both cameras play but only the first records, so a view alone isn't a reason to stop anything.
TEST_F(RegistryTest, StoppingAllRecordingsStopsTheRecordingDevices) {
    PlayingCamera* recording = AddPlaying(*registry_, 0, TRUE);
    recording->recording = TRUE;
    AddPlaying(*registry_, 1, TRUE);
    windows_.calls.clear();
    registry_->StopAllRecording();
    EXPECT_EQ(windows_.calls, (Calls{"stop recording 10"}));
}

}  // namespace
