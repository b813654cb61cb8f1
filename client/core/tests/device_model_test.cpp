// The settings side of the device objects: setters and their change bits, the kinds and their
// channels, the text limits towards the library, the id allocator and the event encoding.
#include "core/device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codepage.h"
#include "core/device_events.h"
#include "core/device_ids.h"
#include "core/device_kinds.h"
#include "message_window.h"
#include "suite_common_testing/program_folder.h"

namespace {

using client::test::ProgramFolderTest;
using client::test::RecordingWindow;

// A device of a kind no class of the program builds, for what depends on the parent's kind.
class Recorder : public CIDevice {
public:
    // The kind goes straight into info_, since SetType refuses kinds 4 and 5, and no change bit is
    // set.
    explicit Recorder(DeviceType type) { info_.type = type; }
};

// CTUTKCamera reports the same kind as CIPCamera, so the type value alone doesn't tell the two
// classes apart.
TEST(DeviceModel, ADeviceStartsWithTheDefaultSettingsAndNoChanges) {
    CIPCamera camera;
    DeviceInfo info;
    camera.GetInfo(info);
    EXPECT_EQ(info.type, kDeviceIpCamera);
    EXPECT_EQ(info.httpPort, 80);
    EXPECT_EQ(info.rtspPort, 554);
    EXPECT_EQ(info.spare3, -1);
    EXPECT_EQ(info.relayPort, 554);
    EXPECT_EQ(info.connectState, kConnectNotReported);
    EXPECT_EQ(info.ptzSpeed, 16);
    EXPECT_EQ(info.ptzPollInterval, 5);
    EXPECT_EQ(camera.changeBits, 0u);
    EXPECT_EQ(camera.GetWindowIndex(), kNoTile);
    // The sub-stream is also the answer with no stream open; HasViewStream tells the cases apart.
    EXPECT_EQ(camera.GetViewStreamIndex(), kSubStream) << "without a live view";
    EXPECT_FALSE(camera.HasViewStream());
    EXPECT_EQ(CChannel().GetType(), kDeviceChannel);
    EXPECT_EQ(CDVS().GetType(), kDeviceDvs);
    EXPECT_EQ(CTUTKCamera().GetType(), kDeviceIpCamera);
}

// The whole changeBits value is compared, so a stray bit fails like a missing one.
TEST(DeviceModel, SettersMarkOnlyRealChangesWithTheirBits) {
    struct Case {
        const char* what;
        std::function<void(CIDevice&)> change;
        DeviceChangeBits bits;
    };
    // A new camera has host type 1, so setting 1 marks nothing. SetType doesn't compare: an
    // accepted kind marks kChangeIdentity even when it is the same.
    const std::vector<Case> cases = {
        {"type 4 refused", [](CIDevice& d) { d.SetType(kDeviceRtspServer); }, 0},
        {"type 5 refused", [](CIDevice& d) { d.SetType(kDeviceNvr); }, 0},
        {"type 0 refused", [](CIDevice& d) { d.SetType(0); }, 0},
        {"same type still marked", [](CIDevice& d) { d.SetType(kDeviceIpCamera); }, kChangeIdentity},
        {"id 0 ignored", [](CIDevice& d) { d.SetID(0); }, 0},
        {"host type 3 refused", [](CIDevice& d) { d.SetHostType(3); }, 0},
        {"same host type", [](CIDevice& d) { d.SetHostType(1); }, 0},
        {"host type 2", [](CIDevice& d) { d.SetHostType(2); }, kChangeHost},
        {"NULL name", [](CIDevice& d) { d.SetName(nullptr); }, 0},
        {"same name", [](CIDevice& d) { d.SetName(L"Door"); }, 0},
        {"name in other case", [](CIDevice& d) { d.SetName(L"door"); }, kChangeName},
        {"NULL description", [](CIDevice& d) { d.SetDescription(nullptr); }, 0},
        {"NULL comment", [](CIDevice& d) { d.SetComment(nullptr); }, 0},
        {"NULL relay host", [](CIDevice& d) { d.SetTransSvrHost(nullptr); }, 0},
        {"NULL host, user, password",
         [](CIDevice& d) {
             d.SetHost(nullptr);
             d.SetUser(nullptr);
             d.SetPassword(nullptr);
             d.SetAltHost(nullptr);
         },
         0},
        {"comment", [](CIDevice& d) { d.SetComment(L"x"); }, kChangeIdentity},
        {"login",
         [](CIDevice& d) {
             d.SetUser(L"u");
             d.SetPassword(L"p");
         },
         kChangeUser | kChangePassword},
        {"stream modes",
         [](CIDevice& d) {
             d.SetPlayStreamMode(1);
             d.SetRecordStreamMode(1);
         },
         kChangePlayStream | kChangeRecordStream},
        {"relay",
         [](CIDevice& d) {
             d.SetTransType(1);
             d.SetTransSvrHostType(2);
             d.SetTransSvrPort(8554);
         },
         kChangeRelayOn | kChangeRelayHost | kChangeRelayPort},
        {"linkage slot 3 has no bit", [](CIDevice& d) { EXPECT_EQ(d.SetAlarmLinkage(3, 5), 1); }, 0},
        {"linkage slots 0 and 1",
         [](CIDevice& d) {
             // Slots 0 and 1 have a change bit, slot 3 stores its value without one. The return
             // value says whether the slot exists, not whether a bit was set.
             d.SetAlarmLinkage(0, 5);
             d.SetAlarmLinkage(1, 5);
         },
         kChangeMotionLinkage | kChangeAlarmInLinkage},
        {"linkage slot 8 refused", [](CIDevice& d) { EXPECT_EQ(d.SetAlarmLinkage(8, 5), 0); }, 0},
        {"negative linkage slot refused", [](CIDevice& d) { EXPECT_EQ(d.SetAlarmLinkage(-1, 5), 0); }, 0},
        {"no-bit setters",
         [](CIDevice& d) {
             // These values change without a trace in changeBits, so code that acts on the bits
             // alone doesn't notice them.
             d.SetWindowIndex(3);
             d.SetMonitorIndex(1);
             d.SetConnectState(kOnline);
             d.SetPTZSpeed(3);
             d.SetWebConnectMode(1);
             d.SetNvrLinkFlag(1);
         },
         0},
    };
    for (const Case& c : cases) {
        CIPCamera camera;
        camera.SetName(L"Door");
        // SetName has just marked kChangeName; without the reset that bit would show up in each
        // case.
        camera.changeBits = 0;
        c.change(camera);
        EXPECT_EQ(camera.changeBits, c.bits) << c.what;
    }
    CIPCamera camera;
    camera.SetAlarmLinkage(3, 5);
    EXPECT_EQ(camera.GetAlarmLinkage(3), 5);
    EXPECT_EQ(camera.GetAlarmLinkage(8), 0);
    EXPECT_EQ(camera.GetAlarmLinkage(-1), 0);
    camera.SetID(0);
    EXPECT_EQ(camera.GetID(), 0);
}

// The HTTP port is the given RTSP port minus 2000, so 10554 gives 8554, except that 554 gives 80.
// The 554 case sets the bit even if the port was 80 before; a subtraction that ends at the old
// value doesn't.
TEST(DeviceModel, TheHttpPortFollowsTheRtspPort) {
    struct Case {
        int before;
        int rtsp;
        int http;
        bool marked;
    };
    const Case cases[] = {
        {80, 554, 80, true},
        {80, 10554, 8554, true},
        {8554, 10554, 8554, false},
        {80, 1554, -446, true},
    };
    for (const Case& c : cases) {
        CIPCamera camera;
        // Adding 2000 undoes the subtraction: 2080 gives a starting port of 80, 10554 one of 8554.
        camera.SetHttpPort(c.before + 2000);
        camera.changeBits = 0;
        camera.SetHttpPort(c.rtsp);
        EXPECT_EQ(camera.GetHttpPort(), c.http) << c.rtsp;
        EXPECT_EQ((camera.changeBits & kChangeHttpPort) != 0, c.marked) << c.rtsp;
    }
}

TEST(DeviceModel, AnNvrTakesTheGivenPortAsItsHttpPort) {
    Recorder nvr(kDeviceNvr);
    nvr.SetHttpPort(10554);
    EXPECT_EQ(nvr.GetHttpPort(), 10554);
}

TEST(DeviceModel, AChannelTakesItsLoginFromItsDeviceAndItsAddressByTheDevicesKind) {
    // Without a parent the text getters return empty strings, not null, and the numbers are 0;
    // even the channel's own host stays hidden.
    CChannel orphan;
    orphan.SetHost(L"own");
    EXPECT_EQ(orphan.GetParentID(), 0);
    EXPECT_STREQ(orphan.GetHost(), L"");
    EXPECT_STREQ(orphan.GetUser(), L"");
    EXPECT_STREQ(orphan.GetPassword(), L"");
    EXPECT_STREQ(orphan.GetTransSvrHost(), L"");
    EXPECT_EQ(orphan.GetRtspPort(), 0);
    EXPECT_EQ(orphan.GetTransport(), 0);
    EXPECT_EQ(orphan.GetParentType(), 0);

    struct Case {
        DeviceType parentType;
        const wchar_t* host;
        int rtspPort;
    };
    // An NVR's channel keeps its own host but uses the NVR's port; an RTSP server's channel keeps
    // both its own. User and password come from the parent for all four kinds.
    const Case cases[] = {
        {kDeviceIpCamera, L"parent", 10554},
        {kDeviceDvs, L"parent", 10554},
        {kDeviceNvr, L"own", 10554},
        {kDeviceRtspServer, L"own", 7554},
    };
    for (const Case& c : cases) {
        Recorder parent(c.parentType);
        parent.SetID(30);
        parent.SetHost(L"parent");
        parent.SetUser(L"admin");
        parent.SetPassword(L"secret");
        parent.SetRtspPort(10554);
        CChannel channel;
        channel.SetHost(L"own");
        channel.SetRtspPort(7554);
        // A refused null leaves the parent unset, so the next call can still set it.
        EXPECT_FALSE(channel.SetParent(nullptr));
        EXPECT_TRUE(channel.SetParent(&parent));
        Recorder other(kDeviceDvs);
        EXPECT_FALSE(channel.SetParent(&other)) << "a channel's device is set once";
        EXPECT_EQ(channel.GetParent(), &parent);
        EXPECT_EQ(channel.GetParentID(), 30);
        EXPECT_EQ(channel.GetParentType(), c.parentType);
        EXPECT_STREQ(channel.GetHost(), c.host) << c.parentType;
        EXPECT_EQ(channel.GetRtspPort(), c.rtspPort) << c.parentType;
        EXPECT_STREQ(channel.GetUser(), L"admin");
        EXPECT_STREQ(channel.GetPassword(), L"secret");
    }
}

// AddChannel returns 0 on success and -1 on refusal; place -1 asks for the first free of the four
// places.
TEST(DeviceModel, VideoServersAndP2PCamerasFillTheirFirstFreePlace) {
    CDVS server;
    CTUTKCamera camera;
    for (CIDevice* device : {static_cast<CIDevice*>(&server), static_cast<CIDevice*>(&camera)}) {
        SCOPED_TRACE(device->GetType());
        CChannel channels[5];
        // Filling place 2 first leaves a gap, so the searches take 0, 1 and then 3.
        EXPECT_EQ(device->AddChannel(&channels[0], 2), 0);
        EXPECT_EQ(device->GetChannelCount(), 1);
        EXPECT_EQ(device->AddChannel(&channels[1], -1), 0);
        EXPECT_EQ(device->GetChannel(0), &channels[1]) << "the first free place, not the count";
        EXPECT_EQ(device->AddChannel(&channels[2], -1), 0);
        EXPECT_EQ(device->GetChannel(1), &channels[2]);
        EXPECT_EQ(device->AddChannel(&channels[3], -1), 0);
        EXPECT_EQ(device->GetChannel(3), &channels[3]);
        EXPECT_EQ(device->GetChannelCount(), 4);
        EXPECT_EQ(device->AddChannel(&channels[4], -1), -1) << "full";
        EXPECT_EQ(device->AddChannel(&channels[4], 4), -1);
        EXPECT_EQ(device->AddChannel(&channels[4], -2), -1);
        EXPECT_EQ(device->AddChannel(nullptr, 0), -1);
        EXPECT_EQ(device->GetChannel(4), nullptr);
        EXPECT_EQ(device->GetChannel(-1), nullptr);
        // The other channels stay where they are, so the next search finds the hole at 1.
        EXPECT_EQ(device->RemoveChannel(1), 1);
        EXPECT_EQ(device->AddChannel(&channels[4], -1), 0);
        EXPECT_EQ(device->GetChannel(1), &channels[4]) << "a place given up is taken again";
    }
    CChannel channel;
    EXPECT_EQ(CIPCamera().AddChannel(&channel, -1), -1) << "a camera of the add-device messages keeps none";
}

TEST(DeviceModel, ThePresetTourGoesRoundItsPresets) {
    CIPCamera camera;
    EXPECT_EQ(camera.NextPollPreset(), -1);
    const std::vector<int> presets{3, 7, 9};
    camera.SetPTZPresets(&presets);
    std::vector<int> taken;
    for (int i = 0; i < 4; ++i) taken.push_back(camera.NextPollPreset());
    EXPECT_EQ(taken, (std::vector<int>{3, 7, 9, 3}));
    const std::vector<int> replaced{7, 1};
    // The tour remembers the last preset by value, not position: 3 was the last and is missing
    // here, so it starts at the first entry. A kept position would give 1.
    camera.SetPTZPresets(&replaced);
    EXPECT_EQ(camera.NextPollPreset(), 7) << "3 is no longer listed";
    EXPECT_EQ(camera.NextPollPreset(), 1);
    std::vector<int> copy{5};
    // The copy is appended; the 5 already there stays.
    camera.CopyPTZPresets(copy);
    EXPECT_EQ(copy, (std::vector<int>{5, 7, 1}));
    // Null empties the list; the getter still returns a list, not null.
    camera.SetPTZPresets(nullptr);
    EXPECT_TRUE(camera.GetPTZPresets()->empty());
}

class DeviceTypeNames : public ProgramFolderTest {};

TEST_F(DeviceTypeNames, ComeFromTheLanguageStrings) {
    // The trailing blanks are part of the names and reappear as double blanks in the operation
    // log. Kind 6 has no string and gives an empty name.
    builtIns_ = {{151, L"DVS "}, {150, L"通道 "}, {239, L"IP Camera"}};
    EXPECT_EQ(CIPCamera().GetTypeName(), CString(L"IP Camera"));
    EXPECT_EQ(CDVS().GetTypeName(), CString(L"DVS "));
    EXPECT_EQ(CChannel().GetTypeName(), CString(L"通道 "));
    EXPECT_EQ(Recorder(static_cast<DeviceType>(6)).GetTypeName(), CString());
}

// maxBytes leaves out the terminator and counts encoded bytes: 42 characters of 3 bytes and one
// letter make 127 and just fit.
TEST(DeviceTexts, OneLimitInBytesOfTheSystemCodePage) {
    struct Case {
        std::wstring text;
        int maxBytes;
        bool fits;
    };
    const Case cases[] = {
        {std::wstring(127, L'A'), kUidBytes, true},
        {std::wstring(128, L'A'), kUidBytes, false},
        {std::wstring(42, L'摄') + L"A", kUidBytes, true},  // 127 bytes
        {std::wstring(43, L'摄'), kUidBytes, false},        // 129 bytes in 43 characters
        {std::wstring(31, L'u'), kUserBytes, true},
        {std::wstring(32, L'u'), kUserBytes, false},
        {std::wstring(63, L'p'), kPasswordBytes, true},
        {std::wstring(64, L'p'), kPasswordBytes, false},
        {L"", kUidBytes, true},
    };
    for (const Case& c : cases) {
        char field[160];
        // The x filling makes a missing terminator visible as a longer string. A text that doesn't
        // fit leaves an empty field, not a cut one.
        std::memset(field, 'x', sizeof field);
        EXPECT_EQ(DeviceTextToAnsi(field, c.text.c_str(), c.maxBytes), c.fits ? TRUE : FALSE)
            << c.text.size();
        EXPECT_EQ(std::string(field).size(), c.fits ? px::ToUtf8(c.text).size() : 0u) << c.text.size();
    }
    char field[8];
    EXPECT_FALSE(DeviceTextToAnsi(field, nullptr, 7));
    EXPECT_EQ(field[0], '\0');
}

// Observe can only raise the largest ID, and ignores one above kMaxDeviceId, so 25, -5 and the
// last value leave 3210. Next counts its own result as seen.
TEST(DeviceIds, TheLargestIdPlusTenBelowTheMessageRange) {
    DeviceIdAllocator ids;
    EXPECT_EQ(ids.Next(), 10);
    ids.Observe(3210);
    ids.Observe(25);
    ids.Observe(-5);
    ids.Observe(kMaxDeviceId + 1);
    EXPECT_EQ(ids.Last(), 3210);
    EXPECT_EQ(ids.Next(), 3220);
    EXPECT_EQ(ids.Next(), 3230);
    // Window messages from 0xC000 up belong to registered messages, so kMaxDeviceId is 0xBFFF -
    // 0x2B10 = 38127. From 38117 one step of 10 just reaches it; the next fails with 0.
    ids.Observe(kMaxDeviceId - 10);
    EXPECT_EQ(ids.Next(), kMaxDeviceId);
    EXPECT_EQ(ids.Next(), 0) << "0x2B10 + id would reach 0xC000";
    EXPECT_EQ(kDeviceNotifyBase + kMaxDeviceId, 0xBFFFu);
}

// The message number carries the device ID, wParam the event kind and value. The client pointer
// may be null because the token alone names device and stream.
TEST(DeviceEvents, AClientEventCarriesItsDeviceAndStreamAsAToken) {
    RecordingWindow window;
    SetDeviceMessageWindow(window.hwnd);
    const uint32_t token = MakeStreamToken(kMaxDeviceId, kSubStream);
    OnClientMessage(nullptr, 6, 4, token);
    OnClientMessage(nullptr, 1, 0x1234567, MakeStreamToken(20, kMainStream));
    // Token 0, device 0, an ID above the limit and stream 2 are each dropped.
    OnClientMessage(nullptr, 1, 0, 0);
    OnClientMessage(nullptr, 1, 0, MakeStreamToken(0, kMainStream));
    OnClientMessage(nullptr, 1, 0, MakeStreamToken(kMaxDeviceId + 1, kMainStream));
    OnClientMessage(nullptr, 1, 0, MakeStreamToken(20, 2));
    // Posted messages wait in the thread's queue, so they must be pumped before Received can list
    // them.
    window.Drain();
    const std::vector<MSG> posted = RecordingWindow::Received();
    // Reset before the ASSERT, which would leave the test at once with the setting still pointing
    // to this test's window.
    SetDeviceMessageWindow(0);
    ASSERT_EQ(posted.size(), 2u) << "events without a valid token post nothing";
    DeviceNotify notify;
    ASSERT_TRUE(DecodeDeviceNotify(posted[0].message, posted[0].wParam, posted[0].lParam, notify));
    EXPECT_EQ(posted[0].message, 0xBFFFu);
    EXPECT_EQ(notify.deviceId, kMaxDeviceId);
    EXPECT_EQ(notify.kind, 6);
    EXPECT_EQ(notify.value, 4);
    EXPECT_EQ(notify.stream, kSubStream);
    ASSERT_TRUE(DecodeDeviceNotify(posted[1].message, posted[1].wParam, posted[1].lParam, notify));
    EXPECT_EQ(notify.deviceId, 20);
    // The kind is the high word and the value the low one, so 0x1234567 is cut to 0x4567.
    EXPECT_EQ(posted[1].wParam, 0x14567u) << "16 bits each";
    EXPECT_EQ(notify.stream, kMainStream);
    // Numbers outside the device range are refused, the first registered message included.
    EXPECT_FALSE(DecodeDeviceNotify(WM_DEVICE_STATE, 0, 0, notify));
    EXPECT_FALSE(DecodeDeviceNotify(kFirstRegisteredMessage, 0, 0, notify));
}

}  // namespace
