// The dialog's command worker on its own thread: commands run in order with their results kept
// by request number, and a worker whose dialog has gone drops what it still had without waiting
// for a silent camera.
#include "config_worker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "afxwin.h"
#include "win_display.h"

namespace {

constexpr UINT kDone = WM_APP + 7;

class ConfigWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        ASSERT_TRUE(window_.CreateEx(0, nullptr, L"dialog", WS_POPUP, 0, 0, 10, 10, 0, 0));
    }
    void TearDown() override { window_.DestroyWindow(); }

    // The request numbers posted so far.
    std::vector<int> Posted() {
        std::vector<int> numbers;
        MSG msg;
        while (::PeekMessage(&msg, window_.m_hWnd, kDone, kDone, PM_REMOVE))
            numbers.push_back(static_cast<int>(msg.wParam));
        return numbers;
    }
    static ConfigJob Job(const char* request) { return {ConfigTarget{7, "", "", ""}, request, 16}; }

    CWnd window_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::vector<std::string> seen_;
};

TEST_F(ConfigWorkerTest, CommandsRunInOrderAndEachResultIsTakenOnceByItsNumber) {
    ScopedConfigSender sender([&](int deviceId, const char* request, char* reply, int replySize) {
        std::lock_guard lock(mutex_);
        seen_.push_back(request);
        EXPECT_EQ(deviceId, 7);
        const std::string answer = std::string(request) == "long" ? std::string(16, 'x') : "ok";
        std::memcpy(reply, answer.data(), std::min<size_t>(answer.size(), replySize));
        return std::string(request) != "fail";
    });
    ConfigWorker worker(window_.m_hWnd, kDone);
    const int first = worker.Queue(Job("a"));
    const int second = worker.Queue(Job("fail"));
    const int third = worker.Queue(Job("long"));
    worker.WaitIdle();
    EXPECT_EQ(Posted(), (std::vector<int>{first, second, third}));
    EXPECT_EQ(seen_, (std::vector<std::string>{"a", "fail", "long"}));
    const std::optional<ConfigResult> a = worker.Take(first);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->sent);
    EXPECT_EQ(a->reply, "ok");
    EXPECT_FALSE(worker.Take(first)) << "taken once";
    EXPECT_FALSE(worker.Take(second)->sent);
    EXPECT_EQ(worker.Take(third)->reply, std::string(16, 'x')) << "a full buffer, no terminator";
}

TEST_F(ConfigWorkerTest, AWorkerWhoseDialogWentDropsItsQueueAndPostsNothing) {
    ScopedConfigSender sender([&](int, const char* request, char*, int) {
        std::unique_lock lock(mutex_);
        seen_.push_back(request);
        released_.notify_all();
        released_.wait(lock, [&] { return release_; });
        return true;
    });
    {
        ConfigWorker worker(window_.m_hWnd, kDone);
        worker.Queue(Job("stalled"));
        worker.Queue(Job("queued"));
        std::unique_lock lock(mutex_);
        released_.wait(lock, [&] { return !seen_.empty(); });
    }  // gone while the camera is silent: nothing waits for it
    {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }
    // A second worker runs on its own while the first one's thread ends.
    ConfigWorker next(window_.m_hWnd, kDone);
    next.Queue(Job("next"));
    next.WaitIdle();
    std::lock_guard lock(mutex_);
    EXPECT_EQ(seen_, (std::vector<std::string>{"stalled", "next"}));
    EXPECT_EQ(Posted().size(), 1u) << "only the second worker's result";
}

}  // namespace
