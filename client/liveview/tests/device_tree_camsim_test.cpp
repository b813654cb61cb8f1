// The device tree in the test frame against cameras of camsim behind p2pd on loopback, through
// the real library, registry and store: stored cameras load with their captions and come online
// (tree images), a live view marks its camera as playing until it stops, a rename shows at once,
// and a camera that goes away falls back to connecting.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "Pallox.h"
#include "afx_sync.h"
#include "core/app_message.h"
#include "core/device_events.h"
#include "core/device_kinds.h"
#include "core/device_registry.h"
#include "core/sqlite_helper.h"
#include "ostrel_liveview_testing/live_view_test_frame.h"
#include "px_base_testing/temp_tree.h"
#include "px_mfc_testing/framework_test.h"
#include "suite_common_testing/program_folder.h"
#include "support/simulated_cameras.h"
#include "tree_images.h"

namespace {

using liveview::testing::CLiveViewTestFrame;

// Stored cameras: two that camsim serves and one it does not.
struct StoredCamera {
    int id;
    const wchar_t* name;
    const wchar_t* uid;
};
constexpr StoredCamera kCameras[] = {
    {10, L"Lobby", L"LVTR-000001-CAMS"},
    {20, L"大门", L"LVTR-000002-CAMS"},
    {30, L"Dark", L"LVTR-000009-CAMS"},
};

class MessageTexts : public AppMessageSink {
public:
    void ShowMessage(LPCWSTR, LPCWSTR) override {}
};

class DeviceTreeCamsimTest : public px::mfc::test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
        cameras_.emplace(std::vector<std::string>{"--did", "LVTR-000001-CAMS", "--count", "2", "--size",
                                                  "160x96", "--fps", "5", "--audio", "none"});
        ASSERT_TRUE(cameras_->Started());

        SetAppMessageSink(&messages_);
        ASSERT_TRUE(CSQLiteHelper::Database().Open(CSQLiteHelper::DefaultPath()) &&
                    CSQLiteHelper::InitTables());
        for (const StoredCamera& stored : kCameras) {
            CTUTKCamera camera;
            camera.SetID(stored.id);
            camera.SetName(stored.name);
            camera.SetHost(stored.uid);
            camera.SetUser(L"admin");
            camera.SetPassword(L"admin");
            ASSERT_TRUE(CSQLiteHelper::AddDevice(camera));
        }
        session_.LogIn(L"admin", L"admin", kSuperAdministrator);
        registry_ = std::make_unique<CDeviceRegistry>(lock_, session_);

        // As the main window starts: its window for the library and the devices, the stored
        // devices loaded and registered, then the tree filled.
        frame_ = std::make_unique<CLiveViewTestFrame>(registry_->GetDeviceMap());
        ASSERT_TRUE(frame_->Create(CRect(0, 0, 800, 500), true));
        registry_->SetWindows(frame_.get());
        ASSERT_TRUE(NET_Startup(kDeviceNotifyBase, 0, &OnClientMessage, 0));
        started_ = true;
        SetDeviceMessageWindow(frame_->m_hWnd);
        NET_SetMessageHwnd(kDeviceNotifyBase, static_cast<uint32_t>(frame_->m_hWnd));
        ASSERT_TRUE(registry_->LoadDevices());
        frame_->LoadDevices();
    }
    void TearDown() override {
        if (started_) NET_Cleanup();
        if (frame_ && frame_->m_hWnd) frame_->DestroyWindow();
        registry_.reset();
        frame_.reset();
        SetDeviceMessageWindow(0);
        CSQLiteHelper::Database().Close();
        SetAppMessageSink(nullptr);
        cameras_.reset();
        FrameworkTest::TearDown();
    }

    CIDevice* Camera(int id) { return registry_->FindDevice(id); }
    int Image(int id) {
        int image = -1, selected = -1;
        frame_->Tree().GetItemImage(frame_->Tree().FindDeviceItem(Camera(id)), image, selected);
        return image;
    }
    // Handles the thread's messages until `done` holds, at most `seconds` (the pool reports
    // every ten seconds).
    bool RunUntil(const std::function<bool()>& done, int seconds = 60) {
        frame_->SetTimer(1, 100, nullptr);  // wakes the loop to look at the clock
        const DWORD deadline = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
        MSG msg;
        while (!done() && ::GetTickCount() < deadline && ::GetMessage(&msg, 0, 0, 0) > 0)
            ::DispatchMessage(&msg);
        frame_->KillTimer(1);
        return done();
    }

    client::test::ProgramFolder folder_;
    px::test::ScopedEnv audio_{"PX_AUDIO", "null"};
    std::optional<camsim::testing::SimulatedCameras> cameras_;
    CWinApp app_{L"tree"};
    MessageTexts messages_;
    CCriticalSection lock_;
    UserSession session_;
    std::unique_ptr<CDeviceRegistry> registry_;
    std::unique_ptr<CLiveViewTestFrame> frame_;
    bool started_ = false;
};

TEST_F(DeviceTreeCamsimTest, StoredCamerasComeOnlinePlayAreRenamedAndFallBackWhenTheyGo) {
    std::vector<std::wstring> captions;
    const HTREEITEM root = frame_->Tree().GetRootItem();
    for (HTREEITEM child = frame_->Tree().GetChildItem(root); child;
         child = frame_->Tree().GetNextSiblingItem(child))
        captions.emplace_back(frame_->Tree().GetItemText(child).GetString());
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"Lobby", L"大门", L"Dark"}));

    ASSERT_TRUE(RunUntil([&] {
        return Image(10) == liveview::kItemImageOnline && Image(20) == liveview::kItemImageOnline &&
               Image(30) == liveview::kItemImageConnecting;
    })) << Image(10)
        << " " << Image(20) << " " << Image(30);
    EXPECT_EQ(Camera(10)->GetConnectState(), kOnline);
    EXPECT_EQ(Camera(30)->GetConnectState(), kConnecting);

    // A live view into the pane's window: playing while it runs, online again once it stops.
    CIDevice* lobby = Camera(10);
    ASSERT_NE(lobby->StartLiveView(frame_->Pane().Window().m_hWnd, TRUE), nullptr);
    Pump();
    EXPECT_EQ(Image(10), liveview::kItemImagePlaying);
    lobby->StopLiveView();
    Pump();
    EXPECT_EQ(Image(10), liveview::kItemImageOnline);

    // A rename through the registry shows in the tree at once.
    CIDevice* gate = Camera(20);
    gate->changeBits = 0;
    gate->SetName(L"东门");
    ASSERT_TRUE(registry_->ModifyDevice(gate));
    EXPECT_EQ(frame_->Tree().GetItemText(frame_->Tree().FindDeviceItem(gate)), CString(L"东门"));
    EXPECT_EQ(Image(20), liveview::kItemImageOnline);

    // The cameras go: the pool reconnects, and the tree shows them connecting.
    cameras_->StopCameras();
    ASSERT_TRUE(RunUntil([&] {
        return Image(10) == liveview::kItemImageConnecting && Image(20) == liveview::kItemImageConnecting;
    })) << Image(10)
        << " " << Image(20);
    EXPECT_EQ(Camera(20)->GetConnectState(), kConnecting);
}

}  // namespace
