// The device events' effects on a map of fake cameras whose streams the test sets, with the
// windows' calls recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/device_event_effects.h"
#include "core/device_kinds.h"

namespace {

// A camera whose stream use the test decides, without the library.
class FakeCamera : public CTUTKCamera {
public:
    explicit FakeCamera(int id) { SetID(id); }
    BOOL HasViewStream() const override { return viewStream >= 0; }
    // Gives 1 even when nothing is viewed, so the index alone proves nothing and HasViewStream has
    // to be asked as well.
    int GetViewStreamIndex() const override { return viewStream >= 0 ? viewStream : 1; }
    BOOL IsRecording() const override { return recordStream >= 0; }
    int GetRecordStreamIndex() const override { return recordStream; }
    void SetKeepStreamOnStopRecord(BOOL keep) override { keepStream = keep; }

    // For both indexes -1 means no such stream, and 0 or 1 is the stream in use.
    int viewStream = -1;
    int recordStream = -1;
    BOOL keepStream = FALSE;
};

// Logs every call as one line of text with the device id, so a test can compare calls, arguments
// and order in a single step.
class RecordingWindows : public IDeviceEventWindows {
public:
    void ShowDeviceState(CIDevice* device, int image) override {
        calls.push_back("image " + std::to_string(device->GetID()) + " " + std::to_string(image));
    }
    void StopLiveView(CIDevice* device) override { calls.push_back("stop view " + Id(device)); }
    void StopRecording(CIDevice* device) override {
        calls.push_back("stop record " + Id(device));
        auto* camera = static_cast<FakeCamera*>(device);
        // Noted at the moment of the stop, because the flag is back to FALSE once the event has
        // been handled.
        keptStream.push_back(camera->keepStream);
        // Plays the effect of a real stop: IsRecording turns false, which a second event for a
        // full file depends on.
        camera->recordStream = -1;
    }
    void StartRecording(CIDevice* device) override { calls.push_back("start record " + Id(device)); }
    void UpdateTileTitle(CIDevice* device) override { calls.push_back("title " + Id(device)); }
    void QueueAlarmEvent(int alarmType, int value, CIDevice* device) override {
        calls.push_back("alarm " + Id(device) + " " + std::to_string(alarmType) + " " +
                        std::to_string(value));
    }

    static std::string Id(CIDevice* device) { return std::to_string(device->GetID()); }
    std::vector<std::string> calls;
    std::vector<bool> keptStream;
};

constexpr WPARAM Event(int kind, int code) {
    // Both halves are widened before the shift, so a kind of 0xFFFF does not overflow an int.
    return static_cast<WPARAM>(kind) << 16 | static_cast<WPARAM>(code);
}

class DeviceEventTest : public ::testing::Test {
protected:
    FakeCamera& Add(int id) {
        // The cameras are held by pointer, so references returned earlier and the addresses in
        // devices_ stay valid when this vector grows.
        cameras_.push_back(std::make_unique<FakeCamera>(id));
        devices_[id] = cameras_.back().get();
        return *cameras_.back();
    }
    // Builds the message number the way a device's notification has it, the base plus the device
    // id, and passes on whether Handle took it.
    BOOL Post(int id, WPARAM wParam, LPARAM stream = 0) {
        return effects_.Handle(kDeviceNotifyBase + static_cast<UINT>(id), wParam, stream);
    }

    std::vector<std::unique_ptr<FakeCamera>> cameras_;
    DeviceMap devices_;
    RecordingWindows windows_;
    // Declared after the map and the windows it works on, as members are built in this order.
    // Cameras added later are found too, since it looks at the map itself and not at a copy.
    DeviceEventEffects effects_{devices_, windows_};
};

TEST_F(DeviceEventTest, PoolCodesSetTheStateOnceEach) {
    // One camera goes through all the cases, so each row starts from the state the row before
    // left. A repeated code leaves the windows alone, and online after a failed login shows its
    // image again.
    FakeCamera& camera = Add(10);
    const struct {
        int code;
        ConnectState state;
        std::vector<std::string> calls;
    } cases[] = {
        {kPoolConnecting, kConnecting, {"image 10 8"}},   {kPoolConnecting, kConnecting, {}},
        {kPoolOnline, kOnline, {"image 10 7"}},           {kPoolOnline, kOnline, {}},
        {kPoolLoginFailed, kLoginFailed, {"image 10 9"}}, {kPoolLoginFailed, kLoginFailed, {}},
        {kPoolOnline, kOnline, {"image 10 7"}},
    };
    for (const auto& c : cases) {
        windows_.calls.clear();
        EXPECT_TRUE(Post(10, Event(kEventClientState, c.code)));
        EXPECT_EQ(camera.GetConnectState(), c.state) << c.code;
        EXPECT_EQ(windows_.calls, c.calls) << c.code;
    }
}

TEST_F(DeviceEventTest, GivenUpClientStopsOnlyWhatUsesItsStream) {
    // An event stops the view or the recording only when its stream is the one in use; with the
    // view on 1 and the recording on 0, an event for 0 stops just the recording. The title follows
    // last in any case, except for streams other than 0 and 1, which cause no call at all.
    const struct {
        const char* name;
        int viewStream, recordStream, eventStream;
        std::vector<std::string> calls;
    } cases[] = {
        {"viewed stream", 1, -1, 1, {"stop view 10", "title 10"}},
        {"other stream than the view", 0, -1, 1, {"title 10"}},
        {"recorded stream", -1, 0, 0, {"stop record 10", "title 10"}},
        {"viewed and recorded", 0, 0, 0, {"stop view 10", "stop record 10", "title 10"}},
        {"view on one, recording on the other", 1, 0, 0, {"stop record 10", "title 10"}},
        {"neither", -1, -1, 0, {"title 10"}},
        {"stream that does not exist", 0, 0, 2, {}},
        {"negative stream", 0, 0, -1, {}},
    };
    for (const auto& c : cases) {
        // The map goes first because it points at the cameras destroyed next. A fresh camera per
        // case keeps an earlier stop from showing in a later one.
        devices_.clear();
        cameras_.clear();
        windows_.calls.clear();
        FakeCamera& camera = Add(10);
        camera.viewStream = c.viewStream;
        camera.recordStream = c.recordStream;
        EXPECT_TRUE(Post(10, Event(kEventClientState, kClientGaveUp), c.eventStream)) << c.name;
        EXPECT_EQ(windows_.calls, c.calls) << c.name;
    }
}

// Every other state of a client refreshes the caption of the tile showing the device: its
// marker says whether the session that just came up is relayed.
TEST_F(DeviceEventTest, ClientStatesRefreshTheTilesCaption) {
    FakeCamera& camera = Add(10);
    camera.viewStream = 0;
    // The title is refreshed for either stream, even the one not viewed, as code 3 on stream 1
    // shows. Stream 2 and the codes 7 and 0xFFFF have no effect.
    const struct {
        int code;
        LPARAM stream;
        std::vector<std::string> calls;
    } cases[] = {
        {0, 0, {"title 10"}}, {1, 0, {"title 10"}}, {3, 1, {"title 10"}}, {4, 0, {"title 10"}},
        {6, 0, {"title 10"}}, {0, 2, {}},           {7, 0, {}},           {0xFFFF, 0, {}},
    };
    for (const auto& c : cases) {
        windows_.calls.clear();
        EXPECT_TRUE(Post(10, Event(kEventClientState, c.code), c.stream)) << c.code;
        EXPECT_EQ(windows_.calls, c.calls) << c.code << " stream " << c.stream;
    }
}

TEST_F(DeviceEventTest, FullRecordFileRestartsOnlyARunningRecording) {
    FakeCamera& camera = Add(20);
    camera.viewStream = 0;
    camera.recordStream = 0;
    Post(20, Event(kEventRecord, kRecordFileFull), 0);
    // The stop must come before the start, as the next file is opened by a new recording.
    EXPECT_EQ(windows_.calls, (std::vector<std::string>{"stop record 20", "start record 20"}));
    EXPECT_EQ(windows_.keptStream, std::vector<bool>{true}) << "the stream stays connected across the stop";
    // The flag holds for this one stop only; left set, it would keep the stream connected when the
    // operator stops later.
    EXPECT_FALSE(camera.keepStream);

    // The operator stopped meanwhile (the stop cleared the flag): nothing starts again.
    windows_.calls.clear();
    // RecordingWindows set the record stream to -1 during the first event, so this one finds no
    // recording.
    Post(20, Event(kEventRecord, kRecordFileFull), 0);
    EXPECT_TRUE(windows_.calls.empty());

    // A file of the stream that does not record.
    camera.recordStream = 1;
    // The recording is now on stream 1 while the event speaks of stream 0, so the running file is
    // left alone.
    Post(20, Event(kEventRecord, kRecordFileFull), 0);
    EXPECT_TRUE(windows_.calls.empty());
}

TEST_F(DeviceEventTest, AlarmsQueueOnlyForDevicesWithARule) {
    FakeCamera& withRule = Add(30);
    withRule.SetAlarmLinkage(kAlarmTypeMotion, 5);
    Add(40);
    Post(30, Event(kEventMotion, 1), 77);
    Post(30, Event(kEventAlarmInput, 1), 3);  // no rule for alarm input
    Post(40, Event(kEventMotion, 1), 77);
    // Only the first of the three events gets through: 0 is the motion alarm type and 77 the value
    // sent with the message. A rule for motion does not cover the alarm input of the same device.
    EXPECT_EQ(windows_.calls, std::vector<std::string>{"alarm 30 0 77"});
}

TEST_F(DeviceEventTest, UnknownDevicesKindsAndCodesAreIgnored) {
    FakeCamera& camera = Add(10);
    camera.viewStream = camera.recordStream = 0;
    // Messages in the device range count as handled even when the device, kind or code is unknown.
    // The bare base, which would be id 0, and numbers outside the range give FALSE, leaving them
    // to other handlers.
    const struct {
        UINT message;
        WPARAM wParam;
        BOOL handled;
    } cases[] = {
        {kDeviceNotifyBase + 11, Event(kEventClientState, kPoolOnline), TRUE},  // no such device
        {kDeviceNotifyBase + 10, Event(3, kPoolOnline), TRUE},
        {kDeviceNotifyBase + 10, Event(7, 0), TRUE},
        {kDeviceNotifyBase + 10, Event(kEventClientState, 0x0D), TRUE},
        {kDeviceNotifyBase + 10, Event(kEventRecord, 1), TRUE},
        {kDeviceNotifyBase + 10, Event(0xFFFF, 0xFFFF), TRUE},
        {kDeviceNotifyBase, Event(kEventClientState, kPoolOnline), FALSE},
        {0x466, Event(kEventClientState, kPoolOnline), FALSE},
        {kFirstRegisteredMessage, Event(kEventClientState, kPoolOnline), FALSE},
    };
    for (const auto& c : cases) EXPECT_EQ(effects_.Handle(c.message, c.wParam, 0), c.handled) << c.message;
    EXPECT_TRUE(windows_.calls.empty());
    // Proves that the online code sent for device 11, and under kind 3 for device 10, did not
    // reach this camera's state.
    EXPECT_EQ(camera.GetConnectState(), kConnectNotReported);
}

TEST_F(DeviceEventTest, PoolEventsOfManyCamerasAreAbsorbed) {
    constexpr int kCameras = 2000;
    // The ids run from 10 to 20000, so the highest message is the base plus 20000 and must still
    // count as a device message.
    for (int i = 1; i <= kCameras; ++i) Add(i * 10);
    // Ten minutes of pool events every 10 s: every camera online, once shown.
    for (int round = 0; round < 60; ++round)
        for (int i = 1; i <= kCameras; ++i) Post(i * 10, Event(kEventClientState, kPoolOnline));
    // 60 rounds of 2000 cameras are 120000 events, yet only the first for each camera changes its
    // state and draws an image.
    EXPECT_EQ(windows_.calls.size(), static_cast<size_t>(kCameras));
}

}  // namespace
