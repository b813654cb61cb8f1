// LAN discovery inside a private network namespace: only its loopback interface exists, so
// every probe and answer stays in the test.
#include "search_messages.h"

#include "Pallox.h"
#include "support/private_network.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

using namespace pallox;

namespace {

// Equals kDefaultDiscoveryPort, so a search started with port 0 must reach the camera too.
constexpr int kPort = 3001;

// A camera stand-in: receives on the discovery port and answers each probe twice, once to the
// sender and once by broadcast to the sender's port.
class FakeCamera {
public:
    FakeCamera() {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        setsockopt(fd_, SOL_SOCKET, SO_BINDTODEVICE, "lo", 3);  // the namespace has no routes
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(kPort);
        bind(fd_, reinterpret_cast<sockaddr*>(&any), sizeof any);
        // A short receive time-out lets Receive count its attempts instead of blocking for good.
        timeval wait{0, 100 * 1000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~FakeCamera() { close(fd_); }

    // The next datagram sent to the port; empty after a few seconds without one.
    std::string Receive(sockaddr_in* from) {
        // 50 attempts of 100 ms each give about 5 seconds. The sender's address is left in from,
        // which Answer needs to reach the search's socket.
        char buffer[2048];
        for (int attempt = 0; attempt < 50; ++attempt) {
            socklen_t length = sizeof *from;
            ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(from), &length);
            if (n >= 0) return std::string(buffer, static_cast<size_t>(n));
        }
        return {};
    }
    void Answer(const sockaddr_in& to, const std::string& unicast, const std::string& broadcast) {
        sendto(fd_, unicast.data(), unicast.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        // Only the address changes; the port stays that of the probe's sender, so the camera,
        // bound to another port, does not receive its own broadcast.
        sockaddr_in all = to;
        all.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        sendto(fd_, broadcast.data(), broadcast.size(), 0, reinterpret_cast<const sockaddr*>(&all),
               sizeof all);
    }

private:
    int fd_;
};

// Record of what the discovery thread reported; the mutex guards it between that thread and the
// waiting test.
struct Callbacks {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> texts;
    int idleTicks = 0;
    NET_SEARCH handle = nullptr;
    uintptr_t user = 0;

    // The condition is evaluated with the mutex held, so the lambdas passed in can read the fields
    // without locking. False means 10 seconds went by without it coming true.
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), done);
    }
};
// OnDiscover is a plain function and cannot capture the fixture, so it finds the record through
// this pointer. A search has to be stopped before TearDown clears it, as the callback does not
// check for null.
Callbacks* gCallbacks = nullptr;

void OnDiscover(NET_SEARCH search, int zero, const char* text, uintptr_t user) {
    std::lock_guard lock(gCallbacks->mutex);
    EXPECT_EQ(zero, 0);
    gCallbacks->handle = search;
    gCallbacks->user = user;
    if (text)
        gCallbacks->texts.emplace_back(text);
    else
        ++gCallbacks->idleTicks;
    gCallbacks->changed.notify_all();
}

class DiscoveryTest : public ::testing::Test {
protected:
    // The namespace comes first, as the camera's socket belongs to the network it is created in.
    // The camera is bound before a test starts a search because the thread probes just once by
    // itself, and that probe would otherwise be lost.
    void SetUp() override {
        if (!camsim::testing::EnterPrivateNetwork()) GTEST_SKIP() << "no private network namespace available";
        camera_ = std::make_unique<FakeCamera>();
        gCallbacks = &callbacks_;
    }
    void TearDown() override { gCallbacks = nullptr; }

    Callbacks callbacks_;
    std::unique_ptr<FakeCamera> camera_;
};

TEST_F(DiscoveryTest, ProbeOnTheDefaultPortAndAnswersByUnicastAndBroadcastArrive) {
    NET_SEARCH search = NET_Client_StartDiscover(42, 0, OnDiscover);
    ASSERT_NE(search, nullptr);
    sockaddr_in from{};
    EXPECT_EQ(camera_->Receive(&from), BuildSearchProbe(1));
    // The longer text goes first, so leftovers in the shared text buffer would show up in the
    // second one.
    camera_->Answer(from, "P2PID=UID-LONG-ANSWER\nIPAddress=127.0.0.1\n", "P2PID=B\n");
    ASSERT_TRUE(callbacks_.WaitFor([&] { return callbacks_.texts.size() >= 2; }));
    EXPECT_EQ(callbacks_.texts[0], "P2PID=UID-LONG-ANSWER\nIPAddress=127.0.0.1\n");
    EXPECT_EQ(callbacks_.texts[1], "P2PID=B\n");  // nothing left over from the longer answer
    EXPECT_EQ(callbacks_.handle, search);
    EXPECT_EQ(callbacks_.user, 42u);

    EXPECT_TRUE(NET_Client_ContinueDiscover(search));
    // The second probe can only come from the continue call, since the thread's loop does not
    // probe again.
    EXPECT_EQ(camera_->Receive(&from), BuildSearchProbe(1));
    EXPECT_TRUE(NET_Client_StopDiscover(search));
}

TEST_F(DiscoveryTest, QuietNetworkGivesIdleTicks) {
    NET_SEARCH search = NET_Client_StartDiscover(0, kPort, OnDiscover);
    ASSERT_NE(search, nullptr);
    // Each quiet round lasts about 210 ms, the select time-out plus a 10 ms sleep, so two ticks
    // come well within the 10-second limit.
    EXPECT_TRUE(callbacks_.WaitFor([&] { return callbacks_.idleTicks >= 2; }));
    EXPECT_TRUE(NET_Client_StopDiscover(search));
}

TEST_F(DiscoveryTest, AddressChangeCarriesOnlyTheFirstAddressUnlessAllIsSet) {
    NET_SEARCH search = NET_Client_StartDiscover(0, kPort, OnDiscover);
    ASSERT_NE(search, nullptr);
    sockaddr_in from{};
    // The starting probe has to be taken off the camera's socket first, or the next Receive would
    // return it in place of the packet.
    ASSERT_EQ(camera_->Receive(&from), BuildSearchProbe(1));
    const uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(NET_Client_ModifyIP(search, 9, 0, mac, 0xC0A80102, 0xFFFFFF00, 0x08080808, 0xC0A80101));
    std::string packet = camera_->Receive(&from);
    ASSERT_EQ(packet.size(), 256u);
    EXPECT_STREQ(packet.data() + 13, "192.168.1.2");
    // Offset 61 is the start of the second address slot, 13 + 48; a NUL there means that the slot
    // was left empty.
    EXPECT_EQ(packet[61], '\0');
    EXPECT_EQ(packet[253], 9);
    EXPECT_TRUE(NET_Client_StopDiscover(search));
}

// Needs no fixture: a null handle has to return false before any socket or callback comes into
// play.
TEST(DiscoveryExports, NullHandlesFailWithoutHarm) {
    EXPECT_FALSE(NET_Client_ContinueDiscover(nullptr));
    EXPECT_FALSE(NET_Client_StopDiscover(nullptr));
    EXPECT_FALSE(NET_Client_ModifyIP(nullptr, 0, 1, nullptr, 1, 2, 3, 4));
}

TEST(SearchMessages, ProbeIsTenLinesWithoutFinalLineFeed) {
    std::string probe = BuildSearchProbe(1);
    EXPECT_EQ(probe,
              "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<XML_BELMOR>\n<MESSAGE_HEADER\n"
              "Msg_type=\"SYSTEM_SEARCHIPC_MESSAGE\"\nMsg_code=\"1\"\nMsg_flag=\"0\"\n/>\n<MESSAGE_BODY>\n"
              "</MESSAGE_BODY>\n</XML_BELMOR>");
}

// Gives every field a distinct value, so a swapped slot or a shifted offset makes a check fail.
// The address slots lie 48 bytes apart, from 13 to 157.
TEST(SearchMessages, ModifyIpPacketLayout) {
    ModifyIpRequest request;
    request.tag = 0x5A;
    request.all = true;
    request.mac = {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5};
    request.address = {0x0A000002, 0xFFFF0000, 0x0A000001, 0x01020304};
    auto packet = BuildModifyIpPacket(request);
    const char* text = reinterpret_cast<const char*>(packet.data());
    // The explicit length 8 keeps the NUL in the comparison; a plain literal would end after seven
    // letters.
    EXPECT_EQ(std::string(text, 8), std::string("pvxnrkd\0", 8));
    EXPECT_EQ(std::string(text + 8, 4), "%d.%");
    EXPECT_EQ(packet[12], 3);
    EXPECT_STREQ(text + 13, "10.0.0.2");
    EXPECT_STREQ(text + 61, "255.255.0.0");
    EXPECT_STREQ(text + 109, "10.0.0.1");
    EXPECT_STREQ(text + 157, "1.2.3.4");
    // The fourth slot ends at 157 + 48 = 205 and the MAC starts at 247, which leaves these 42 zero
    // bytes.
    for (int i = 205; i < 247; ++i) EXPECT_EQ(packet[i], 0) << i;
    EXPECT_EQ(packet[247], 0xA0);
    EXPECT_EQ(packet[252], 0xF5);
    EXPECT_EQ(packet[253], 0x5A);
    // The OR is zero only if both closing bytes are.
    EXPECT_EQ(packet[254] | packet[255], 0);
}

TEST(SearchMessages, StoredTextIsTerminatedAndCut) {
    char text[kSearchTextSize];
    std::string big(5000, 'x');
    EXPECT_EQ(StoreSearchText(text, big.data(), 5000), kSearchTextSize - 1);
    EXPECT_EQ(text[kSearchTextSize - 1], '\0');
    // Reuses the buffer full of x on purpose: the bytes after index 2 are still there, and only
    // the new NUL hides them.
    EXPECT_EQ(StoreSearchText(text, "ab", 2), 2);
    EXPECT_STREQ(text, "ab");
}

}  // namespace
