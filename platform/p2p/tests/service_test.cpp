// p2pd and the way to a device: registration, look-up, the relay, and the p2pd program.
#include "p2p_fixture.h"

#include "socket_util.h"

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <future>

namespace px::p2p::test {
namespace {

const auto kDeadline = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(10); };

// Speaks the service protocol by hand, as another implementation of a device would.
class RawDevice {
public:
    RawDevice(const Rendezvous& server, const std::string& did, uint64_t owner, Endpoint direct)
        : service_(server.ServiceEndpoint()), control_(ConnectTo(service_, std::chrono::seconds(3))) {
        EXPECT_TRUE(SendAll(control_.Get(), wire::Encode(wire::Register{owner, direct, did}), kDeadline()));
        auto reply = ReadFrame(control_.Get(), kDeadline());
        EXPECT_TRUE(reply && reply->type == wire::Type::kRegisterResult);
        status_ = reply ? wire::DecodeStatus(reply->payload) : std::nullopt;
    }
    std::optional<wire::Status> Status() const { return status_; }

    // Answers the next Incoming: dials the relay and takes the client's Hello.
    Fd AcceptRelayed(const std::string& did) {
        auto incoming = ReadFrame(control_.Get(), kDeadline());
        if (!incoming || incoming->type != wire::Type::kIncoming) return {};
        Fd pipe = ConnectTo(service_, std::chrono::seconds(3));
        SendAll(pipe.Get(),
                wire::EncodeToken(wire::Type::kRelayAccept, *wire::DecodeToken(incoming->payload)),
                kDeadline());
        auto ready = ReadFrame(pipe.Get(), kDeadline());
        EXPECT_TRUE(ready && wire::DecodeStatus(ready->payload) == wire::Status::kOk);
        auto hello = ReadFrame(pipe.Get(), kDeadline());
        auto decoded = hello ? wire::DecodeHello(hello->payload) : std::nullopt;
        EXPECT_TRUE(decoded && decoded->did == did && decoded->window == PPCS_CHANNEL_WINDOW);
        SendAll(pipe.Get(), wire::Encode(wire::HelloResult{wire::Status::kOk, 1024}), kDeadline());
        return pipe;
    }

private:
    Endpoint service_;
    Fd control_;
    std::optional<wire::Status> status_;
};

class ServiceTest : public P2PTest {
protected:
    ServiceTest() : P2PTest({{kRelayAddress1, 0}}) {}
};

TEST_F(ServiceTest, ADidIsRegisteredByOneOwnerAtATime) {
    int device = RegisterDevice("PXDUP-1");
    EXPECT_EQ(P2P_DeviceRegister(service_.InitString().c_str(), "PXDUP-1", nullptr), P2P_ERR_DID_TAKEN);
    RawDevice stranger(service_.Server(), "PXDUP-1", 0x1234, {});
    EXPECT_EQ(stranger.Status(), wire::Status::kDidTaken);

    ASSERT_EQ(P2P_DeviceUnregister(device), PPCS_OK);
    EXPECT_EQ(P2P_DeviceUnregister(device), P2P_ERR_INVALID_DEVICE);
    // p2pd notices the withdrawn registration when its control connection closes.
    std::unique_ptr<RawDevice> next;
    ASSERT_TRUE(Eventually([&] {
        next = std::make_unique<RawDevice>(service_.Server(), "PXDUP-1", 0x1234, Endpoint{});
        return next->Status() == wire::Status::kOk;
    }));
    EXPECT_EQ(P2P_DeviceRegister(service_.InitString().c_str(), "PXDUP-1", nullptr), P2P_ERR_DID_TAKEN);
    next.reset();
    ASSERT_TRUE(Eventually([&] {
        int again = P2P_DeviceRegister(service_.InitString().c_str(), "PXDUP-1", nullptr);
        if (again >= 0) devices_.push_back(again);
        return again >= 0;
    }));
}

TEST_F(ServiceTest, RelayOnlyDeviceIsReachedThroughTheRelayAddress) {
    st_P2P_DeviceOptions relayOnly{nullptr, 0, 1};
    int relayed = RegisterDevice("PXRELAY-1", &relayOnly);
    Pair pair = Connect("PXRELAY-1", relayed);
    st_PPCS_Session info{};
    ASSERT_EQ(PPCS_Check(pair.client, &info), PPCS_OK);
    EXPECT_STREQ(info.remoteAddress, P2P_RELAY_ADDRESS_1);
    EXPECT_EQ(info.remotePort, service_.Server().RelayEndpoints()[0].port);
    EXPECT_EQ(info.mode, PPCS_MODE_RELAY);
    ASSERT_EQ(PPCS_Check(pair.device, &info), PPCS_OK);
    EXPECT_EQ(info.mode, PPCS_MODE_RELAY);

    // The pipe carries flow control like a direct connection: more than a window each way.
    const std::string up = Pattern(3 * PPCS_CHANNEL_WINDOW, 1),
                      down = Pattern(2 * PPCS_CHANNEL_WINDOW + 5, 2);
    auto writer = std::async(std::launch::async, [&] { WriteAll(pair.client, 1, up); });
    WriteAll(pair.device, 3, down);
    EXPECT_TRUE(ReadAll(pair.client, 3, down.size()) == down);
    EXPECT_TRUE(ReadAll(pair.device, 1, up.size()) == up);
    writer.get();

    ASSERT_EQ(PPCS_Close(pair.device), PPCS_OK);
    char byte;
    int size = 1;
    EXPECT_EQ(PPCS_Read(pair.client, 0, &byte, &size, 10000), PPCS_ERR_CLOSED_BY_REMOTE);
}

TEST_F(ServiceTest, FallsBackToTheRelayWhenTheDirectPathFails) {
    // The device announces a direct address where nothing listens.
    Fd closed = ListenOn({kLoopback, 0});
    Endpoint dead = *LocalEndpoint(closed.Get());
    closed.Reset();
    RawDevice device(service_.Server(), "PXFALLBACK-1", 0x99, dead);
    ASSERT_EQ(device.Status(), wire::Status::kOk);

    auto client = std::async(std::launch::async, [] { return PPCS_Connect("PXFALLBACK-1", 31, 0); });
    Fd pipe = device.AcceptRelayed("PXFALLBACK-1");
    ASSERT_TRUE(pipe);
    int session = client.get();
    ASSERT_GE(session, 0);
    st_PPCS_Session info{};
    ASSERT_EQ(PPCS_Check(session, &info), PPCS_OK);
    EXPECT_EQ(info.mode, PPCS_MODE_RELAY);
    EXPECT_STREQ(info.remoteAddress, P2P_RELAY_ADDRESS_1);

    // Frames of the documented layout pass both ways; the client keeps to the announced window.
    std::vector<uint8_t> data;
    wire::AppendHeader(data, wire::Type::kData, 5, 3);
    data.insert(data.end(), {'a', 'b', 'c'});
    ASSERT_TRUE(SendAll(pipe.Get(), data, kDeadline()));
    EXPECT_EQ(ReadAll(session, 5, 3), "abc");
    const std::string up = Pattern(3000, 4);
    WriteAll(session, 2, up);
    auto nextData = [&] {
        auto frame = ReadFrame(pipe.Get(), kDeadline());
        while (frame && frame->type == wire::Type::kCredit) frame = ReadFrame(pipe.Get(), kDeadline());
        EXPECT_TRUE(frame && frame->type == wire::Type::kData && frame->channel == 2);
        return frame ? std::string(frame->payload.begin(), frame->payload.end()) : std::string();
    };
    EXPECT_TRUE(nextData() == up.substr(0, 1024));
    EXPECT_EQ(WriteBuffered(session, 2), 3000u - 1024u);
    ASSERT_TRUE(SendAll(pipe.Get(), wire::EncodeCredit(2, 1024), kDeadline()));
    EXPECT_TRUE(nextData() == up.substr(1024, 1024));

    // A frame beyond the window breaks the session.
    std::vector<uint8_t> flood;
    wire::AppendHeader(flood, wire::Type::kData, 1, wire::kMaxDataPayload);
    flood.resize(flood.size() + wire::kMaxDataPayload);
    for (uint32_t sent = 0; sent <= PPCS_CHANNEL_WINDOW; sent += wire::kMaxDataPayload) {
        if (!SendAll(pipe.Get(), flood, kDeadline())) break;
    }
    char byte;
    int size = 1;
    EXPECT_EQ(PPCS_Read(session, 0, &byte, &size, 10000), PPCS_ERR_CONNECTION_LOST);
    PPCS_Close(session);
}

TEST_F(ServiceTest, ConnectReportsWhyItFailed) {
    RegisterDevice("PXKNOWN-1");
    EXPECT_EQ(PPCS_Connect("PXUNKNOWN-1", 31, 0), PPCS_ERR_DEVICE_NOT_ONLINE);
    EXPECT_EQ(PPCS_Connect("", 31, 0), PPCS_ERR_INVALID_DID);
    EXPECT_EQ(PPCS_Connect("WITH SPACE", 31, 0), PPCS_ERR_INVALID_DID);
    EXPECT_EQ(PPCS_Connect(std::string(PPCS_MAX_DID_LENGTH + 1, 'A').c_str(), 31, 0), PPCS_ERR_INVALID_DID);
    EXPECT_EQ(PPCS_Connect(nullptr, 31, 0), PPCS_ERR_INVALID_DID);

    // Nothing answers at the address of the init string.
    Fd closed = ListenOn({kLoopback, 0});
    std::string nowhere = EncodeInitString({*LocalEndpoint(closed.Get())}).value();
    closed.Reset();
    ASSERT_EQ(PPCS_DeInitialize(), PPCS_OK);
    EXPECT_EQ(PPCS_Connect("PXKNOWN-1", 31, 0), PPCS_ERR_NOT_INITIALIZED);
    ASSERT_EQ(PPCS_Initialize(nowhere.c_str()), PPCS_OK);
    EXPECT_EQ(PPCS_Connect("PXKNOWN-1", 31, 0), PPCS_ERR_SERVICE_UNREACHABLE);
    st_PPCS_NetInfo net{};
    EXPECT_EQ(PPCS_NetworkDetect(&net, 0), PPCS_ERR_SERVICE_UNREACHABLE);
    EXPECT_EQ(net.serviceReachable, 0);
    EXPECT_EQ(P2P_DeviceRegister(nowhere.c_str(), "PXOTHER-1", nullptr), PPCS_ERR_SERVICE_UNREACHABLE);
    EXPECT_EQ(P2P_DeviceRegister("BAD", "PXOTHER-1", nullptr), PPCS_ERR_INVALID_INIT_STRING);

    // The second service of the list answers.
    std::string both =
        EncodeInitString({*DecodeInitString(nowhere)->begin(), service_.Server().ServiceEndpoint()}).value();
    ASSERT_EQ(PPCS_DeInitialize(), PPCS_OK);
    ASSERT_EQ(PPCS_Initialize(both.c_str()), PPCS_OK);
    ASSERT_EQ(PPCS_NetworkDetect(&net, 0), PPCS_OK);
    EXPECT_EQ(net.serviceReachable, 1);
    EXPECT_STREQ(net.serviceAddress, "127.0.0.1");
    EXPECT_EQ(net.servicePort, service_.Server().ServiceEndpoint().port);
    int session = PPCS_Connect("PXKNOWN-1", 31, 0);
    EXPECT_GE(session, 0);
}

TEST_F(ServiceTest, AcceptEndsWhenTheRegistrationEnds) {
    int first = RegisterDevice("PXACCEPT-1");
    int second = RegisterDevice("PXACCEPT-2");
    EXPECT_EQ(P2P_DeviceAccept(first, 0, nullptr), PPCS_ERR_TIMEOUT);
    EXPECT_EQ(P2P_DeviceAccept(9999, 0, nullptr), P2P_ERR_INVALID_DEVICE);

    // Any device: the session comes with its device.
    int client = PPCS_Connect("PXACCEPT-2", 31, 0);
    ASSERT_GE(client, 0);
    int owner = -1;
    int session = P2P_DeviceAccept(-1, 10000, &owner);
    EXPECT_GE(session, 0);
    EXPECT_EQ(owner, second);

    // Unregistering wakes a waiting accept and closes the device's sessions.
    auto waiting =
        std::async(std::launch::async, [second] { return P2P_DeviceAccept(second, 60000, nullptr); });
    ASSERT_EQ(P2P_DeviceUnregister(second), PPCS_OK);
    int result = waiting.get();
    EXPECT_TRUE(result == P2P_ERR_UNREGISTERED || result == P2P_ERR_INVALID_DEVICE) << result;
    EXPECT_EQ(PPCS_Check(session, nullptr), PPCS_ERR_INVALID_SESSION);
    char byte;
    int size = 1;
    EXPECT_EQ(PPCS_Read(client, 0, &byte, &size, 10000), PPCS_ERR_CLOSED_BY_REMOTE);

    // p2pd going away: each loss is reported once, by an accept of the device or of any device, and
    // a session that came before is still handed out first. The handles stay valid.
    int third = RegisterDevice("PXACCEPT-3");
    int early = PPCS_Connect("PXACCEPT-3", 31, 0);
    ASSERT_GE(early, 0);
    ASSERT_TRUE(Eventually([&] { return PPCS_Check(early, nullptr) == PPCS_OK; }));
    service_.Stop();
    EXPECT_EQ(P2P_DeviceAccept(first, 10000, &owner), P2P_ERR_REGISTRATION_LOST);
    EXPECT_EQ(owner, first);
    EXPECT_EQ(P2P_DeviceAccept(first, 0, &owner), PPCS_ERR_TIMEOUT);
    EXPECT_GE(P2P_DeviceAccept(-1, 10000, &owner), 0);
    EXPECT_EQ(owner, third);
    EXPECT_EQ(P2P_DeviceAccept(-1, 10000, &owner), P2P_ERR_REGISTRATION_LOST);
    EXPECT_EQ(owner, third);
    EXPECT_EQ(P2P_DeviceAccept(-1, 0, &owner), PPCS_ERR_TIMEOUT);
    EXPECT_EQ(P2P_DeviceAccept(third, 0, &owner), PPCS_ERR_TIMEOUT);
}

TEST_F(ServiceTest, DevicesRegisterAgainWhenP2pdComesBack) {
    st_P2P_DeviceOptions relayOnly{nullptr, 0, 1};
    int direct = RegisterDevice("PXBACK-1");
    int relayed = RegisterDevice("PXBACK-2", &relayOnly);
    Pair before = Connect("PXBACK-1", direct);

    service_.Restart();
    // The devices keep their handles and register again by themselves: both ways reach them.
    for (auto [did, device] : {std::pair{"PXBACK-1", direct}, std::pair{"PXBACK-2", relayed}}) {
        int client = -1;
        ASSERT_TRUE(Eventually([&client, did = did] { return (client = PPCS_Connect(did, 31, 0)) >= 0; },
                               std::chrono::seconds(20)))
            << did << ": " << client;
        int session = P2P_DeviceAccept(device, 10000, nullptr);
        ASSERT_GE(session, 0) << did;
        WriteAll(client, 2, did);
        EXPECT_EQ(ReadAll(session, 2, std::strlen(did)), did);
        PPCS_Close(client);
        PPCS_Close(session);
    }
    // A direct session does not need p2pd: it went on through the restart.
    WriteAll(before.client, 0, "still here");
    EXPECT_EQ(ReadAll(before.device, 0, 10), "still here");
}

TEST_F(ServiceTest, DirectSessionsWorkWithTheRelayConfigured) {
    int device = RegisterDevice("PXDIRECT-1");
    Pair pair = Connect("PXDIRECT-1", device);
    st_PPCS_Session info{};
    ASSERT_EQ(PPCS_Check(pair.client, &info), PPCS_OK);
    EXPECT_EQ(info.mode, PPCS_MODE_DIRECT);
    EXPECT_STREQ(info.remoteAddress, "127.0.0.1");
}

// 100 MB from the device to the client, far more than every buffer on the way (the window, the
// writer's buffer and, relayed, p2pd's pipes), arrive whole and in order while each end in turn
// stops and goes on: the client stops reading until the writer is held back, and the device stops
// writing until the client waits in the kernel for the rest; direct and through the relay.
TEST_F(ServiceTest, BulkStreamSurvivesEitherEndStallingAndResuming) {
    constexpr size_t kBytes = 100'000'000, kChunk = 64 * 1024, kStalls = 4;
    // Where an end stops: the reader at the odd stalls, the writer at the even ones.
    constexpr auto stallAt = [](size_t stall) { return kBytes * stall / (kStalls + 1); };
    const std::string bulk = Pattern(kBytes, 7);
    struct Case {
        const char* did;
        char relayOnly;
        char mode;
    } cases[] = {{"PXBULK-DIRECT", 0, PPCS_MODE_DIRECT}, {"PXBULK-RELAY", 1, PPCS_MODE_RELAY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.did);
        st_P2P_DeviceOptions options{nullptr, 0, c.relayOnly};
        const Pair pair = Connect(c.did, RegisterDevice(c.did, &options));
        st_PPCS_Session info{};
        ASSERT_EQ(PPCS_Check(pair.client, &info), PPCS_OK);
        ASSERT_EQ(info.mode, c.mode);
        const pid_t reader = gettid();
        std::atomic<size_t> read{0};
        auto writer = std::async(std::launch::async, [&] {
            size_t nextStall = 2;
            for (size_t at = 0; at < kBytes;) {
                size_t end = std::min(at + kChunk, kBytes);
                if (nextStall <= kStalls) {
                    if (at == stallAt(nextStall)) {
                        // Stalled: the client has read what came and waits in its read for the rest.
                        if (!Eventually([&] { return read.load() + kChunk > at && Sleeping(reader); }))
                            return false;
                        nextStall += 2;
                        continue;
                    }
                    end = std::min(end, stallAt(nextStall));
                }
                const int size = static_cast<int>(end - at);
                if (PPCS_Write(pair.device, 2, bulk.data() + at, size) != size) return false;
                at = end;
            }
            return true;
        });
        std::string got;
        got.reserve(kBytes);
        const auto readUpTo = [&](size_t end) {
            while (got.size() < end && !HasFailure()) {
                got += ReadAll(pair.client, 2, std::min(kChunk, end - got.size()));
                read = got.size();
            }
        };
        // The reads crossing the writer's stalls wait them out.
        for (size_t stall = 1; stall <= kStalls && !HasFailure(); stall += 2) {
            readUpTo(stallAt(stall));
            // Held back: the writer's buffer is full and the window is spent, but for credit not
            // yet handed back.
            EXPECT_TRUE(Eventually([&] {
                return WriteBuffered(pair.device, 2) >= unsigned{PPCS_WRITE_BUFFER_LIMIT} &&
                       ReadBuffered(pair.client, 2) >= unsigned{PPCS_CHANNEL_WINDOW} / 2;
            })) << "stall "
                << stall;
        }
        readUpTo(kBytes);
        if (HasFailure()) {
            PPCS_Close(pair.device);  // lets a held writer go
            writer.get();
            return;
        }
        EXPECT_TRUE(writer.get());
        ASSERT_EQ(got.size(), kBytes);
        EXPECT_TRUE(got == bulk) << "first difference at byte "
                                 << std::mismatch(got.begin(), got.end(), bulk.begin()).first - got.begin();
    }
}

// The p2pd program, started as the operator would.
TEST(P2pdProgram, ServesOnTheAddressesOfItsCommandLine) {
    const char* programDir = std::getenv("PX_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    std::string program = std::string(programDir) + "/p2pd";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        execl(program.c_str(), "p2pd", "--port", "0", "--relay", P2P_RELAY_ADDRESS_2 ":0", "--quiet",
              nullptr);
        _exit(127);
    }
    ::close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr);
    std::string ready = line;
    ASSERT_EQ(ready.rfind("ready service 127.0.0.1:", 0), 0u) << ready;
    EXPECT_NE(ready.find(" relays " P2P_RELAY_ADDRESS_2 ":"), std::string::npos) << ready;
    size_t at = ready.find(" init ");
    ASSERT_NE(at, std::string::npos);
    std::string init = ready.substr(at + 6, P2P_INIT_STRING_LENGTH);

    ASSERT_EQ(PPCS_Initialize(init.c_str()), PPCS_OK);
    st_P2P_DeviceOptions relayOnly{nullptr, 0, 1};
    int device = P2P_DeviceRegister(init.c_str(), "PXPROGRAM-1", &relayOnly);
    ASSERT_GE(device, 0);
    int client = PPCS_Connect("PXPROGRAM-1", 31, 0);
    ASSERT_GE(client, 0);
    int session = P2P_DeviceAccept(device, 10000, nullptr);
    ASSERT_GE(session, 0);
    st_PPCS_Session info{};
    ASSERT_EQ(PPCS_Check(client, &info), PPCS_OK);
    EXPECT_STREQ(info.remoteAddress, P2P_RELAY_ADDRESS_2);
    WriteAll(session, 0, "hello");
    EXPECT_EQ(ReadAll(client, 0, 5), "hello");

    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::fclose(lines);
    EXPECT_EQ(P2P_DeviceAccept(device, 10000, nullptr), P2P_ERR_REGISTRATION_LOST);
    P2P_DeviceUnregister(device);
    PPCS_DeInitialize();
}

}  // namespace
}  // namespace px::p2p::test
