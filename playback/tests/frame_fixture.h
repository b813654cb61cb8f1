// The playback frame for one fixed camera over the playback fixture, with the device library
// started: what the end-to-end tests of the view and the time line share. The frame's play
// requests are recorded (second and file name) before the view acts on them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Pallox.h"
#include "codepage.h"
#include "library_events.h"
#include "playback_fixture.h"
#include "playback_frame.h"

namespace playback::test {

class PlaybackFrameTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        ASSERT_EQ(NET_Startup(0, 0, OnLibraryMessage, 0), 1);
        day_ = folder_.Tree().Root() / "recordings" / "Record" / "Manual" / "2024-03-01";
        camera_.id = 1;
        camera_.name = L"Door";
        camera_.host = L"CAMS-000001-SIMUL";
        camera_.user = L"admin";
    }
    void TearDown() override {
        RunClock();
        if (frame_ && ::IsWindow(window_)) frame_->DestroyWindow();
        Pump();
        NET_Cleanup();
        PlaybackTest::TearDown();
    }
    static std::wstring Name(const char* time) {
        return L"Door(CAMS-000001-SIMUL)_2024_03_01_" + px::FromUtf8(time) + L".h265";
    }
    void OpenFrame() {
        frame_ = new CPlaybackFrame;  // deletes itself with its window
        ASSERT_TRUE(frame_->Open(camera_, L"D:\\Captures"));
        window_ = frame_->m_hWnd;
        frame_->ShowWindow(SW_SHOW);
        frame_->onRequestPlay = [this](int, int playSecond, int, const std::wstring& path) {
            requests_.push_back({playSecond, path.substr(path.rfind(L'\\') + 1)});
        };
        Pump();
    }
    // Runs the frame's messages until the search's result has come (the worker posts it).
    void WaitForSearch() {
        while (frame_->View().IsSearching()) {
            MSG msg;
            ASSERT_GT(GetMessage(&msg, 0, 0, 0), 0);
            DispatchMessage(&msg);
        }
        Pump();
    }
    struct Request {
        int second;
        std::wstring file;
        bool operator==(const Request&) const = default;
    };

    std::filesystem::path day_;
    DeviceInfo camera_;
    CPlaybackFrame* frame_ = nullptr;
    HWND window_ = 0;
    std::vector<Request> requests_;
};

}  // namespace playback::test
