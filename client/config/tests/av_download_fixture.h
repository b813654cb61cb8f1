// What the download dialog's tests share: the library's download service as a script, and the
// dialog opened modeless on a camera whose commands a FakeCamera answers.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "av_download_dlg.h"
#include "ostrel_resource.h"
#include "remote_config_fixture.h"
#include "scripted_transfer.h"
#include "winclock.h"

namespace config_test {

// The library's download service as a script; a remote name in `refused` gets no handle.
class FakeDownload : public ScriptedTransfer {
public:
    // The service is static and shared by all dialogs, so the real one is kept here and put back
    // by the destructor. The lambdas hold this object's address: it must outlive any worker that
    // may still call them.
    FakeDownload() : saved_(CAVDownloadDlg::service) {
        CAVDownloadDlg::service = {
            [this](const char* uid, const char* user, const char* password, const char* remote,
                   const char* local) {
                return Start(std::string(uid) + "|" + user + "|" + password + "|" + remote + "|" + local,
                             [&] { return refused_.count(remote) > 0; });
            },
            [this](NET_TRANSFER, int, int* percent) { return Wait(percent); },
            [this](NET_TRANSFER) { return Stop(); }};
    }
    ~FakeDownload() { CAVDownloadDlg::service = saved_; }

    // Locked because the start callback reads the set on behalf of the worker. Call it before the
    // batch reaches the name.
    void Refuse(const std::string& remote) {
        const auto lock = Lock();
        refused_.insert(remote);
    }

private:
    SdDownloadService saved_;
    std::set<std::string> refused_;
};

class AvDownloadTest : public ::testing::Test {
protected:
    static constexpr int kCameraId = 40;

    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        camera_.SetID(kCameraId);
        camera_.SetName(L"Camera1");
        camera_.SetHost(L"PXAB-000040-CDEF");
        camera_.SetUser(L"admin");
        camera_.SetPassword(L"secret");
    }
    void TearDown() override {
        // Release comes before Close, so that a camera a test left stalled is let go before the
        // dialog is.
        fake_.Release();
        dlg_.Close();
    }

    // Without a device the fixture's camera is used. Returns only once the day query has finished,
    // so replies must be scripted beforehand.
    void Open(CIDevice* device = nullptr) {
        dlg_.Open(std::make_unique<CAVDownloadDlg>(device ? device : &camera_));
        dlg_->ShowWindow(SW_SHOW);
        Settle();
    }
    // The queries finish first and the pump then delivers what they posted; the other way round,
    // results could remain in the queue.
    void Settle() {
        dlg_->WaitForQueries();
        dlg_.Pump();
    }
    // Search with `names` as the camera's file list.
    void SearchFiles(const std::vector<std::string>& names) {
        // Names go into the JSON unescaped, so callers double their backslashes. {"a.avi"} gives
        // {"result":0,"count":1,"name[0]":"a.avi"}.
        std::string reply = R"({"result":0,"count":)" + std::to_string(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            reply += ",\"name[" + std::to_string(i) + "]\":\"" + names[i] + "\"";
        fake_.Reply(116, reply + "}");
        dlg_.Click(IDC_DOWNLOAD_SEARCH);
        Settle();
    }
    void Tick(std::initializer_list<int> rows) {
        for (const int row : rows) dlg_.Actions().CheckListItem(IDC_DOWNLOAD_FILES, row, true);
        dlg_.Pump();
    }
    // Runs the dialog's messages until the batch is over (the worker's last post wakes it).
    void AwaitIdle() {
        // There is no time limit: GetMessage blocks until something arrives, so a test must script
        // enough steps for the batch to end.
        MSG msg;
        while (dlg_->State() != CAVDownloadDlg::BatchState::kIdle && ::GetMessage(&msg, 0, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        dlg_.Pump();
    }
    std::wstring Cell(int row, int column) const {
        return std::wstring(dlg_->m_files.GetItemText(row, column).GetString());
    }
    std::vector<std::wstring> States() const {
        std::vector<std::wstring> states;
        for (int row = 0; row < dlg_->m_files.GetItemCount(); ++row) states.push_back(Cell(row, 2));
        return states;
    }

    // Members are destroyed in reverse order, so the dialog goes first, while the camera, the
    // download script, the sender and the clock it may use still exist.
    client::test::ProgramFolder folder_;
    px::VirtualClock clock_;
    px::ScopedClock scopedClock_{clock_};
    FakeCamera fake_;
    ScopedConfigSender sender_{fake_.Sender()};
    FakeDownload download_;
    CTUTKCamera camera_;
    px::mfc::test::ModelessDialog<CAVDownloadDlg> dlg_;
};

}  // namespace config_test
