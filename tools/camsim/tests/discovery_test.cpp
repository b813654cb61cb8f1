// The LAN search answer on loopback: one reply per camera to a probe, nothing to other
// datagrams; and the DIDs of a camera set.
#include "camsim/discovery.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>

#include "camsim/simulator.h"
#include "support/private_network.h"

namespace camsim {
namespace {

// The probe exactly as the library sends it.
const std::string kProbe =
    "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<XML_BELMOR>\n<MESSAGE_HEADER\n"
    "Msg_type=\"SYSTEM_SEARCHIPC_MESSAGE\"\nMsg_code=\"1\"\nMsg_flag=\"0\"\n/>\n<MESSAGE_BODY>\n"
    "</MESSAGE_BODY>\n</XML_BELMOR>";

// Splits a reply into its KEY=value lines, cutting at the first equals sign so that a value may
// contain more of them. Lines without one are skipped, and a repeated key keeps its last value.
std::map<std::string, std::string> Lines(const std::string& reply) {
    std::map<std::string, std::string> keys;
    size_t begin = 0;
    for (size_t end; (end = reply.find('\n', begin)) != std::string::npos; begin = end + 1) {
        const std::string line = reply.substr(begin, end - begin);
        const size_t equals = line.find('=');
        if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // Text after the last line feed would leave begin short of the end. For "A=1\nB=2\n" begin
    // stops at 8, which is the size.
    EXPECT_EQ(begin, reply.size()) << "every line ends with a line feed";
    return keys;
}

// The socket is not bound here; the system gives it a port with the first send, and replies come
// back to that port. Receive is therefore useful only after Send or Broadcast on the same object.
class UdpClient {
public:
    UdpClient() : socket_(socket(AF_INET, SOCK_DGRAM, 0)) {}
    ~UdpClient() { close(socket_); }

    void Send(const std::string& text, int port) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(socket_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

    // To 255.255.255.255 through loopback, as a LAN search sends its probe.
    void Broadcast(const std::string& text, int port) {
        const int on = 1;
        // Linux refuses to send to the broadcast address unless this option is set.
        setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        // The length 3 covers the two letters and the terminating NUL.
        setsockopt(socket_, SOL_SOCKET, SO_BINDTODEVICE, "lo", 3);  // a private network has no routes
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        sendto(socket_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

    std::optional<std::string> Receive(int timeoutMs) {
        pollfd wait{socket_, POLLIN, 0};
        // Zero means that the time ran out and a negative value an error; both count as no reply.
        if (poll(&wait, 1, timeoutMs) <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t size = recv(socket_, buffer, sizeof buffer, 0);
        if (size < 0) return std::nullopt;
        return std::string(buffer, static_cast<size_t>(size));
    }

private:
    int socket_;
};

TEST(CamsimDiscovery, EachCameraAnswersAProbe) {
    CameraConfig first, second;
    first.did = "CAMS-000001-SIMUL";
    second.did = "CAMS-000002-SIMUL";
    second.user = "viewer";
    // Port 0 lets the system choose a free port, so tests do not collide; Port() tells which one
    // it was.
    DiscoveryResponder responder("127.0.0.1", 0, {first, second});
    ASSERT_GT(responder.Port(), 0);

    UdpClient client;
    // Sent before the probe, so an answer to it would arrive among the replies read below or be
    // caught by the last check.
    client.Send("hello", responder.Port());
    client.Send(kProbe, responder.Port());
    // Filed by P2PID because the order in which the two cameras answer is not laid down.
    std::map<std::string, std::map<std::string, std::string>> answers;
    for (int i = 0; i < 2; ++i) {
        // Ten seconds is only the upper limit for a slow machine; poll returns as soon as a reply
        // is there.
        const auto reply = client.Receive(10000);
        ASSERT_TRUE(reply);
        auto keys = Lines(*reply);
        answers[keys["P2PID"]] = keys;
    }
    ASSERT_EQ(answers.size(), 2u);
    const auto& a = answers["CAMS-000001-SIMUL"];
    const auto& b = answers["CAMS-000002-SIMUL"];
    for (const char* key : {"MacAddress", "DeviceType", "SerialNumber", "P2PID", "IPAddress", "Username",
                            "Password", "WEBPort", "VideoPort"}) {
        // at() throws if a key is absent, whereas operator[] would silently add an empty one.
        EXPECT_FALSE(a.at(key).empty()) << key;
    }
    EXPECT_EQ(a.at("IPAddress"), "127.0.0.1");
    EXPECT_EQ(a.at("Username"), "admin");
    EXPECT_EQ(b.at("Username"), "viewer");
    EXPECT_NE(a.at("MacAddress"), b.at("MacAddress"));
    // Six pairs of digits with five separators make 17 characters.
    EXPECT_EQ(a.at("MacAddress").size(), 17u);
    // The junk datagram got no answer: only the two replies to the probe came.
    EXPECT_FALSE(client.Receive(100));
}

// The probe goes to 255.255.255.255, which a socket bound to 127.0.0.1 alone never receives.
TEST(CamsimDiscovery, ProbeBroadcastOnLoopbackIsAnsweredFromLoopback) {
    // Has to come before the sockets are made, because a socket belongs to the network namespace
    // in which it was created.
    if (!camsim::testing::EnterPrivateNetwork()) GTEST_SKIP() << "no private network namespace available";
    CameraConfig camera;
    camera.did = "CAMS-000009-SIMUL";
    DiscoveryResponder responder("127.0.0.1", 0, {camera});
    UdpClient client;
    client.Broadcast(kProbe, responder.Port());
    const auto reply = client.Receive(10000);
    ASSERT_TRUE(reply);
    EXPECT_EQ(Lines(*reply)["P2PID"], "CAMS-000009-SIMUL");
    EXPECT_EQ(Lines(*reply)["IPAddress"], "127.0.0.1");
}

TEST(CamsimDiscovery, PortInUseIsReported) {
    // A responder without cameras still takes its port, which is all that this test needs.
    DiscoveryResponder first("127.0.0.1", 0, {});
    // Two simulators on one port would split the probes between them.
    EXPECT_THROW(DiscoveryResponder("127.0.0.1", first.Port(), {}), std::runtime_error);
    // An address that does not parse gives the same exception type as a port in use.
    EXPECT_THROW(DiscoveryResponder("not an address", 0, {}), std::runtime_error);
}

TEST(CamsimDids, LastDigitGroupCountsUp) {
    // Only the last group of digits counts, so A1-B7 plus 35 becomes A1-B42 and the 1 stays.
    // Leading zeros keep the width, as in 000199 to 000200, but 99 grows to 100. A name without
    // digits gets the index appended, and index 0 leaves the name as it is.
    const struct {
        const char* base;
        int index;
        const char* expected;
    } cases[] = {
        {"ABCD-000100-XYZ", 0, "ABCD-000100-XYZ"},
        {"ABCD-000100-XYZ", 2, "ABCD-000102-XYZ"},
        {"ABCD-000199-XYZ", 1, "ABCD-000200-XYZ"},
        {"CAM99", 1, "CAM100"},
        {"A1-B7", 35, "A1-B42"},
        {"NODIGITS", 3, "NODIGITS-3"},
    };
    for (const auto& c : cases) EXPECT_EQ(DeriveDid(c.base, c.index), c.expected) << c.base;
}

}  // namespace
}  // namespace camsim
