// Fakes of the PTZ tests: a camera whose view is streaming, a host that records what the panel
// asks of it, and a command recorder that the panel's sender reports to.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/device.h"
#include "ptz_bar.h"
#include "ptz_host.h"
#include "ptz_sender.h"
#include "px_mfc_testing/modeless_dialog.h"

namespace liveview::test {

// The skin the build draws (the PTZ buttons' pictures), copied into a test's program folder.
inline void InstallSkin(const std::filesystem::path& programFolder) {
    const char* program = std::getenv("PX_PROGRAM_DIR");
    ASSERT_NE(program, nullptr);
    std::filesystem::copy(
        std::filesystem::path(program) / "skin", programFolder / "skin",
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

class StreamingCamera : public CIDevice {
public:
    StreamingCamera(int id, const wchar_t* user = L"admin", const wchar_t* password = L"admin") {
        info_.id = id;
        info_.type = kDeviceIpCamera;
        info_.name = L"camera";
        info_.user = user;
        info_.password = password;
    }
    BOOL HasViewStream() const override { return streaming; }
    int GetViewStreamIndex() const override { return kMainStream; }
    StreamState GetStreamState(int) const override { return streaming ? kStreamStreaming : kStreamNone; }

    bool streaming = true;
};

class PtzHost : public IPtzHost {
public:
    CIDevice* SelectedDevice() override { return selected; }
    void ModifyDevice(CIDevice* device) override { modified.push_back(device); }
    void ShowErrorBox(LPCWSTR text) override { errors.emplace_back(text); }

    CIDevice* selected = nullptr;
    std::vector<CIDevice*> modified;
    std::vector<std::wstring> errors;
};

// What became of each command the panel sent: "device code outcome". The reports outlive the
// object, as a worker left waiting for a camera may report after the test is done with it.
class SentCommands {
public:
    PtzSender::Report Report() {
        return [state = state_](int device, int code, PtzReply outcome, int) {
            std::lock_guard lock(state->mutex);
            state->reports.push_back(std::to_string(device) + " " + std::to_string(code) + " " +
                                     std::to_string(static_cast<int>(outcome)));
            state->changed.notify_all();
        };
    }
    // The reports so far once there are `count` of them (a bound of 60 s, never reached when
    // all is well).
    std::vector<std::string> WaitFor(size_t count) {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return state_->reports.size() >= count; });
        return state_->reports;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> reports;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A left-button press (WM_LBUTTONDOWN) or release on the panel's button as the mouse gives it,
// and what follows; a press and a release for a click.
inline void MouseOnButton(px::mfc::test::ModelessDialog<CPTZBar>& panel, int id, UINT message) {
    CWnd* button = panel->GetDlgItem(id);
    ASSERT_NE(button, nullptr) << id;
    button->SendMessage(message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(5, 5));
    panel.Pump();
}
inline void ClickButton(px::mfc::test::ModelessDialog<CPTZBar>& panel, int id) {
    MouseOnButton(panel, id, WM_LBUTTONDOWN);
    MouseOnButton(panel, id, WM_LBUTTONUP);
}

}  // namespace liveview::test
