// The PTZ sender's workers: each device's commands in order, a camera that never answers holds
// up neither the others nor the sender's end, and every outcome reported (and logged).
#include "ptz_sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "log.h"
#include "suite_common_testing/program_folder.h"

namespace {

using liveview::PtzReply;
using liveview::PtzSender;

constexpr auto kBound = std::chrono::seconds(30);  // never reached when all is well

// A camera line the test controls: exchanges are recorded, the ones for `blockedDevice` wait
// until the test opens the gate, and each answers with `reply`.
class FakeCameras {
public:
    // The returned function keeps a pointer to this object, so the object must outlive the
    // exchanges. The command is recorded before the wait, which lets a test see that a blocked
    // exchange has begun. Waiting releases the mutex, so the other devices' exchanges and the
    // reports go on meanwhile.
    PtzSender::Exchange Exchange() {
        return [this](int device, const char* command, char* reply, int size) {
            std::unique_lock lock(mutex_);
            sent_.push_back(std::to_string(device) + " " + command);
            changed_.notify_all();
            changed_.wait(lock, [&] { return device != blockedDevice || gateOpen_; });
            const std::string answer = replies_.contains(command) ? replies_[command] : R"({"result":0})";
            // Both a scripted "fail" and an answer larger than the sender's buffer count as a
            // failed exchange, with nothing copied.
            if (answer == "fail" || static_cast<int>(answer.size()) > size) return false;
            std::copy(answer.begin(), answer.end(), reply);
            return true;
        };
    }
    PtzSender::Report Report() {
        return [this](int device, int code, PtzReply outcome, int result) {
            std::lock_guard lock(mutex_);
            reports_.push_back(std::to_string(device) + " " + std::to_string(code) + " " +
                               std::to_string(static_cast<int>(outcome)) + " " + std::to_string(result));
            changed_.notify_all();
        };
    }
    // Answers are found by the command text alone, whatever the device; a command without one gets
    // result 0.
    void Answer(const std::string& command, const std::string& reply) {
        std::lock_guard lock(mutex_);
        replies_[command] = reply;
    }
    void OpenGate() {
        std::lock_guard lock(mutex_);
        gateOpen_ = true;
        changed_.notify_all();
    }
    // Returns false when the time runs out. The count is a lower bound, so more reports may
    // already be there.
    bool WaitForReports(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kBound, [&] { return reports_.size() >= count; });
    }
    bool WaitForSent(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kBound, [&] { return sent_.size() >= count; });
    }
    std::vector<std::string> Sent() {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    std::vector<std::string> Reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }

    // Set this before the sender gets its first command: tests write it without the mutex, while
    // the workers read it.
    int blockedDevice = -1;

private:
    std::mutex mutex_;
    // Shared by those waiting for the gate, for sent commands and for reports, hence notify_all:
    // waking a single waiter could pick one whose condition has not changed.
    std::condition_variable changed_;
    bool gateOpen_ = false;
    std::map<std::string, std::string> replies_;
    std::vector<std::string> sent_;
    std::vector<std::string> reports_;
};

TEST(PtzSender, EachDeviceInOrderAndAStalledOneHoldsUpNoOther) {
    FakeCameras cameras;
    cameras.blockedDevice = 10;
    {
        PtzSender sender(cameras.Exchange(), cameras.Report());
        sender.Send(10, 160, "move");
        sender.Send(10, 175, "stop");
        sender.Send(20, 161, "down");
        sender.Send(20, 175, "stop");
        // Device 10 is stuck in its first exchange, so these two reports can only come from device
        // 20.
        ASSERT_TRUE(cameras.WaitForReports(2));
        EXPECT_EQ(cameras.Reports(), (std::vector<std::string>{"20 161 0 0", "20 175 0 0"}));
        // The gate opens while the sender still lives, and the test waits for all four reports,
        // because ending the sender would drop the stop that still waits behind the move.
        cameras.OpenGate();
        ASSERT_TRUE(cameras.WaitForReports(4));
    }
    std::vector<std::string> tenth;
    // Only the order within one device is fixed; how the two devices interleave is not, so device
    // 10's commands are picked out.
    for (const std::string& sent : cameras.Sent())
        if (sent.starts_with("10 ")) tenth.push_back(sent);
    EXPECT_EQ(tenth, (std::vector<std::string>{"10 move", "10 stop"}));
}

// Letting a device go - the sender's end, or Forget - drops its waiting commands and returns
// while the camera still holds the exchange under way.
TEST(PtzSender, LettingGoDropsWhatWaitsWithoutWaitingForTheCamera) {
    for (const bool forget : {false, true}) {
        SCOPED_TRACE(forget ? "Forget" : "the sender's end");
        FakeCameras cameras;
        cameras.blockedDevice = 10;
        auto sender = std::make_unique<PtzSender>(cameras.Exchange(), cameras.Report());
        sender->Send(10, 160, "move");
        sender->Send(10, 175, "stop");
        // The move must be under way before the device is let go. Otherwise it could still be
        // waiting and would be dropped along with the stop.
        ASSERT_TRUE(cameras.WaitForSent(1));
        if (forget) {
            sender->Forget(10);
            // Forgetting one device must leave the sender usable for another.
            sender->Send(20, 175, "other");
        } else {
            sender.reset();
        }
        // The gate opens only after the letting go has returned. Had that waited for the camera,
        // the test would never get here.
        cameras.OpenGate();
        // The move held by the camera is still reported, even after the sender is gone. With
        // Forget there is device 20's command as well, hence 2.
        ASSERT_TRUE(cameras.WaitForReports(forget ? 2 : 1));
        std::vector<std::string> sent = cameras.Sent();
        // The two devices have separate workers, so their commands may be recorded in either
        // order.
        std::sort(sent.begin(), sent.end());
        const std::vector<std::string> expected =
            forget ? std::vector<std::string>{"10 move", "20 other"} : std::vector<std::string>{"10 move"};
        EXPECT_EQ(sent, expected) << "the waiting stop was dropped";
    }
}

TEST(PtzSender, FailuresRefusalsAndGarbageAreReportedAndLogged) {
    client::test::ProgramFolder folder;
    ASSERT_TRUE(StartUpLog("C:\\Log"));
    FakeCameras cameras;
    cameras.Answer("failing", "fail");
    cameras.Answer("refused", R"({"result":1})");
    cameras.Answer("garbage", "\x80\x81\x82");
    {
        // No report function is passed here, so the outcomes are checked through the log alone.
        PtzSender sender(cameras.Exchange());
        // All four go to one device and so run in order. When "fine" is sent, the three before it
        // are over, which is why waiting for four sent commands is enough.
        for (const char* command : {"failing", "refused", "garbage", "fine"}) sender.Send(30, 160, command);
        ASSERT_TRUE(cameras.WaitForSent(4));
    }
    CleanUpLog();
    std::string log;
    for (const auto& file : std::filesystem::directory_iterator(folder.Path() / "Log")) {
        std::ifstream in(file.path());
        std::stringstream text;
        text << in.rdbuf();
        log += text.str();
    }
    EXPECT_NE(log.find("PTZ command 160 failed! device:30"), std::string::npos) << log;
    EXPECT_NE(log.find("PTZ command 160 refused, result 1! device:30"), std::string::npos) << log;
    EXPECT_NE(log.find("PTZ command 160: the reply is not JSON! device:30"), std::string::npos) << log;
    // Three lines for four commands: one that succeeds writes nothing to the log.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
}

}  // namespace
