// What the remote configuration tests share: a camera answering through the injected sender
// with canned replies (and stalls the test releases), and the dialog opened modeless on it.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "config_exchange.h"
#include "core/device_kinds.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_ui_testing/message_boxes.h"
#include "remote_config_dlg.h"
#include "scripted_transfer.h"
#include "suite_common_testing/program_folder.h"
#include "upload_firmware_dlg.h"
#include "win_display.h"

namespace config_test {

// The camera's side of the exchange, called on the dialog's worker. The worker of a closed dialog
// may still be inside a call when the test ends: the calls share the camera's state, which lives
// until the last of them has returned.
class FakeCamera {
public:
    // The reply to command `cmd`; {"result":0} unless set. A reply of `kNoAnswer` fails the call.
    void Reply(int cmd, std::string reply) {
        std::lock_guard lock(state_->mutex);
        state_->replies[cmd] = std::move(reply);
    }
    // Command `cmd` waits until Release.
    void Stall(int cmd) {
        std::lock_guard lock(state_->mutex);
        state_->stalled.insert(cmd);
    }
    void Release() {
        std::lock_guard lock(state_->mutex);
        state_->stalled.clear();
        state_->changed.notify_all();
    }
    // The requests received, in order; cleared by the call.
    std::vector<std::string> TakeRequests() {
        std::lock_guard lock(state_->mutex);
        return std::exchange(state_->requests, {});
    }
    std::vector<int> DeviceIds() {
        std::lock_guard lock(state_->mutex);
        return state_->deviceIds;
    }
    size_t RequestCount() {
        std::lock_guard lock(state_->mutex);
        return state_->requests.size();
    }
    ConfigSender Sender() {
        return [state = state_](int deviceId, const char* request, char* reply, int replySize) {
            std::unique_lock lock(state->mutex);
            state->requests.emplace_back(request);
            state->deviceIds.push_back(deviceId);
            const int cmd = CommandOf(request);
            state->changed.wait(lock, [&] { return !state->stalled.count(cmd); });
            const auto found = state->replies.find(cmd);
            const std::string answer = found == state->replies.end() ? R"({"result":0})" : found->second;
            if (answer == kNoAnswer || static_cast<int>(answer.size()) > replySize) return false;
            std::memcpy(reply, answer.data(), answer.size());
            return true;
        };
    }

    static constexpr const char* kNoAnswer = "<no answer>";

private:
    static int CommandOf(const std::string& request) {
        const size_t at = request.find("\"cmd\":");
        return at == std::string::npos ? -1 : std::atoi(request.c_str() + at + 6);
    }

    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::map<int, std::string> replies;
        std::set<int> stalled;
        std::vector<std::string> requests;
        std::vector<int> deviceIds;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A click on row `row` of list `id` of `page` (NM_CLICK with the row; -1 the empty area).
inline void ClickListRow(CWnd& page, int id, int row) {
    const HWND list = ::GetDlgItem(page.m_hWnd, id);
    RECT rect{};
    if (row >= 0) {
        rect.left = LVIR_LABEL;
        ::SendMessage(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
    } else {
        ::GetClientRect(list, &rect);
        rect.top = rect.bottom - 4;
    }
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    ::SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessage(list, WM_LBUTTONUP, 0, at);
}

class RemoteConfigTest : public ::testing::Test {
protected:
    static constexpr int kCameraId = 40;

    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        // The tab window acts on clicks only in a program with a main window.
        ASSERT_TRUE(main_.CreateEx(0, nullptr, L"main", WS_POPUP, 0, 0, 10, 10, 0, 0));
        app_.m_pMainWnd = &main_;
        camera_.SetID(kCameraId);
        camera_.SetHost(L"PXAB-000040-CDEF");
        camera_.SetUser(L"admin");
        camera_.SetPassword(L"");
    }
    void TearDown() override {
        fake_.Release();
        dlg_.Close();
        app_.m_pMainWnd = nullptr;
        main_.DestroyWindow();
    }

    // Opens the dialog on `device` (the camera by default) and lets its first read end.
    void Open(CIDevice* device = nullptr) {
        dlg_.Open(std::make_unique<CRemoteConfigDlg>(device ? device : &camera_));
        dlg_->ShowWindow(SW_SHOW);  // as DoModal shows it
        Settle();
    }
    // Runs the worker and the dialog's loop until no command is left.
    void Settle() {
        for (;;) {
            dlg_->WaitForCommands();
            const size_t before = fake_.RequestCount();
            dlg_.Pump();
            dlg_->WaitForCommands();
            if (fake_.RequestCount() == before) break;
        }
        dlg_.Pump();
    }
    // A click on tab `index` of the tab window, and what follows (unless a command is left
    // waiting for the camera).
    void ClickTab(int index, bool settle = true) {
        const CGuiTabWnd::CGuiTab* tab = dlg_->m_tabs.GetTab(index);
        ASSERT_NE(tab, nullptr);
        const LPARAM at = MAKELPARAM(tab->rect.CenterPoint().x, tab->rect.CenterPoint().y);
        ::SendMessage(dlg_->m_tabs.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessage(dlg_->m_tabs.m_hWnd, WM_LBUTTONUP, 0, at);
        if (settle)
            Settle();
        else
            dlg_.Pump();
    }
    // Opens the dialog and shows tab `index` with `reply` to the page's read (command `cmd`).
    void ShowPage(int index, int cmd, const std::string& reply) {
        fake_.Reply(cmd, reply);
        if (!dlg_.IsOpen()) Open();
        ClickTab(index);
        fake_.TakeRequests();
    }
    // The host's controls and a page's, as a user reaches them.
    px::ui_testing::DialogActions& Host() { return dlg_.Actions(); }
    px::ui_testing::DialogActions Page(CWnd& page) { return px::ui_testing::DialogActions(page.m_hWnd); }
    // OK, and what follows; the requests it sent.
    std::vector<std::string> PressOk() {
        Host().Click(IDOK);
        Settle();
        return fake_.TakeRequests();
    }
    void ClickListRow(CWnd& page, int id, int row) {
        config_test::ClickListRow(page, id, row);
        Settle();
    }

    client::test::ProgramFolder folder_;
    CWinApp app_;
    CWnd main_;
    FakeCamera fake_;
    ScopedConfigSender sender_{fake_.Sender()};
    CTUTKCamera camera_;
    px::mfc::test::ModelessDialog<CRemoteConfigDlg> dlg_;
};

}  // namespace config_test

namespace config_test {

// The library's upload service as a script; Start refuses while `refusals` lasts.
class FakeUpload : public ScriptedTransfer {
public:
    FakeUpload() : saved_(CUploadFrmwareDlg::service) {
        CUploadFrmwareDlg::service = {
            [this](const char* uid, const char* user, const char* password, const char* path) {
                return Start(std::string(uid) + "|" + user + "|" + password + "|" + path, [&] {
                    if (refusals_ == 0) return false;
                    --refusals_;
                    return true;
                });
            },
            [this](NET_TRANSFER, int, int* percent) { return Wait(percent); },
            [this](NET_TRANSFER) { return Stop(); }};
    }
    ~FakeUpload() { CUploadFrmwareDlg::service = saved_; }

    void Refuse(int times) {
        const auto lock = Lock();
        refusals_ = times;
    }

private:
    FirmwareUploadService saved_;
    int refusals_ = 0;
};

}  // namespace config_test
