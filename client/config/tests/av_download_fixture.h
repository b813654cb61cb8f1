// What the download dialog's tests share: the library's download service as a script, and the
// dialog opened modeless on a camera whose commands a FakeCamera answers.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "av_download_dlg.h"
#include "ostrel_resource.h"
#include "remote_config_fixture.h"
#include "winclock.h"

namespace config_test {

// Each Start takes the next transfer; each Wait the next step of the transfer under way (blocking
// until the test adds one). A remote name in `refused` gets no handle.
class FakeDownload {
public:
    struct Step {
        bool ended = false;
        int percent = 0;
    };
    FakeDownload() : saved_(CAVDownloadDlg::service) {
        CAVDownloadDlg::service = {[this](const char* uid, const char* user, const char* password,
                                          const char* remote, const char* local) -> NET_TRANSFER {
                                       std::lock_guard lock(mutex_);
                                       starts_.push_back(std::string(uid) + "|" + user + "|" + password +
                                                         "|" + remote + "|" + local);
                                       changed_.notify_all();
                                       if (refused_.count(remote)) return nullptr;
                                       return reinterpret_cast<NET_TRANSFER>(starts_.size());
                                   },
                                   [this](NET_TRANSFER, int, int* percent) {
                                       std::unique_lock lock(mutex_);
                                       ++waiting_;
                                       changed_.notify_all();
                                       changed_.wait(lock, [&] { return !steps_.empty(); });
                                       --waiting_;
                                       const Step step = steps_.front();
                                       steps_.erase(steps_.begin());
                                       *percent = step.percent;
                                       return step.ended;
                                   },
                                   [this](NET_TRANSFER) {
                                       std::lock_guard lock(mutex_);
                                       ++stops_;
                                       return true;
                                   }};
    }
    ~FakeDownload() { CAVDownloadDlg::service = saved_; }

    void Refuse(const std::string& remote) {
        std::lock_guard lock(mutex_);
        refused_.insert(remote);
    }
    void Add(std::vector<Step> steps) {
        std::lock_guard lock(mutex_);
        steps_.insert(steps_.end(), steps.begin(), steps.end());
        changed_.notify_all();
    }
    // Blocks until the worker waits for a step the test has not added yet.
    void AwaitWorkerWaiting() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ > 0 && steps_.empty(); });
    }
    std::vector<std::string> Starts() {
        std::lock_guard lock(mutex_);
        return starts_;
    }
    int Stops() {
        std::lock_guard lock(mutex_);
        return stops_;
    }

private:
    SdDownloadService saved_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Step> steps_;
    std::vector<std::string> starts_;
    std::set<std::string> refused_;
    int stops_ = 0;
    int waiting_ = 0;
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
        fake_.Release();
        dlg_.Close();
    }

    void Open(CIDevice* device = nullptr) {
        dlg_.Open(std::make_unique<CAVDownloadDlg>(device ? device : &camera_));
        dlg_->ShowWindow(SW_SHOW);
        Settle();
    }
    void Settle() {
        dlg_->WaitForQueries();
        dlg_.Pump();
    }
    // Search with `names` as the camera's file list.
    void SearchFiles(const std::vector<std::string>& names) {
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
