// The connection pool against scripted sessions on virtual time.
#include "device_pool.h"
#include "ke_trans.h"

#include "Pallox.h"
#include "fake_transport.h"
#include "recorded_messages.h"

#include "volumes.h"
#include "winclock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

using namespace pallox;
using namespace pallox::testing;

namespace {

constexpr uint32_t kBase = 0x2B10;
constexpr uint32_t kWindow = 77;
constexpr int kDevice = 5;
constexpr int kSession = 1;  // the fake hands out session 1

PostedMessage Link(uint32_t event, intptr_t reason = 0) { return {kWindow, kBase + kDevice, event, reason}; }

class DevicePoolTest : public ::testing::Test {
protected:
    DevicePoolTest() {
        NET_SetMessageHwnd(kBase, kWindow);
        RecordedMessages::Get().Clear();
    }
    ~DevicePoolTest() override { CTUTKDeviceConnectPool::Destroy(); }

    void AnswerKeepAlive(int result) {
        net_.Feed(kSession, 0, Frame(0, R"({"result":)" + std::to_string(result) + "}"));
    }
    // Lets the device's 10-second wait run out once it is waiting.
    void NextInterval() {
        clock_.WaitForTimedWaiters(1);
        clock_.Advance(CTUTKDeviceConnect::kCheckIntervalMs);
    }
    std::vector<PostedMessage> Messages(size_t count) {
        EXPECT_TRUE(RecordedMessages::Get().WaitForCount(count));
        return RecordedMessages::Get().All();
    }

    FakeTransport net_;
    px::VirtualClock clock_;
    px::ScopedClock scopedClock_{clock_};
};

TEST_F(DevicePoolTest, AcceptedLoginIsReportedOnlineEveryInterval) {
    AnswerKeepAlive(0);
    AnswerKeepAlive(0);
    ASSERT_TRUE(NET_TUTKAddDeviceConnect(kDevice, "UID-1", "admin", "secret"));
    EXPECT_EQ(Messages(2), (std::vector{Link(NET_DEVICE_CONNECTING), Link(NET_DEVICE_ONLINE)}));
    EXPECT_EQ(net_.Written(kSession, 0),
              Frame(0x80A1, R"({"pro":"check_user","cmd":100,"user":"admin","pwd":"secret"})"));
    NextInterval();
    EXPECT_EQ(Messages(3).back(), Link(NET_DEVICE_ONLINE));
    EXPECT_EQ(net_.Connects().size(), 1u);
}

TEST_F(DevicePoolTest, RefusedLoginIsReportedEveryIntervalWithoutReconnecting) {
    AnswerKeepAlive(1);
    net_.Feed(kSession, 0, Frame(0, R"({"error":"no result"})"));
    ASSERT_TRUE(NET_TUTKAddDeviceConnect(kDevice, "UID-1", "admin", "wrong"));
    EXPECT_EQ(Messages(2), (std::vector{Link(NET_DEVICE_CONNECTING), Link(NET_DEVICE_LOGIN_REFUSED)}));
    NextInterval();
    EXPECT_EQ(Messages(3).back(), Link(NET_DEVICE_LOGIN_REFUSED));
    EXPECT_EQ(net_.Connects().size(), 1u);
}

TEST_F(DevicePoolTest, UnreachableDeviceIsRetriedEveryInterval) {
    net_.connectResult = -6;
    ASSERT_TRUE(NET_TUTKAddDeviceConnect(kDevice, "UID-1", "admin", "secret"));
    EXPECT_EQ(Messages(1), std::vector{Link(NET_DEVICE_CONNECTING)});
    NextInterval();
    EXPECT_EQ(Messages(2).back(), Link(NET_DEVICE_CONNECTING, NET_LINK_UNREACHABLE));
    clock_.WaitForTimedWaiters(1);  // the attempt is over once the device waits again
    EXPECT_EQ(net_.Connects().size(), 2u);
}

// Keep-alive answers that cannot be used close the session and reconnect after the interval
// instead of leaving the thread stuck or gone; the next attempt tells the host why.
TEST_F(DevicePoolTest, BrokenKeepAliveReconnectsAndSaysWhy) {
    struct Case {
        const char* name;
        std::string reply;  // empty: no answer
        intptr_t reason;
    } cases[] = {
        {"no answer", "", NET_LINK_NO_ANSWER},
        {"not JSON", Frame(0, "<html>"), NET_LINK_NOT_JSON},
        {"too long", Frame(0, "{\"result\":0,\"x\":\"" + std::string(1100, 'x') + "\"}"),
         NET_LINK_ANSWER_TOO_LONG},
        {"cut short", Frame(0, "{\"result\":0}").substr(0, 16), NET_LINK_BROKEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTransport scripted;
        RecordedMessages::Get().Clear();
        if (!c.reply.empty()) scripted.Feed(kSession, 0, c.reply);
        if (c.reason == NET_LINK_BROKEN) scripted.FeedResult(kSession, 0, -12);
        ASSERT_TRUE(NET_TUTKAddDeviceConnect(kDevice, "UID-1", "admin", "secret"));
        EXPECT_EQ(Messages(1), std::vector{Link(NET_DEVICE_CONNECTING)});
        clock_.WaitForTimedWaiters(1);
        EXPECT_EQ(scripted.Closed(), std::vector{kSession});
        clock_.Advance(CTUTKDeviceConnect::kCheckIntervalMs);
        EXPECT_EQ(Messages(2).back(), Link(NET_DEVICE_CONNECTING, c.reason));
        EXPECT_TRUE(NET_TUTKRemoveDeviceConnect(kDevice));
    }
}

// What the device sent goes to the diagnostic log as one line of bounded length.
TEST_F(DevicePoolTest, ReplyThatIsNotJsonIsLoggedAsOneShortLine) {
    const std::string log = px::NativePath("c:\\lw_log.txt");
    const auto before = std::filesystem::exists(log) ? std::filesystem::file_size(log) : 0;
    net_.Feed(kSession, 0, Frame(0, "<html>\n<body>\r\n" + std::string(1000, 'x')));
    ASSERT_TRUE(NET_TUTKAddDeviceConnect(kDevice, "UID-1", "admin", "secret"));
    Messages(1);
    clock_.WaitForTimedWaiters(1);  // the session is closed: the line is written
    std::ifstream in(log, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(before));
    const std::string added{std::istreambuf_iterator<char>(in), {}};
    // Other tests running at the same time write to the same log: look only at
    // the lines that come from this reply.
    std::vector<std::string> ours;
    std::istringstream lines(added);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("<body>") != std::string::npos || line.find("xxx") != std::string::npos) {
            ours.push_back(line);
        }
    }
    ASSERT_EQ(ours.size(), 1u) << added;
    EXPECT_LT(ours[0].size(), 200u) << ours[0];
    EXPECT_NE(ours[0].find("Error before: [<html>\\n<body>\\r\\nxxx"), std::string::npos) << ours[0];
    EXPECT_NE(ours[0].find("(1015 bytes)]"), std::string::npos) << ours[0];
}

TEST_F(DevicePoolTest, DuplicateAndUnknownIdsAreRefused) {
    net_.connectResult = -6;
    ASSERT_TRUE(NET_TUTKAddDeviceConnect(kDevice, "UID-1", "admin", "secret"));
    EXPECT_FALSE(NET_TUTKAddDeviceConnect(kDevice, "UID-2", "admin", "secret"));
    EXPECT_FALSE(NET_TUTKModifyDeviceConnect(kDevice + 1, "UID-2", "a", "b"));
    EXPECT_FALSE(NET_TUTKRemoveDeviceConnect(kDevice + 1));
    Messages(1);
    clock_.WaitForTimedWaiters(1);  // the failed connect is behind it: the device waits to retry
    int calls = net_.CallCount();
    char reply[16];
    EXPECT_FALSE(NET_KEConfig(kDevice + 1, "{}", reply, sizeof reply));
    EXPECT_EQ(net_.CallCount(), calls);
}

TEST_F(DevicePoolTest, ModifyReconnectsOnlyWhenTheLoginChanged) {
    AnswerKeepAlive(0);
    ASSERT_TRUE(NET_TUTKAddDeviceConnect(kDevice, "UID-1", "admin", "secret"));
    Messages(2);
    EXPECT_TRUE(NET_TUTKModifyDeviceConnect(kDevice, "UID-1", "admin", "secret"));
    EXPECT_EQ(net_.Connects().size(), 1u);
    net_.connectResult = -6;
    EXPECT_TRUE(NET_TUTKModifyDeviceConnect(kDevice, "UID-9", "admin", "secret"));
    Messages(3);
    clock_.WaitForTimedWaiters(1);
    EXPECT_EQ(net_.Connects(), (std::vector<std::string>{"UID-1", "UID-9"}));
}

// Modify starts the device anew before the old thread has ended: an answer the old thread
// still receives must not be reported after the new device's messages.
TEST_F(DevicePoolTest, ReplacedDeviceReportsNothingOnceModified) {
    AnswerKeepAlive(0);
    ASSERT_TRUE(NET_TUTKAddDeviceConnect(kDevice, "UID-1", "admin", "secret"));
    Messages(2);
    net_.HoldReads(true);
    NextInterval();
    net_.WaitForHeldRead();  // the old login's keep-alive waits for its answer
    AnswerKeepAlive(0);
    net_.connectResult = -6;
    auto modify = std::async(
        std::launch::async, [] { return NET_TUTKModifyDeviceConnect(kDevice, "UID-1", "admin", "changed"); });
    Messages(3);  // the new device is connecting
    net_.HoldReads(false);
    EXPECT_TRUE(modify.get());
    EXPECT_EQ(
        RecordedMessages::Get().All(),
        (std::vector{Link(NET_DEVICE_CONNECTING), Link(NET_DEVICE_ONLINE), Link(NET_DEVICE_CONNECTING)}));
}

TEST_F(DevicePoolTest, CommandRepliesKeepTheChannelInStep) {
    AnswerKeepAlive(0);
    ASSERT_TRUE(NET_TUTKAddDeviceConnect(kDevice, "UID-1", "admin", "secret"));
    Messages(2);
    clock_.WaitForTimedWaiters(1);  // the keep-alive is between exchanges
    net_.Feed(kSession, 0, Frame(0, "12345678"));
    net_.Feed(kSession, 0, Frame(0, "123456789"));
    net_.Feed(kSession, 0, Frame(0, "ok"));
    char reply[9];
    std::memset(reply, '#', sizeof reply);
    EXPECT_TRUE(NET_KEConfig(kDevice, R"({"pro":"get"})", reply, 8));
    EXPECT_EQ(std::string(reply, 9), "12345678#");
    EXPECT_FALSE(NET_KEConfig(kDevice, R"({"pro":"get"})", reply, 8));
    EXPECT_TRUE(NET_KEConfig(kDevice, R"({"pro":"get"})", reply, 8));
    EXPECT_EQ(std::string(reply, 2), "ok");
    EXPECT_TRUE(net_.Closed().empty());
}

TEST_F(DevicePoolTest, CommandWithoutReplyGivesUpAndTheSessionIsRebuilt) {
    AnswerKeepAlive(0);
    ASSERT_TRUE(NET_TUTKAddDeviceConnect(kDevice, "UID-1", "admin", "secret"));
    Messages(2);
    clock_.WaitForTimedWaiters(1);
    char reply[64];
    EXPECT_FALSE(NET_KEConfig(kDevice, "{}", reply, sizeof reply));
    EXPECT_EQ(net_.Closed(), std::vector{kSession});
    EXPECT_FALSE(NET_KEConfig(kDevice, "{}", reply, sizeof reply));  // down until the reconnect
}

TEST_F(DevicePoolTest, DeviceRemovedDuringACommandIsFreedAfterIt) {
    AnswerKeepAlive(0);
    ASSERT_TRUE(NET_TUTKAddDeviceConnect(kDevice, "UID-1", "admin", "secret"));
    Messages(2);
    clock_.WaitForTimedWaiters(1);
    net_.HoldReads(true);
    net_.Feed(kSession, 0, Frame(0, "done"));
    auto command = std::async(std::launch::async, [] {
        char reply[16] = {};
        return NET_KEConfig(kDevice, "{}", reply, 15) && std::string(reply) == "done";
    });
    net_.WaitForHeldRead();
    // Neither the removal nor a new registration waits for the command in flight.
    EXPECT_TRUE(NET_TUTKRemoveDeviceConnect(kDevice));
    net_.connectResult = -6;
    EXPECT_TRUE(NET_TUTKAddDeviceConnect(kDevice, "UID-1", "admin", "secret"));
    net_.HoldReads(false);
    EXPECT_TRUE(command.get());
}

}  // namespace
