// The live-view test frame against camsim behind p2pd on loopback, through the real library: one
// camera takes only relayed sessions (camsim --relay-only), the other direct ones. Opened from
// the tree into tiles of the frame's wall, both show live pictures, and each caption tells how
// its stream comes: "R" through the relay, "P" straight from the camera.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "Pallox.h"
#include "codepage.h"
#include "core/device_events.h"
#include "core/device_kinds.h"
#include "ostrel_liveview_testing/live_view_test_frame.h"
#include "px_base_testing/temp_tree.h"
#include "px_mfc_testing/framework_test.h"
#include "suite_common_testing/program_folder.h"
#include "support/simulated_cameras.h"
#include "tree_images.h"
#include "video_pane.h"
#include "video_presenter.h"

namespace {

using liveview::testing::CLiveViewTestFrame;

// Brings up two simulated cameras, the frame and the client library in that order. A failed ASSERT
// in SetUp skips the test body but not TearDown, which is why TearDown checks what was really
// started.
class LiveViewFrameCamsimTest : public px::mfc::test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
        // Counts presented pictures per window. The lock is shared with PicturesIn, so the count
        // stays correct if pictures are presented on another thread.
        px::media::SetPresentObserver([this](HWND window, const px::media::YuvPicture&) {
            std::lock_guard lock(picturesLock_);
            ++pictures_[window];
        });
        // Both cameras get the same small, silent stream, so they differ just in id and in how
        // they may be reached.
        const std::vector<std::string> media{"--size", "320x180", "--fps", "10", "--audio", "none"};
        std::vector<std::string> relayed{"--did", "LVRL-000001-CAMS", "--relay-only"},
            direct{"--did", "LVRL-000002-CAMS"};
        relayed.insert(relayed.end(), media.begin(), media.end());
        direct.insert(direct.end(), media.begin(), media.end());
        cameras_.emplace(relayed);
        ASSERT_TRUE(cameras_->Started());
        ASSERT_TRUE(cameras_->AddCamsim(direct));

        for (int i = 0; i < 2; ++i) {
            CTUTKCamera& camera = devices_[i];
            // Gives ids 10 and 20 and names Cam1 and Cam2, which the expected captions repeat. The
            // host must equal the --did value of the matching simulated camera.
            camera.SetID((i + 1) * 10);
            camera.SetName((L"Cam" + std::to_wstring(i + 1)).c_str());
            camera.SetHost(i == 0 ? L"LVRL-000001-CAMS" : L"LVRL-000002-CAMS");
            camera.SetUser(L"admin");
            camera.SetPassword(L"admin");
            // Starting as connecting means that the online image the test waits for has to come
            // from a later change of state.
            camera.SetConnectState(kConnecting);
            // The map holds plain pointers into devices_, so that array has to outlive both the
            // map and the frame.
            map_[camera.GetID()] = &camera;
        }
        frame_.emplace(map_);
        ASSERT_TRUE(frame_->Create(CRect(0, 0, 900, 500), true, liveview::testing::VideoWallPane()));
        frame_->LoadDevices();
        ASSERT_TRUE(NET_Startup(kDeviceNotifyBase, 0, &OnClientMessage, 0));
        // Set after a successful start, so that TearDown pairs NET_Cleanup with a client that is
        // running.
        started_ = true;
        // The frame is named as receiver before the connections are added, so that early notices
        // already have a window to go to.
        SetDeviceMessageWindow(frame_->m_hWnd);
        NET_SetMessageHwnd(kDeviceNotifyBase, static_cast<uint32_t>(frame_->m_hWnd));
        for (CTUTKCamera& camera : devices_)
            ASSERT_TRUE(NET_TUTKAddDeviceConnect(camera.GetID(), px::ToUtf8(camera.GetHost()).c_str(),
                                                 "admin", "admin"));
    }
    // Undoes SetUp from the client inwards: the library stops before the window that receives its
    // notices is destroyed, and the cameras end after that. The observer captures this fixture, so
    // it is removed before the lock and the counts are gone.
    void TearDown() override {
        if (started_) NET_Cleanup();
        if (frame_ && frame_->m_hWnd) frame_->DestroyWindow();
        frame_.reset();
        SetDeviceMessageWindow(0);
        cameras_.reset();
        px::media::SetPresentObserver({});
        FrameworkTest::TearDown();
    }

    // Handles the thread's messages until `done`, at most a minute (the cameras are other
    // processes: their pictures come when they come).
    bool RunUntil(const std::function<bool()>& done) {
        frame_->SetTimer(1, 20, nullptr);  // wakes the loop to look again
        const DWORD deadline = ::GetTickCount() + 60000;
        MSG msg;
        // GetMessage blocks, and the deadline is looked at between messages, so without the 20 ms
        // timer a quiet queue could hold the loop past its minute. A quit message or an error ends
        // it too.
        while (!done() && ::GetTickCount() < deadline && ::GetMessage(&msg, 0, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        frame_->KillTimer(1);
        // Asked once more, so the result reflects the state at the end and not the reason the loop
        // stopped.
        return done();
    }

    // Returns the tree image that stands for the device's state; the selected image is fetched
    // because the call needs a place for it.
    int Image(const CIDevice& device) {
        int image = -1, selected = -1;
        frame_->Tree().GetItemImage(frame_->Tree().FindDeviceItem(&device), image, selected);
        return image;
    }
    // A double click on the camera's tree item, as an operator opens it.
    void DoubleClick(const CIDevice& device) {
        CRect label;
        ASSERT_TRUE(frame_->Tree().GetItemRect(frame_->Tree().FindDeviceItem(&device), &label, TRUE));
        const CPoint at = label.CenterPoint();
        // Two press and release pairs at one point make the double click; Pump then lets the tree
        // and frame act on them.
        for (int i = 0; i < 2; ++i) {
            px::win::InjectMouse(frame_->Tree().m_hWnd, at.x, at.y, WM_LBUTTONDOWN);
            px::win::InjectMouse(frame_->Tree().m_hWnd, at.x, at.y, WM_LBUTTONUP);
        }
        Pump();
    }
    int PicturesIn(CVideoPlayer& tile) {
        std::lock_guard lock(picturesLock_);
        // A window not yet seen gets a new entry of zero, so asking before the first picture is
        // fine.
        return pictures_[tile.Picture().m_hWnd];
    }

    client::test::ProgramFolder folder_;
    // Declared ahead of the cameras and the frame, so the variable is set before they start and is
    // restored after they are gone.
    px::test::ScopedEnv audio_{"PX_AUDIO", "null"};
    std::optional<camsim::testing::SimulatedCameras> cameras_;
    CWinApp app_{L"frame"};
    CTUTKCamera devices_[2];
    DeviceMap map_;
    std::optional<CLiveViewTestFrame> frame_;
    bool started_ = false;
    std::mutex picturesLock_;
    std::map<HWND, int> pictures_;
};

TEST_F(LiveViewFrameCamsimTest, RelayedAndDirectCamerasShowLiveWithTheirMarkers) {
    // Both cameras must be online before the clicks, so that opening them doesn't race with
    // connecting.
    ASSERT_TRUE(RunUntil([&] {
        return Image(devices_[0]) == liveview::kItemImageOnline &&
               Image(devices_[1]) == liveview::kItemImageOnline;
    })) << Image(devices_[0])
        << " " << Image(devices_[1]);

    DoubleClick(devices_[0]);
    DoubleClick(devices_[1]);
    // The cast gives null if the frame was built with another kind of pane, and the ASSERT stops
    // the test before it is used.
    auto* pane = dynamic_cast<CVideoPane*>(&frame_->Pane().Window());
    ASSERT_NE(pane, nullptr);
    const struct {
        int position;
        const CTUTKCamera& camera;
        const wchar_t* caption;
    } tiles[] = {{0, devices_[0], L" Cam1   R"}, {1, devices_[1], L" Cam2   P"}};
    for (const auto& t : tiles) {
        // The wall position is first turned into a tile index, which both the wall and the pane
        // use. Comparing addresses then proves that this very camera was opened there.
        const int tile = pane->Wall().TileAt(t.position);
        ASSERT_EQ(pane->Wall().Current(tile), &t.camera) << t.position;
        CVideoPlayer& player = pane->Tile(tile);
        // Three pictures show a running stream rather than a single frame. The caption is waited
        // for as well, since its marker may appear later than the pictures.
        EXPECT_TRUE(RunUntil([&] { return PicturesIn(player) >= 3; })) << t.position;
        EXPECT_TRUE(RunUntil([&] { return player.Bar().Caption() == CString(t.caption); }))
            << px::ToUtf8(player.Bar().Caption().GetString());
    }
}

}  // namespace
