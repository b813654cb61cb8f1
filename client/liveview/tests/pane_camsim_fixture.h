// A video pane in a small frame, through the real library, with camsim cameras behind p2pd on
// loopback: the frame routes the library's messages as the main window does (pool events set
// the connection state, stream events the tile's caption), the presenters' observer counts the
// pictures each tile's picture area shows, and cameras reach tiles by an OLE drag with injected
// mouse input.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Pallox.h"
#include "afx_ole.h"
#include "codepage.h"
#include "core/device_events.h"
#include "core/device_kinds.h"
#include "drag_block.h"
#include "global_memory.h"
#include "px_base_testing/temp_tree.h"
#include "suite_common_testing/program_folder.h"
#include "support/child_process.h"
#include "video_pane_manager.h"
#include "video_presenter.h"
#include "wall_fixture.h"
#include "win_display.h"

namespace liveview::test {

inline constexpr int kFirstCameraId = 11;
// Left of the pane, where the device tree would be: drags start there.
inline constexpr int kTreeWidth = 40;

// The main window's share of the library's messages.
class LiveFrame : public CWnd {
public:
    CVideoPane* pane = nullptr;
    const DeviceMap* devices = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        DeviceNotify notify;
        if (devices && DecodeDeviceNotify(message, wParam, lParam, notify)) {
            const auto found = devices->find(notify.deviceId);
            if (found != devices->end()) {
                CIDevice* device = found->second;
                if (wParam == NET_DEVICE_ONLINE)
                    device->SetConnectState(kOnline);
                else if (wParam == NET_DEVICE_CONNECTING)
                    device->SetConnectState(kConnecting);
                else if (pane)
                    pane->UpdateTitle(device);
            }
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class PaneCamsimTest : public ::testing::Test {
protected:
    virtual const char* Backend() const { return "headless"; }
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend(Backend()));
        ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
        px::media::SetPresentObserver([this](HWND window, const px::media::YuvPicture& picture) {
            std::lock_guard lock(shownLock_);
            Shown& shown = shown_[window];
            ++shown.pictures;
            shown.width = picture.width;
            shown.height = picture.height;
        });
    }
    void TearDown() override {
        StopCameras();
        px::media::SetPresentObserver({});
    }

    // The wall, the library, the frame and the cameras gone, as before StartCameras.
    void StopCameras() {
        manager_.reset();
        pane_ = nullptr;
        if (started_) NET_Cleanup();
        started_ = false;
        app_.m_pMainWnd = nullptr;
        SetDeviceMessageWindow(0);
        if (frame_.m_hWnd) frame_.DestroyWindow();
        frame_.pane = nullptr;
        host_.devices.clear();
        cameras_.clear();
        camsim_.reset();
        p2pd_.reset();
        std::lock_guard lock(shownLock_);
        shown_.clear();
    }

    // p2pd, `count` cameras (with camsim's `options`), the library, the frame with its pane
    // (client 640 x 400 right of the tree's place, made by the pane manager), and the cameras online in the
    // host's map.
    void StartCameras(int count, std::vector<std::string> options = {}) {
        p2pd_ = std::make_unique<camsim::testing::ChildProcess>(
            "p2pd", std::vector<std::string>{"--port", "0", "-q"});
        const auto service = p2pd_->ReadLine(10000);
        ASSERT_TRUE(service && service->find(" init ") != std::string::npos);
        const std::string init = service->substr(service->find(" init ") + 6);
        std::vector<std::string> arguments{
            "--p2pd",  init,    "--did", "LIVE-000001-CAM", "--count", std::to_string(count), "--size",
            "320x180", "--fps", "10",    "--audio",         "alaw"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        camsim_ = std::make_unique<camsim::testing::ChildProcess>("camsim", arguments);
        const auto ready = camsim_->ReadLine(120000);
        ASSERT_TRUE(ready && ready->find("ready") != std::string::npos);
        initString_.emplace("PX_P2P_INIT_STRING", init);

        ASSERT_TRUE(frame_.CreateEx(0, nullptr, L"live", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640,
                                    400, 0, 0));
        app_.m_pMainWnd = &frame_;
        SetDeviceMessageWindow(frame_.m_hWnd);
        ASSERT_TRUE(NET_Startup(kDeviceNotifyBase, 0, &OnClientMessage, 0));
        started_ = true;
        NET_SetMessageHwnd(kDeviceNotifyBase, static_cast<uint32_t>(frame_.m_hWnd));

        for (int i = 0; i < count; ++i) {
            auto camera = std::make_unique<CTUTKCamera>();
            camera->SetID(kFirstCameraId + i);
            camera->SetName((L"Cam" + std::to_wstring(i + 1)).c_str());
            char did[32];
            std::snprintf(did, sizeof did, "LIVE-%06d-CAM", i + 1);
            camera->SetHost(px::FromUtf8(did).c_str());
            camera->SetUser(L"admin");
            camera->SetPassword(L"admin");
            camera->SetConnectState(kConnecting);
            ASSERT_TRUE(NET_TUTKAddDeviceConnect(camera->GetID(), did, "admin", "admin"));
            host_.devices[camera->GetID()] = camera.get();
            cameras_.push_back(std::move(camera));
        }
        frame_.devices = &host_.devices;
        ASSERT_TRUE(RunUntil([&] {
            for (const auto& camera : cameras_)
                if (camera->GetConnectState() != kOnline) return false;
            return true;
        })) << "the cameras did not come online";

        manager_ = std::make_unique<CVideoPaneManager>(host_);
        const CVideoPaneManager::MonitorRecord monitor{};
        ASSERT_TRUE(manager_->SetMonitors(1, &monitor, &frame_));
        pane_ = manager_->Pane(0);
        frame_.pane = pane_;
        pane_->MoveWindow(kTreeWidth, 0, 640, 400);
        pane_->ShowWindow(SW_SHOW);
        RunUntil([] { return false; }, 50);
    }

    // Handles the thread's messages until `done`, at most `limitMs` (the cameras are other
    // processes: their pictures come when they come).
    bool RunUntil(const std::function<bool()>& done, DWORD limitMs = 60000) {
        frame_.SetTimer(1, 20, nullptr);  // wakes the loop to look again
        const DWORD deadline = ::GetTickCount() + limitMs;
        MSG msg;
        while (!done() && ::GetTickCount() < deadline && ::GetMessage(&msg, 0, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        frame_.KillTimer(1);
        return done();
    }

    // Drags the camera onto the tile at a display position as an operator does: a press on the
    // frame, the drag loop over injected moves, the release over the tile.
    DROPEFFECT DragCameraTo(int cameraIndex, int position) {
        return DragBlockTo(EncodeDragBlock(cameras_[cameraIndex]->GetID()), position);
    }
    template <class Block>
    DROPEFFECT DragBlockTo(const Block& block, int position) {
        CVideoPlayer& tile = pane_->Tile(pane_->Wall().TileAt(position));
        CRect target;
        tile.GetWindowRect(&target);
        frame_.ScreenToClient(&target);
        const CPoint centre = target.CenterPoint();
        // Each drag starts elsewhere: two presses on one spot would make a double click.
        const int start = 2 + 10 * (drags_++ % 30);
        px::win::InjectMouse(frame_.m_hWnd, 2, start, WM_LBUTTONDOWN);
        px::win::InjectMouse(frame_.m_hWnd, 12, start + 5, WM_MOUSEMOVE);
        px::win::InjectMouse(frame_.m_hWnd, centre.x, centre.y, WM_MOUSEMOVE);
        px::win::InjectMouse(frame_.m_hWnd, centre.x + 1, centre.y, WM_MOUSEMOVE);
        px::win::InjectMouse(frame_.m_hWnd, centre.x + 1, centre.y, WM_LBUTTONUP);
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, block.size());
        std::memcpy(::GlobalLock(memory), block.data(), block.size());
        ::GlobalUnlock(memory);
        auto* source = new COleDataSource;
        source->CacheGlobalData(CF_TEXT, memory);
        const DROPEFFECT effect = source->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
        source->InternalRelease();
        return effect;
    }

    struct Shown {
        int pictures = 0;
        int width = 0;
        int height = 0;
    };
    Shown ShownIn(int position) {
        std::lock_guard lock(shownLock_);
        return shown_[pane_->Tile(pane_->Wall().TileAt(position)).Picture().m_hWnd];
    }
    bool PicturesArrive(int position, int more = 3) {
        const int before = ShownIn(position).pictures;
        return RunUntil([&] { return ShownIn(position).pictures >= before + more; });
    }

    client::test::ProgramFolder folder_;
    px::test::ScopedEnv audio_{"PX_AUDIO", "null"};
    std::optional<px::test::ScopedEnv> initString_;
    std::unique_ptr<camsim::testing::ChildProcess> p2pd_, camsim_;
    CWinApp app_;
    LiveFrame frame_;
    bool started_ = false;
    FakeHost host_;
    std::vector<std::unique_ptr<CTUTKCamera>> cameras_;
    std::unique_ptr<CVideoPaneManager> manager_;
    CVideoPane* pane_ = nullptr;
    int drags_ = 0;
    std::mutex shownLock_;
    std::map<HWND, Shown> shown_;
};

}  // namespace liveview::test
