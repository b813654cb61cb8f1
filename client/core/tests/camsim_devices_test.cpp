// The registry and the device objects on the real library, against camsim behind p2pd on
// loopback: the pool's messages for loaded, added, modified and deleted devices, and a live view
// recorded and stopped, with the events of each client arriving under its device and stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/device_event_effects.h"
#include "core/device_events.h"
#include "core/device_kinds.h"
#include "message_window.h"
#include "px_base_testing/temp_tree.h"
#include "registry_fixture.h"
#include "support/child_process.h"

namespace {

using camsim::testing::ChildProcess;
using client::test::Camera;
using client::test::RecordingWindow;
using client::test::RegistryTest;

// Whether the device sent this state to the main window since the last wait.
bool Sent(LPARAM state) {
    for (LPARAM sent : RecordingWindow::LParams(WM_DEVICE_STATE))
        if (sent == state) return true;
    return false;
}

// Packs an event as the library's messages carry it, the kind in the high word and the value in
// the low one: Event(6, 4) is 0x60004.
constexpr WPARAM Event(int kind, int value) { return static_cast<WPARAM>(kind << 16 | value); }
constexpr UINT Notify(int deviceId) { return kDeviceNotifyBase + static_cast<UINT>(deviceId); }

// Each test gets its own p2pd and camsim. They are started in that order because camsim needs the
// init string that p2pd prints, and the library is started only once the cameras are ready.
class CamsimDevicesTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
        // Port 0 lets the system pick a free port, so runs side by side do not collide; what
        // clients need to connect is read from the line p2pd prints.
        p2pd_ = std::make_unique<ChildProcess>("p2pd", std::vector<std::string>{"--port", "0", "-q"});
        const auto service = p2pd_->ReadLine(10000);
        ASSERT_TRUE(service && service->find(" init ") != std::string::npos);
        // Skips the 6 characters of " init " and keeps the rest of the line.
        const std::string init = service->substr(service->find(" init ") + 6);
        // Two cameras are simulated, which the tests address as CORE-000001-CAM and
        // CORE-000002-CAM; both take the password "admin".
        camsim_ = std::make_unique<ChildProcess>(
            "camsim", std::vector<std::string>{"--p2pd", init, "--did", "CORE-000001-CAM", "--count", "2",
                                               "--size", "320x180", "--fps", "10", "--audio", "alaw"});
        // camsim gets twelve times the wait of p2pd before the setup gives up.
        const auto ready = camsim_->ReadLine(120000);
        ASSERT_TRUE(ready && ready->find("ready") != std::string::npos);
        // Set before NET_Startup, so the library finds the local service in its environment from
        // the start.
        initString_.emplace("PX_P2P_INIT_STRING", init);
        ASSERT_TRUE(NET_Startup(kDeviceNotifyBase, 0, &OnClientMessage, 0));
        NET_SetMessageHwnd(kDeviceNotifyBase, window_.hwnd);
        SetDeviceMessageWindow(window_.hwnd);
    }
    // The registry fixture is taken down while the library still runs; NET_Cleanup follows, and
    // the message window is withdrawn last.
    void TearDown() override {
        RegistryTest::TearDown();
        NET_Cleanup();
        SetDeviceMessageWindow(0);
    }

    px::test::ScopedEnv audio_{"PX_AUDIO", "null"};
    // Optional because the value is known only after p2pd has printed it. Members are destroyed in
    // reverse order, so camsim ends before p2pd, and both end before the variables are restored.
    std::optional<px::test::ScopedEnv> initString_;
    std::unique_ptr<ChildProcess> p2pd_;
    std::unique_ptr<ChildProcess> camsim_;
    RecordingWindow window_;
};

TEST_F(CamsimDevicesTest, LoadedCamerasConnectAndAStreamIsShownRecordedAndStopped) {
    ASSERT_TRUE(CSQLiteHelper::AddDevice(*Camera(10, L"gate", L"admin", L"admin", L"CORE-000001-CAM", 554)));
    // The wrong password is deliberate: this device must report a refused login while the other
    // one comes online.
    ASSERT_TRUE(CSQLiteHelper::AddDevice(*Camera(20, L"yard", L"admin", L"wrong", L"CORE-000002-CAM", 554)));
    ASSERT_TRUE(registry_->LoadDevices());
    EXPECT_TRUE(window_.WaitFor(Notify(10), NET_DEVICE_ONLINE, 0));
    EXPECT_TRUE(window_.WaitFor(Notify(20), NET_DEVICE_LOGIN_REFUSED, 0));

    CIDevice* gate = registry_->FindDevice(10);
    // Selects the stream for the view below as well: StartLiveView with TRUE runs on the sub
    // stream here, whereas the same call on a camera without this setting runs on the main stream
    // in the last test.
    gate->SetRecordStreamMode(kSubStream);
    ASSERT_NE(gate->StartLiveView(0, TRUE), nullptr);
    // Looked up without waiting, since the state is sent during the StartLiveView call itself. It
    // has to come before the next WaitFor, because Sent only covers messages since the last wait.
    EXPECT_TRUE(Sent(kDeviceViewStarted));
    EXPECT_TRUE(window_.WaitFor(Notify(10), Event(1, 0), kSubStream)) << "streaming, on the sub stream";
    EXPECT_EQ(gate->GetStreamState(kSubStream), kStreamStreaming);

    const std::filesystem::path folder = program_ / "Record";
    std::filesystem::create_directories(folder);
    // The C:\Record path ends up in the Record directory of the program folder, which is why that
    // directory is created first and the file size is read from there.
    ASSERT_TRUE(gate->StartRecord(L"C:\\Record\\gate.h265", 1));
    EXPECT_TRUE(window_.WaitFor(Notify(10), Event(6, 0), kSubStream)) << "recording started";
    EXPECT_TRUE(window_.WaitFor(Notify(10), Event(6, 4), kSubStream)) << "the file reached its length";
    // A file that reached its length does not end the recording by itself; StopRecord still finds
    // one to stop and reports it.
    EXPECT_TRUE(gate->StopRecord());
    EXPECT_TRUE(Sent(kDeviceRecordStopped));
    EXPECT_GT(std::filesystem::file_size(folder / "gate.h265"), 0u);

    // An alarm recording has its own event values, 2 for the start and 5 for the end, against 0
    // and 4 for an ordinary one, and it ends without a stop call.
    ASSERT_TRUE(gate->StartAlarmRecord(L"C:\\Record\\alarm.h265", 1));
    EXPECT_TRUE(window_.WaitFor(Notify(10), Event(6, 2), kSubStream)) << "alarm recording started";
    EXPECT_TRUE(window_.WaitFor(Notify(10), Event(6, 5), kSubStream)) << "alarm recording ended";
    // A path of more than 1100 characters is refused by the call itself, so no event is awaited.
    EXPECT_FALSE(gate->StartAlarmRecord((L"C:\\Record\\" + std::wstring(1100, L'a')).c_str(), 1));

    EXPECT_TRUE(gate->StopLiveView());
    EXPECT_TRUE(Sent(kDeviceViewStopped));
    EXPECT_EQ(gate->GetStreamState(kSubStream), kStreamNone);
    EXPECT_FALSE(gate->HasViewStream());
}

// The main window's part of a full record file, with its panes standing for the device's own
// recording calls: the next file follows on the same client, and not after the operator stopped.
class RecordingPanes : public IDeviceEventWindows {
public:
    void ShowDeviceState(CIDevice*, int) override {}
    void StopLiveView(CIDevice*) override {}
    void StopRecording(CIDevice* device) override { device->StopRecord(); }
    void StartRecording(CIDevice* device) override {
        // Counted before the name is built, so the first following file is next1.h265.
        ++files;
        device->StartRecord((L"C:\\Record\\next" + std::to_wstring(files) + L".h265").c_str(), 1);
    }
    void UpdateTileTitle(CIDevice*) override {}
    void QueueAlarmEvent(int, int, CIDevice*) override {}
    int files = 0;
};

TEST_F(CamsimDevicesTest, AFullRecordFileIsFollowedByTheNextWithoutReconnecting) {
    ASSERT_TRUE(CSQLiteHelper::AddDevice(*Camera(10, L"gate", L"admin", L"admin", L"CORE-000001-CAM", 554)));
    ASSERT_TRUE(registry_->LoadDevices());
    CIDevice* gate = registry_->FindDevice(10);
    ASSERT_NE(gate->StartLiveView(0, FALSE), nullptr);
    ASSERT_TRUE(window_.WaitFor(Notify(10), Event(1, 0), kSubStream));
    // Kept to compare after the file change: the same handle means that stopping and starting the
    // recording did not open a new client.
    const NET_CLIENT client = gate->GetViewClient();
    std::filesystem::create_directories(program_ / "Record");
    RecordingPanes panes;
    DeviceEventEffects effects(registry_->GetDeviceMap(), panes);

    ASSERT_TRUE(gate->StartRecord(L"C:\\Record\\first.h265", 1));
    ASSERT_TRUE(window_.WaitFor(Notify(10), Event(6, 4), kSubStream));
    // The test hands the event on itself, as the main window would. Stop and start both happen
    // inside Handle, so the count and the recording state can be checked right after it.
    EXPECT_TRUE(effects.Handle(Notify(10), Event(6, 4), kSubStream));
    EXPECT_EQ(panes.files, 1);
    EXPECT_TRUE(gate->IsRecording());
    EXPECT_EQ(gate->GetViewClient(), client) << "the stream stayed connected";
    // This second event is only awaited, not handed to Handle, so the recording still counts as
    // running and the number of files stays at 1 for the steps below.
    ASSERT_TRUE(window_.WaitFor(Notify(10), Event(6, 4), kSubStream)) << "the next file reached its length";
    EXPECT_GT(std::filesystem::file_size(program_ / "Record" / "next1.h265"), 0u);

    // The operator stops before the event of the running file is handled: nothing starts again.
    ASSERT_TRUE(gate->StopRecord());
    // Replays the event after the stop. IsRecording is already false by then, so Handle still
    // takes the message but must not call StartRecording.
    EXPECT_TRUE(effects.Handle(Notify(10), Event(6, 4), kSubStream));
    EXPECT_EQ(panes.files, 1);
    EXPECT_FALSE(gate->IsRecording());
}

TEST_F(CamsimDevicesTest, AddedModifiedAndDeletedCamerasFollowInThePool) {
    // The database is empty, and the first new id is expected to be 10, the number used in the
    // notifications and calls below.
    auto camera = Camera(registry_->NewDeviceId(), L"gate", L"admin", L"wrong", L"CORE-000002-CAM", 554);
    CIDevice* gate = camera.get();
    // The registry takes over the object with release(); the plain pointer gate stays usable until
    // DeleteDevice.
    ASSERT_TRUE(registry_->AddDevice(camera.release()));
    EXPECT_TRUE(window_.WaitFor(Notify(10), NET_DEVICE_LOGIN_REFUSED, 0));

    // Cleared so that the password is the only change pending when ModifyDevice runs.
    gate->changeBits = 0;
    gate->SetPassword(L"admin");
    EXPECT_TRUE(registry_->ModifyDevice(gate));
    EXPECT_TRUE(window_.WaitFor(Notify(10), NET_DEVICE_ONLINE, 0)) << "registered again with the new login";
    // The complete list is compared, so an extra window call fails the test as much as a missing
    // one. The restart names both view and record.
    EXPECT_EQ(windows_.calls, (std::vector<std::string>{"added 10", "restart 10 viewrecord"}));

    ASSERT_NE(gate->StartLiveView(0, TRUE), nullptr);
    EXPECT_TRUE(window_.WaitFor(Notify(10), Event(1, 0), kMainStream));
    EXPECT_TRUE(registry_->DeleteDevice(gate));
    // Asks by id rather than through gate, which must not be used after DeleteDevice. A second
    // removal returns FALSE because the connection is no longer there.
    EXPECT_FALSE(NET_TUTKRemoveDeviceConnect(10)) << "the pool let go of it already";
    EXPECT_EQ(Rows("select count(*) as r from tbDevice"), (std::vector<std::string>{"0"}));
}

}  // namespace
