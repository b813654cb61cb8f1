// The stream operations of the device objects against a scripted library: this program defines
// the client exports the devices call, so every start record is seen and every failure can be
// made to happen. (The real library behind the same calls is tested against camsim.)
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Pallox.h"
#include "core/device.h"
#include "core/device_events.h"
#include "core/device_kinds.h"
#include "message_window.h"

namespace {

// One client the script has handed out. Its heap address doubles as the NET_CLIENT handle, and the
// script erases no entry, so a handle and its index stay valid after the stop and a test can still
// read `stopped`.
struct ScriptedClient {
    ClientStartParams params{};
    bool stopped = false;
    bool viewing = false;
    uint32_t window = 0;
    bool recording = false;
    int latency = 0;
};

// The state behind the exports. The fail flags make one export each report failure, and `calls`
// logs what the device asked for, in order, so a test can compare a whole sequence at once.
struct Script {
    std::vector<std::unique_ptr<ScriptedClient>> clients;
    std::vector<std::string> calls;
    bool startFails = false;
    bool stopFails = false;
    bool stopRecordFails = false;
    bool audioFails = false;
    int clientState = 0;
};

// The exports are plain C functions with no context argument, so they reach the running test's
// script through this pointer. It must be set before a device makes its first library call.
Script* g_script = nullptr;

// Turns a handle into its position in `clients`, the number shown in the log. ADD_FAILURE is used
// because the ASSERT macros cannot return from a function with a result; -1 then lets the log
// entry be written anyway.
int Index(NET_CLIENT handle) {
    for (size_t i = 0; i < g_script->clients.size(); ++i)
        if (reinterpret_cast<NET_CLIENT>(g_script->clients[i].get()) == handle) return static_cast<int>(i);
    ADD_FAILURE() << "a handle the library never gave";
    return -1;
}

// Casts back without a lookup, so it holds only for handles NET_ClientStart gave out. The exports
// log through Call first, whose Index reports a foreign handle before this dereference.
ScriptedClient& Client(NET_CLIENT handle) { return *reinterpret_cast<ScriptedClient*>(handle); }

// Builds entries such as "view 0" or "window 0 7". Without a detail there is no trailing space,
// which matters because the tests compare the strings exactly.
void Call(const std::string& what, NET_CLIENT handle, const std::string& detail = {}) {
    g_script->calls.push_back(what + " " + std::to_string(Index(handle)) +
                              (detail.empty() ? "" : " " + detail));
}

}  // namespace

extern "C" {

NET_CLIENT NET_ClientStart(const ClientStartParams* params) {
    // A failed start stores no client and its entry has no index, so the next successful start is
    // still client 0.
    if (g_script->startFails) {
        g_script->calls.push_back("start failed");
        return nullptr;
    }
    auto client = std::make_unique<ScriptedClient>();
    // Copied, so a test can look at the record after the device's call has returned.
    client->params = *params;
    g_script->clients.push_back(std::move(client));
    // The handle is the address of the object, not of the vector's slot, so it survives the vector
    // growing with later starts.
    auto handle = reinterpret_cast<NET_CLIENT>(g_script->clients.back().get());
    Call("start", handle);
    return handle;
}
int NET_ClientStop(NET_CLIENT client) {
    Call("stop", client);
    // Set even when the script reports failure: `stopped` tells that the device asked for the
    // stop, not that the stop succeeded.
    Client(client).stopped = true;
    return g_script->stopFails ? 0 : 1;
}
int NET_ClientStartView(NET_CLIENT client) {
    Call("view", client);
    Client(client).viewing = true;
    return 1;
}
int NET_ClientStopView(NET_CLIENT client) {
    Call("unview", client);
    Client(client).viewing = false;
    return 1;
}
int NET_ClientSetWnd(NET_CLIENT client, uint32_t window) {
    Call("window", client, std::to_string(window));
    Client(client).window = window;
    return 1;
}
int NET_ClientStartRecord(NET_CLIENT client, const char* path, int seconds) {
    Call("record", client, std::string(path) + " " + std::to_string(seconds));
    Client(client).recording = true;
    return 1;
}
int NET_ClientStopRecord(NET_CLIENT client) {
    Call("stop record", client);
    // The refused request is logged, but the client still counts as recording.
    if (g_script->stopRecordFails) return 0;
    Client(client).recording = false;
    return 1;
}
int NET_ClientStartAlarmRecord(NET_CLIENT client, const char* path, int seconds) {
    Call("alarm", client, std::string(path) + " " + std::to_string(seconds));
    return 1;
}
int NET_ClientCapturePicture(NET_CLIENT client, const char* path) {
    Call("snapshot", client, path);
    return 1;
}
int NET_ClientPlayAudio(NET_CLIENT client) {
    Call("audio", client);
    return g_script->audioFails ? 0 : 1;
}
int NET_ClientStopAudio(NET_CLIENT client) {
    Call("no audio", client);
    return 1;
}
int NET_ClientStartTalk(NET_CLIENT client) {
    Call("talk", client);
    return 1;
}
int NET_ClientStopTalk(NET_CLIENT client) {
    Call("no talk", client);
    return 1;
}
void NET_SetLiveViewPerformance(NET_CLIENT client, int ms) {
    Call("latency", client, std::to_string(ms));
    Client(client).latency = ms;
}
// One scripted state answers for all clients. The query is not logged, so asking for a state does
// not disturb the sequences the tests compare.
int NET_GetClientState(NET_CLIENT /*client*/) { return g_script->clientState; }

}  // extern "C"

namespace {

using client::test::RecordingWindow;

// Gives each test a camera with ID 30 and a full login, a fresh script and a window that records
// the messages devices send. Tests change the script, call the camera and then compare log,
// messages and client state.
class DeviceStreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_script = &script_;
        SetDeviceMessageWindow(window_.hwnd);
        camera_.SetID(30);
        camera_.SetHost(L"CAMS-000030-XYZ");
        camera_.SetUser(L"admin");
        camera_.SetPassword(L"secret");
    }
    void TearDown() override {
        // Both slots are emptied while script and window still exist. Only then is the message
        // window taken away, so no device is left sending to a window that is about to go.
        camera_.Disconnect(kMainStream);
        camera_.Disconnect(kSubStream);
        SetDeviceMessageWindow(0);
    }

    // at() throws for a client that was never started, so a wrong expectation fails the test
    // instead of reading past the end.
    ScriptedClient& Started(size_t index) { return *script_.clients.at(index); }
    // The states the device sent to the main window, in order.
    static std::vector<LPARAM> States() { return RecordingWindow::LParams(WM_DEVICE_STATE); }
    // Clears what the window has received, so that the next States() shows only what the following
    // step sent.
    static void ForgetStates() { RecordingWindow::Received().clear(); }

    using Calls = std::vector<std::string>;

    // Members are destroyed in reverse order, so the camera goes first and can still reach the
    // script and the window while it is torn down.
    Script script_;
    RecordingWindow window_;
    CTUTKCamera camera_;
};

TEST_F(DeviceStreamsTest, TheStartRecordNamesTheStreamAndCarriesAToken) {
    // Set before the start, when there is no client to send it to; the value then travels in the
    // start record.
    camera_.SetPerformance(300);
    ASSERT_NE(camera_.StartLiveView(7, TRUE), nullptr);
    const ClientStartParams& main = Started(0).params;
    EXPECT_EQ(main.kind, 1);
    // The record asks for no drawing, and videoWnd below stays 0. View and window follow as calls
    // of their own once the handle exists, as the log shows.
    EXPECT_EQ(main.viewOn, 0);
    EXPECT_EQ(main.streamIndex, 0u);
    EXPECT_EQ(main.deviceType, 5);
    EXPECT_EQ(main.resendFlag, 1);
    EXPECT_EQ(main.webPort, 0u);
    EXPECT_EQ(main.latencyMs, 300);
    EXPECT_EQ(main.videoWnd, 0u);
    EXPECT_EQ(main.userData, MakeStreamToken(30, kMainStream));
    EXPECT_STREQ(main.deviceId, "CAMS-000030-XYZ");
    EXPECT_STREQ(main.user, "admin");
    EXPECT_STREQ(main.password, "secret");
    EXPECT_EQ(script_.calls, (Calls{"start 0", "view 0", "window 0 7"}));
    EXPECT_EQ(States(), (std::vector<LPARAM>{kDeviceViewStarted}));
    EXPECT_EQ(camera_.GetViewStreamIndex(), kMainStream);

    // FALSE asks for the sub stream, which gets a second client. The first one then has neither a
    // view nor a recording and is stopped.
    ASSERT_NE(camera_.StartLiveView(8, FALSE), nullptr);
    EXPECT_EQ(Started(1).params.streamIndex, 4u) << "a camera's sub stream";
    EXPECT_EQ(Started(1).params.userData, MakeStreamToken(30, kSubStream));
    EXPECT_TRUE(Started(0).stopped) << "the main stream was only shown";
    EXPECT_EQ(camera_.GetViewStreamIndex(), kSubStream);
}

TEST_F(DeviceStreamsTest, LiveViewOnTheMainFlagShowsTheStreamRecordingUses) {
    // TRUE means the stream the record mode names, not literally the main one. With the mode on
    // the sub stream it opens library stream 4, the same as FALSE does for a camera.
    camera_.SetRecordStreamMode(kSubStream);
    ASSERT_NE(camera_.StartLiveView(7, TRUE), nullptr);
    EXPECT_EQ(Started(0).params.streamIndex, 4u);
    EXPECT_EQ(camera_.GetViewStreamIndex(), kSubStream);

    CTUTKCamera invalid;
    invalid.SetHost(L"UID");
    // 2 is neither stream. The start is refused and the mode reads as main afterwards; the client
    // count below proves the library was not asked, since the script would have let the start
    // succeed.
    invalid.SetRecordStreamMode(2);
    EXPECT_EQ(invalid.StartLiveView(7, TRUE), nullptr);
    EXPECT_EQ(invalid.GetRecordStreamMode(), kMainStream);
    EXPECT_EQ(script_.clients.size(), 1u);
}

TEST_F(DeviceStreamsTest, NoClientStartsWithoutAnAddressOrThroughTheRelay) {
    CTUTKCamera longUid;
    // One character too many: 127 is the longest host accepted, as the last part of this test
    // shows. An overlong host refuses the start because a shortened one would name another device.
    longUid.SetHost(std::wstring(128, L'U').c_str());
    EXPECT_EQ(longUid.StartLiveView(7, TRUE), nullptr);
    CTUTKCamera relayed;
    relayed.SetHost(L"UID");
    relayed.SetTransType(1);
    EXPECT_EQ(relayed.StartLiveView(7, TRUE), nullptr);
    EXPECT_TRUE(script_.calls.empty());

    CTUTKCamera longUser;
    longUser.SetHost(std::wstring(127, L'U').c_str());
    // 32 characters are too many for the user, while 63 still fit the password. Unlike the host,
    // an overlong user does not stop the start.
    longUser.SetUser(std::wstring(32, L'u').c_str());
    longUser.SetPassword(std::wstring(63, L'p').c_str());
    ASSERT_NE(longUser.StartLiveView(7, TRUE), nullptr);
    EXPECT_EQ(std::strlen(Started(0).params.deviceId), 127u);
    EXPECT_STREQ(Started(0).params.user, "") << "a user beyond its limit goes empty";
    EXPECT_EQ(std::strlen(Started(0).params.password), 63u);
}

TEST_F(DeviceStreamsTest, AnNvrChannelIsAddressedByItsNumber) {
    // A local subclass, since the type is set through the inherited `info_`. The NVR is declared
    // before the channel, so the parent outlives the child that points to it.
    class Nvr : public CIDevice {
    public:
        Nvr() { info_.type = kDeviceNvr; }
    } nvr;
    nvr.SetHost(L"NVR-UID");
    nvr.SetHttpPort(8080);
    CChannel channel;
    channel.SetID(40);
    channel.SetChannelNum(3);
    channel.SetHost(L"10.0.0.3");
    channel.SetParent(&nvr);
    ASSERT_NE(channel.StartLiveView(7, FALSE), nullptr);
    const ClientStartParams& params = Started(0).params;
    // Channel 3 on its sub stream becomes library stream 31, where a lone camera's sub stream is
    // 4. The web port is taken from the parent, the device ID from the channel's own host.
    EXPECT_EQ(params.streamIndex, 31u);
    EXPECT_EQ(params.deviceType, 2);
    EXPECT_EQ(params.webPort, 8080u);
    EXPECT_STREQ(params.deviceId, "10.0.0.3");
}

TEST_F(DeviceStreamsTest, AFailedStartLeavesTheSlotForTheNextTry) {
    script_.startFails = true;
    EXPECT_EQ(camera_.StartLiveView(7, TRUE), nullptr);
    EXPECT_FALSE(camera_.HasViewStream());
    script_.startFails = false;
    EXPECT_NE(camera_.StartLiveView(7, TRUE), nullptr);
    // The failed try is followed by no view or window call, as there is no handle to use. The
    // second try makes a new start rather than finding the slot taken.
    EXPECT_EQ(script_.calls, (Calls{"start failed", "start 0", "view 0", "window 0 7"}));
}

TEST_F(DeviceStreamsTest, RecordingNeedsALiveViewAndRecordsTheStreamShown) {
    EXPECT_FALSE(camera_.StartRecord(L"C:\\Record\\a.h265", 1800));
    EXPECT_TRUE(script_.calls.empty()) << "no client without a live view";
    ASSERT_NE(camera_.StartLiveView(7, FALSE), nullptr);
    EXPECT_TRUE(camera_.StartRecord(L"C:\\Record\\门.h265", 1800));
    // Succeeds without a library call: the log below holds only the first path, so the running
    // file is neither closed nor replaced by b.h265.
    EXPECT_TRUE(camera_.StartRecord(L"C:\\Record\\b.h265", 1800)) << "already recording";
    EXPECT_TRUE(camera_.IsRecording());
    EXPECT_EQ(script_.calls, (Calls{"start 0", "view 0", "window 0 7", "record 0 C:\\Record\\门.h265 1800"}));
    EXPECT_EQ(Started(0).params.streamIndex, 4u);
}

TEST_F(DeviceStreamsTest, PathsThatDoNotFitAreRefused) {
    ASSERT_NE(camera_.StartLiveView(7, TRUE), nullptr);
    script_.calls.clear();
    // The limit counts bytes after conversion, not characters. Each 门 takes three bytes in UTF-8,
    // so 3 + 400 x 3 = 1203 is refused although 403 characters look short; 1022 bytes pass and
    // 1023 do not.
    const std::wstring tooLong = L"C:\\" + std::wstring(1020, L'a');  // 1023 bytes
    const std::wstring wide = L"C:\\" + std::wstring(400, L'门');     // 1203 bytes in 403 characters
    const std::wstring fits = L"C:\\" + std::wstring(1019, L'a');     // 1022 bytes
    for (const std::wstring& path : {tooLong, wide}) {
        EXPECT_FALSE(camera_.StartRecord(path.c_str(), 60));
        EXPECT_FALSE(camera_.StartAlarmRecord(path.c_str(), 60));
        EXPECT_FALSE(camera_.Snapshot(path.c_str(), 0));
    }
    EXPECT_FALSE(camera_.StartAlarmRecord(nullptr, 60));
    // All refusals, the null path included, happen before the library is called, so no cut-off
    // path can end up as a file name.
    EXPECT_TRUE(script_.calls.empty());
    EXPECT_TRUE(camera_.StartAlarmRecord(fits.c_str(), 60));
    EXPECT_TRUE(camera_.StartRecord(fits.c_str(), 60));
    EXPECT_EQ(script_.calls.size(), 2u);
}

TEST_F(DeviceStreamsTest, StoppingARecordingKeepsTheClientThatIsShown) {
    ASSERT_NE(camera_.StartLiveView(7, TRUE), nullptr);
    ASSERT_TRUE(camera_.StartRecord(L"C:\\a.h265", 60));
    ForgetStates();
    script_.calls.clear();
    EXPECT_TRUE(camera_.StopRecord());
    EXPECT_FALSE(camera_.IsRecording());
    // Only the recording is stopped. A "stop 0" here would mean that the picture on the screen had
    // been lost with it.
    EXPECT_EQ(script_.calls, (Calls{"stop record 0"}));
    EXPECT_EQ(States(), (std::vector<LPARAM>{kDeviceRecordStopped}));
    EXPECT_TRUE(camera_.IsViewing());
}

TEST_F(DeviceStreamsTest, AFailedStopOfARecordingIsReported) {
    ASSERT_NE(camera_.StartLiveView(7, TRUE), nullptr);
    ASSERT_TRUE(camera_.StartRecord(L"C:\\a.h265", 60));
    ForgetStates();
    script_.stopRecordFails = true;
    // On failure the camera keeps its recording mark and sends no message, so the main window is
    // not told of an end that did not happen.
    EXPECT_FALSE(camera_.StopRecord());
    EXPECT_TRUE(camera_.IsRecording()) << "the library may still be writing";
    EXPECT_TRUE(States().empty());
    EXPECT_FALSE(CTUTKCamera().StopRecord()) << "nothing to stop";
}

TEST_F(DeviceStreamsTest, ARecordingNobodyWatchesTakesItsClientAlongUnlessKept) {
    for (const BOOL keep : {FALSE, TRUE}) {
        CTUTKCamera camera;
        camera.SetID(50);
        camera.SetHost(L"UID-50");
        script_.calls.clear();
        ASSERT_NE(camera.StartLiveView(7, TRUE), nullptr);
        ASSERT_TRUE(camera.StartRecord(L"C:\\a.h265", 60));
        // The log is cleared in each pass but the clients are not, so the index is taken from the
        // count: 0 in the first pass, and 2 in the second, after the first pass's main and sub
        // clients.
        const size_t recorded = script_.clients.size() - 1;
        // Moving the view to the sub stream leaves the main client with the recording as its only
        // use. That makes the stop below decide whether the client lives on.
        ASSERT_NE(camera.StartLiveView(8, FALSE), nullptr);
        EXPECT_FALSE(Started(recorded).stopped) << "the recording goes on when the view moves";
        EXPECT_FALSE(Started(recorded).viewing);
        camera.SetKeepStreamOnStopRecord(keep);
        EXPECT_TRUE(camera.StopRecord());
        // With keep FALSE the client is stopped along with its recording; with TRUE it stays
        // connected though nothing uses it.
        EXPECT_EQ(Started(recorded).stopped, !keep) << keep;
        EXPECT_FALSE(camera.IsRecording());
    }
}

TEST_F(DeviceStreamsTest, StoppingTheLiveViewEndsARecordingOnItsStream) {
    ASSERT_NE(camera_.StartLiveView(7, TRUE), nullptr);
    ASSERT_TRUE(camera_.StartRecord(L"C:\\a.h265", 60));
    ForgetStates();
    EXPECT_TRUE(camera_.StopLiveView());
    EXPECT_TRUE(Started(0).stopped);
    EXPECT_FALSE(camera_.IsRecording());
    EXPECT_FALSE(camera_.HasViewStream());
    // One message only: the recording ended with its client, and no separate kDeviceRecordStopped
    // is sent for it.
    EXPECT_EQ(States(), (std::vector<LPARAM>{kDeviceViewStopped}));
}

TEST_F(DeviceStreamsTest, AFailedStopOfAClientStillFreesTheSlot) {
    ASSERT_NE(camera_.StartLiveView(7, TRUE), nullptr);
    script_.stopFails = true;
    // The library's failure is not passed on. If the slot kept the handle, the camera could not be
    // connected anew on that stream.
    EXPECT_TRUE(camera_.Disconnect(kMainStream));
    EXPECT_FALSE(camera_.HasViewStream());
    EXPECT_EQ(camera_.GetStreamState(kMainStream), kStreamNone);
    // Stream numbers outside the two slots are refused, and asking for their state gives
    // kStreamNone instead of reading beyond the slots.
    EXPECT_FALSE(camera_.Disconnect(2)) << "no such stream";
    EXPECT_FALSE(camera_.Connect(-1));
    EXPECT_EQ(camera_.GetStreamState(2), kStreamNone);
}

TEST_F(DeviceStreamsTest, AlarmRecordingUsesTheMainStreamsClientElseTheSubStreams) {
    EXPECT_FALSE(camera_.StartAlarmRecord(L"C:\\alarm.h265", 30)) << "no client";
    ASSERT_NE(camera_.StartLiveView(7, FALSE), nullptr);
    EXPECT_TRUE(camera_.StartAlarmRecord(L"C:\\alarm.h265", 30));
    EXPECT_EQ(script_.calls.back(), "alarm 0 C:\\alarm.h265 30");
    // Connects the main stream without showing it, as client 1. The next alarm recording moves
    // there although the sub stream, client 0, is the one on the screen.
    ASSERT_TRUE(camera_.Connect(kMainStream));
    EXPECT_TRUE(camera_.StartAlarmRecord(L"C:\\alarm.h265", 30));
    EXPECT_EQ(script_.calls.back(), "alarm 1 C:\\alarm.h265 30");
}

TEST_F(DeviceStreamsTest, ASnapshotTakesTheClientThatDraws) {
    EXPECT_FALSE(camera_.Snapshot(L"C:\\a.jpg", 0));
    ASSERT_NE(camera_.StartLiveView(7, TRUE), nullptr);
    EXPECT_TRUE(camera_.Snapshot(L"C:\\a.jpg", 0));
    EXPECT_EQ(script_.calls.back(), "snapshot 0 C:\\a.jpg");
    // Window 0 ends the drawing but keeps the client connected. Window 9 below is then given to
    // the same client 0, without a new start.
    camera_.SetViewWindow(0);
    EXPECT_FALSE(camera_.IsViewing());
    EXPECT_FALSE(camera_.Snapshot(L"C:\\b.jpg", 0)) << "nothing draws";
    camera_.SetViewWindow(9);
    EXPECT_TRUE(camera_.IsViewing());
    EXPECT_EQ(Started(0).window, 9u);
}

TEST_F(DeviceStreamsTest, SoundAndTalkNeedALiveView) {
    EXPECT_FALSE(camera_.EnableAudio(TRUE));
    EXPECT_FALSE(camera_.EnableTalk(TRUE));
    ASSERT_NE(camera_.StartLiveView(7, TRUE), nullptr);
    script_.audioFails = true;
    // The switch is marked as on only after the library agrees, so a refused start leaves
    // IsAudioOn false and the next try calls again.
    EXPECT_FALSE(camera_.EnableAudio(TRUE));
    EXPECT_FALSE(camera_.IsAudioOn());
    script_.audioFails = false;
    EXPECT_TRUE(camera_.EnableAudio(TRUE));
    EXPECT_TRUE(camera_.IsAudioOn());
    EXPECT_TRUE(camera_.EnableTalk(TRUE));
    EXPECT_TRUE(camera_.IsTalking());
    EXPECT_TRUE(camera_.EnableAudio(FALSE));
    EXPECT_TRUE(camera_.EnableTalk(FALSE));
    EXPECT_FALSE(camera_.IsAudioOn());
    EXPECT_FALSE(camera_.IsTalking());
}

TEST_F(DeviceStreamsTest, ALatencyChangeReachesTheLiveView) {
    camera_.SetPerformance(100);
    ASSERT_NE(camera_.StartLiveView(7, TRUE), nullptr);
    camera_.SetPerformance(100);
    camera_.SetPerformance(-1);
    EXPECT_EQ(Started(0).latency, -1);
    EXPECT_EQ(script_.calls.back(), "latency 0 -1");
    // The four are start, view, window and one latency call. The first 100 went into the start
    // record, the repeated 100 was dropped, and -1 was passed on unchanged.
    EXPECT_EQ(script_.calls.size(), 4u) << "an unchanged value is not sent";
}

TEST_F(DeviceStreamsTest, StreamStatesFollowTheClientStates) {
    ASSERT_NE(camera_.StartLiveView(7, TRUE), nullptr);
    // Codes 2, 3 and 4 all count as lost, while 5 and 6 keep states of their own. 0xFFFF reads as
    // no stream even though the slot holds a client.
    const std::pair<int, StreamState> cases[] = {
        {0, kStreamStreaming}, {1, kStreamConnecting}, {2, kStreamLost},    {3, kStreamLost},
        {4, kStreamLost},      {5, kStreamGaveUp},     {6, kStreamRefused}, {0xFFFF, kStreamNone},
    };
    for (const auto& [clientState, streamState] : cases) {
        script_.clientState = clientState;
        // The script changes the state without any event, so this passes only if the camera asks
        // the library each time and does not keep an earlier answer.
        EXPECT_EQ(camera_.GetStreamState(kMainStream), streamState) << clientState;
    }
    EXPECT_EQ(camera_.GetStreamState(kSubStream), kStreamNone) << "never connected";
}

TEST_F(DeviceStreamsTest, ADeletedDeviceStopsItsClients) {
    auto camera = std::make_unique<CTUTKCamera>();
    camera->SetHost(L"UID");
    ASSERT_NE(camera->StartLiveView(7, TRUE), nullptr);
    // This client is connected but not shown, so the destructor has to go through both slots, not
    // just the one in view. The script keeps the client objects, so `stopped` can be read after
    // the delete.
    ASSERT_TRUE(camera->Connect(kSubStream));
    camera.reset();
    EXPECT_TRUE(Started(0).stopped);
    EXPECT_TRUE(Started(1).stopped);
}

}  // namespace
