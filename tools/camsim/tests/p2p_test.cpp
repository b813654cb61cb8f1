// Cameras behind a real p2pd, reached through the PPCS_* client calls: a live stream that
// decodes at its size and rate, the keep-alive login, and the camsim program end to end.
#include <PPCS_API.h>
#include <gtest/gtest.h>
#include <p2p_service.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "camsim/p2p_transport.h"
#include "camsim/simulator.h"
#include "support/child_process.h"
#include "support/decoder.h"
#include "support/protocol_client.h"
#include "support/test_folder.h"

namespace camsim {
namespace {

using testing::IntOf;
using testing::ProtocolClient;

// Filled by P2pService::SetUp from p2pd's ready line and still empty before that, so it must not
// be read by static initialisers, only by code that runs within a test.
std::string g_init_string;  // of the p2pd this test process runs

// Runs one p2pd for the whole test process: googletest calls SetUp before the first test and
// TearDown after the last. The PPCS client library is initialised once here and shared by the
// tests, so a test that points it elsewhere has to put it back.
class P2pService : public ::testing::Environment {
public:
    void SetUp() override {
        // Its relay also on the first relay address, so that relayed sessions show as such.
        p2pd_ = std::make_unique<testing::ChildProcess>(
            "p2pd", std::vector<std::string>{"--port", "0", "--relay", P2P_RELAY_ADDRESS_1, "-q"});
        ASSERT_TRUE(p2pd_->Started());
        // With port 0 the address is not known beforehand. The ready line tells it, and reading
        // that line also holds the tests back until p2pd has announced itself.
        const auto ready = p2pd_->ReadLine(10000);
        ASSERT_TRUE(ready);
        const size_t init = ready->find(" init ");
        ASSERT_NE(init, std::string::npos) << *ready;
        // The marker " init " is six characters long, so the string starts at init + 6 and runs to
        // the end of the line.
        g_init_string = ready->substr(init + 6);
        ASSERT_EQ(PPCS_Initialize(g_init_string.c_str()), PPCS_OK);
    }
    void TearDown() override {
        // The client library lets go of the service first; p2pd is stopped after it.
        PPCS_DeInitialize();
        p2pd_.reset();
    }

private:
    std::unique_ptr<testing::ChildProcess> p2pd_;
};

// The constant is there for its initialiser, which registers the environment before main reaches
// RUN_ALL_TESTS. Googletest takes ownership and deletes the object, so nothing here may delete it.
const auto* const kService = ::testing::AddGlobalTestEnvironment(new P2pService);

// A negative number from PPCS_Connect is an error. It is recorded with EXPECT, which does not stop
// the test, and null is returned, so callers assert the link before they dereference it.
std::unique_ptr<DeviceLink> Connect(const std::string& did) {
    const int session = PPCS_Connect(did.c_str(), 1, 0);
    EXPECT_GE(session, 0) << did;
    return session >= 0 ? MakeP2pLink(session) : nullptr;
}

// Starts the live stream `video` (0 main, 1 sub) with sound and decodes its first pictures.
void ExpectPictures(ProtocolClient& client, int video, int width, int height) {
    // The pieces join to members such as "video":1,"audio":1. Sound is requested along with the
    // pictures, so a caller can go on to read channel 2 without another command.
    const auto reply = client.Command(
        ProtocolClient::Request("stream", 111, R"("video":)" + std::to_string(video) + R"(,"audio":1)"));
    // A failing ASSERT leaves only this function; the calling test is marked failed but continues
    // after the call.
    ASSERT_EQ(IntOf(reply.get(), "result"), 0);
    // One decoder takes the frames in order, because pictures after the key frame need the ones
    // before them.
    testing::VideoDecoder decoder(VideoCodec::kH264);
    for (int n = 0; n < 3; ++n) {
        const auto frame = client.ReadMedia(1);
        ASSERT_TRUE(frame) << n;
        const auto picture = decoder.Decode(frame->data);
        ASSERT_TRUE(picture) << n;
        EXPECT_EQ(picture->width, width);
        EXPECT_EQ(picture->height, height);
    }
}

// Small pictures and a short loop: quick to encode.
SimulatorOptions SmallCameras(const std::string& did, const std::string& initString) {
    // The DID given here is the first camera's. With a count of 2 the next camera takes the
    // following number, as 000100 is followed by 000101.
    SimulatorOptions options;
    options.camera.did = did;
    options.camera.main_width = 160;
    options.camera.main_height = 96;
    options.camera.sub_width = 128;
    options.camera.sub_height = 72;
    options.media.loop_seconds = 1;
    options.init_string = initString;
    return options;
}

// Two cameras on a virtual clock that stands at 1000 until a test advances it, while the sessions
// to them run over the real p2pd.
class CamsimP2p : public ::testing::Test {
protected:
    CamsimP2p() {
        SimulatorOptions options = SmallCameras("CAMP-000100-TEST", g_init_string);
        options.camera.fps = 10;
        options.count = 2;
        // A fixed time of day, 2024-01-01 00:00:00 UTC, keeps the cameras' date independent of the
        // day the test runs.
        options.utc_now_s = 1704067200;
        simulator_ = std::make_unique<Simulator>(options, clock_);
        simulator_->Start();
    }

    // Declared before the simulator and therefore destroyed after it, since the simulator is built
    // on this clock.
    VirtualClock clock_{1000};
    std::unique_ptr<Simulator> simulator_;
};

TEST_F(CamsimP2p, LiveStreamDecodesAtTheConfiguredSizeAndRate) {
    const auto link = Connect("CAMP-000101-TEST");  // the second camera
    ASSERT_TRUE(link);
    ProtocolClient client(*link);
    const auto reply = client.Command(ProtocolClient::Request("stream", 111, R"("video":0,"audio":1)"));
    ASSERT_EQ(IntOf(reply.get(), "result"), 0);
    // Wait until the stream is blocked on the clock, which means it has begun at 1000. Advancing
    // earlier could let it begin at a later time and shift the timestamps checked below.
    ASSERT_TRUE(clock_.AwaitWaiters(1, 10000));
    // From 1000 to 2500 inclusive a picture is due every 100 ms, 1500 / 100 + 1 = 16, and a sound
    // frame every 20 ms, 1500 / 20 + 1 = 76. The two loops below read exactly these numbers.
    clock_.Advance(1500);

    testing::VideoDecoder decoder(VideoCodec::kH264);
    for (int n = 0; n < 16; ++n) {
        const auto frame = client.ReadMedia(1);
        ASSERT_TRUE(frame) << n;
        EXPECT_EQ(frame->info.timestamp_ms, 1000u + 100u * n);  // 10 frames a second
        // Compares two truth values, so it also fails when a picture between the key frames 0 and
        // 10 carries the key flag.
        EXPECT_EQ(frame->info.flags == kFrameFlagKey, n % 10 == 0);
        const auto picture = decoder.Decode(frame->data);
        ASSERT_TRUE(picture) << n;
        EXPECT_EQ(picture->width, 160);
        EXPECT_EQ(picture->height, 96);
        // The one-second loop repeats: frame 10 shows the loop's first picture again.
        std::string expected = "00000" + std::to_string(n % 10);
        // The decoder reads the number drawn in the picture as six digits. Frame 12, for example,
        // must show "000002".
        EXPECT_EQ(picture->frame_number, expected);
    }
    for (int n = 0; n < 76; ++n) {
        const auto sound = client.ReadMedia(2);
        ASSERT_TRUE(sound) << n;
        EXPECT_EQ(sound->info.timestamp_ms, 1000u + 20u * n);
        // The first four bytes of the data precede the samples and are skipped. 160 samples in 20
        // ms make 8000 a second.
        EXPECT_EQ(
            testing::DecodeAudioSamples(AudioCodec::kAlaw, {sound->data.begin() + 4, sound->data.end()}),
            160);
    }
}

TEST_F(CamsimP2p, KeepAliveLoginAnswersOnItsCode) {
    const auto link = Connect("CAMP-000100-TEST");
    ASSERT_TRUE(link);
    ProtocolClient client(*link);
    for (const auto& [password, result] : {std::pair{"admin", 0}, std::pair{"wrong", 1}}) {
        // The login goes out under its own message code instead of the command code. Exchange
        // returns the raw message, so the header of the answer can be checked before its payload
        // is parsed.
        const auto reply = client.Exchange(ProtocolClient::Request("check_user", 100, "", "admin", password),
                                           kCodeCheckUser);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->header.code, kCodeCheckUser);
        const auto json = testing::ParseJson(std::string(reply->payload.begin(), reply->payload.end()));
        EXPECT_EQ(IntOf(json.get(), "result"), result) << password;
    }
    EXPECT_LT(PPCS_Connect("CAMP-000102-TEST", 1, 0), 0);  // only two cameras
}

// p2pd stopped and started again on its address, as an operator restarts it: the cameras register
// again by themselves and answer commands, as real cameras keep retrying their registration.
TEST(CamsimP2pRestart, CamerasAreReachableAgainAfterP2pdRestarts) {
    // This test stops its p2pd, so it runs one of its own and leaves the shared one to the other
    // tests.
    auto p2pd =
        std::make_unique<testing::ChildProcess>("p2pd", std::vector<std::string>{"--port", "0", "-q"});
    auto ready = p2pd->ReadLine(10000);
    ASSERT_TRUE(ready);
    // "ready service 127.0.0.1:PORT relays ... init STRING"
    const size_t colon = ready->find(':'), init = ready->find(" init ");
    ASSERT_TRUE(colon != std::string::npos && init != std::string::npos) << *ready;
    const std::string port = ready->substr(colon + 1, ready->find(' ', colon) - colon - 1);
    const std::string initString = ready->substr(init + 6);
    // The client side asks this p2pd for the test's length.
    ASSERT_EQ(PPCS_DeInitialize(), PPCS_OK);
    ASSERT_EQ(PPCS_Initialize(initString.c_str()), PPCS_OK);
    // A destructor does this because a failing ASSERT returns early. Without it the later tests
    // would keep asking this test's p2pd, which is gone by then.
    struct Restore {
        ~Restore() {
            PPCS_DeInitialize();
            PPCS_Initialize(g_init_string.c_str());
        }
    } restore;

    VirtualClock clock{1000};
    Simulator simulator(SmallCameras("CAMR-000100-TEST", initString), clock);
    simulator.Start();
    // One complete attempt: a new session, a login and its result. It calls PPCS_Connect directly
    // because the Connect helper records a failure, and failed attempts are expected while the
    // cameras are registering again.
    auto answers = [] {
        const int session = PPCS_Connect("CAMR-000100-TEST", 1, 0);
        if (session < 0) return false;
        const auto link = MakeP2pLink(session);
        ProtocolClient client(*link);
        const auto reply = client.Command(ProtocolClient::Request("check_user", 100));
        return reply && IntOf(reply.get(), "result") == 0;
    };
    ASSERT_TRUE(answers());

    ASSERT_EQ(p2pd->Terminate(), 0);
    // While p2pd is down the client must report the service itself as unreachable, not merely fail
    // to find the camera.
    EXPECT_EQ(PPCS_Connect("CAMR-000100-TEST", 1, 0), PPCS_ERR_SERVICE_UNREACHABLE);
    // The same port again: the cameras and the client library were both given the old address and
    // are not told of another.
    p2pd = std::make_unique<testing::ChildProcess>("p2pd", std::vector<std::string>{"--port", port, "-q"});
    ready = p2pd->ReadLine(10000);
    // The restarted p2pd must announce the very same init string, or the cameras could not find it
    // with the one they hold.
    ASSERT_TRUE(ready && ready->find(initString) != std::string::npos) << ready.value_or("no line");
    // Bounded: the cameras retry within seconds.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool back = false;
    // Tries before it looks at the time, so there is at least one attempt, and `back` keeps the
    // last result for the check below. The limit is tested between attempts, so a slow one can run
    // past it.
    while (!(back = answers()) && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(back);
}

TEST(CamsimProgramP2p, ServesUntilTerminated) {
    // The DIDs differ from those of the other tests because the cameras register with the same
    // shared p2pd.
    testing::ChildProcess camsim(
        "camsim", {"--p2pd", g_init_string, "--did", "CAMQ-000010-TEST", "--count", "2", "--size", "160x96",
                   "--fps", "10", "--loop-seconds", "1", "--audio", "aac", "--discovery-port", "0"});
    ASSERT_TRUE(camsim.Started());
    const auto ready = camsim.ReadLine(60000);
    ASSERT_TRUE(ready);
    EXPECT_NE(ready->find("ready: 2 cameras CAMQ-000010-TEST..CAMQ-000011-TEST"), std::string::npos)
        << *ready;

    const auto link = Connect("CAMQ-000011-TEST");
    ASSERT_TRUE(link);
    ProtocolClient client(*link);
    ExpectPictures(client, 1, 80, 48);  // the sub stream: half the main size
    // ExpectPictures has already asked for sound, so this frame belongs to the stream it started.
    const auto sound = client.ReadMedia(2);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->info.codec, kFrameCodecAac);
    // An AAC frame holds 1024 samples; as with A-law, the four bytes in front are not part of the
    // encoded sound.
    EXPECT_EQ(testing::DecodeAudioSamples(AudioCodec::kAac, {sound->data.begin() + 4, sound->data.end()}),
              1024);
    EXPECT_EQ(camsim.Terminate(), 0);
}

// A camera of `--relay-only` takes no direct session: a client reaches it through p2pd's relay,
// and the stream's pictures come that way as well; without the option the session is direct.
TEST(CamsimProgramP2p, RelayOnlyCamerasAreReachedThroughTheRelay) {
    const struct {
        const char* did;
        bool relayOnly;
        char mode;
    } cases[] = {{"CAMQ-000030-TEST", true, PPCS_MODE_RELAY}, {"CAMQ-000031-TEST", false, PPCS_MODE_DIRECT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.did);
        std::vector<std::string> arguments{"--p2pd",         g_init_string, "--did",   c.did,
                                           "--size",         "160x96",      "--fps",   "10",
                                           "--loop-seconds", "1",           "--audio", "none"};
        if (c.relayOnly) arguments.push_back("--relay-only");
        testing::ChildProcess camsim("camsim", arguments);
        const auto ready = camsim.ReadLine(60000);
        ASSERT_TRUE(ready && ready->find("ready") != std::string::npos);

        const int session = PPCS_Connect(c.did, 1, 0);
        ASSERT_GE(session, 0);
        const auto link = MakeP2pLink(session);
        st_PPCS_Session info{};
        ASSERT_EQ(PPCS_Check(session, &info), PPCS_OK);
        EXPECT_EQ(info.mode, c.mode);
        // Checks both directions: a relayed session must show the relay's address and a direct one
        // must not. This works because the shared p2pd was started with its relay on that address.
        EXPECT_EQ(std::string(info.remoteAddress) == P2P_RELAY_ADDRESS_1, c.relayOnly) << info.remoteAddress;

        ProtocolClient client(*link);
        ExpectPictures(client, 0, 160, 96);
        EXPECT_EQ(camsim.Terminate(), 0);
    }
}

// The options that report to whoever runs camsim and shape what the camera lists: each command
// logged with its DID, an upload received whole written to its folder and reported, the networks
// of a file, and the card's status.
TEST(CamsimProgramP2p, ReportsCommandsAndUploadsAndListsTheGivenNetworksAndCard) {
    const std::filesystem::path folder = testing::FreshTestFolder("camsim-reports");
    std::filesystem::create_directories(folder / "card");
    std::filesystem::create_directories(folder / "uploads");
    // Tab-separated, one network a line. The last column comes back as the signal, 101 for the
    // second network, and that name holds a two-byte UTF-8 character to show that it passes
    // through unchanged.
    std::ofstream(folder / "networks.txt") << "camsim-lab\t10\t82\nfl\xC3\xBCr\t1\t101\n";
    testing::ChildProcess camsim(
        "camsim", {"--p2pd", g_init_string, "--did", "CAMQ-000020-TEST", "--size", "160x96", "--fps", "5",
                   "--loop-seconds", "1", "--sd", (folder / "card").string(), "--sd-status", "2",
                   "--wifi-networks", (folder / "networks.txt").string(), "--log-commands", "--upload-dir",
                   (folder / "uploads").string()});
    ASSERT_TRUE(camsim.Started());
    const auto ready = camsim.ReadLine(60000);
    ASSERT_TRUE(ready && ready->find("ready") != std::string::npos);
    // The next report that is not the library's keep-alive login.
    const auto nextReport = [&camsim] {
        for (;;) {
            const auto line = camsim.ReadLine(10000);
            if (!line || line->find("\"cmd\":100,") == std::string::npos) return line.value_or("");
        }
    };

    const auto link = Connect("CAMQ-000020-TEST");
    ASSERT_TRUE(link);
    ProtocolClient client(*link);
    const std::string scan = ProtocolClient::Request("scan_wifi", 113);
    auto reply = client.Command(scan);
    // The report is the DID, a space and the request exactly as it was sent.
    EXPECT_EQ(nextReport(), "CAMQ-000020-TEST " + scan);
    ASSERT_EQ(IntOf(reply.get(), "count"), 2);
    EXPECT_EQ(testing::TextOf(reply.get(), "ssid[1]"), "fl\xC3\xBCr");
    EXPECT_EQ(IntOf(reply.get(), "signal[1]"), 101);
    reply = client.Command(ProtocolClient::Request("get_sd", 109));
    EXPECT_EQ(IntOf(reply.get(), "status"), 2);
    // Reports are read in the order they were printed, so each must be consumed before the next
    // one can be checked.
    EXPECT_NE(nextReport().find("\"get_sd\""), std::string::npos);

    std::vector<uint8_t> firmware(12000);
    // Values run 3, 10, 17 and wrap at 256: index 37 gives 262, stored as 6.
    for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<uint8_t>(i * 7 + 3);
    reply = client.Command(
        ProtocolClient::Request("upload_file_request", 204, R"("filename":"fw.bin","filesize":12000)"));
    // The camera holds nothing of this file yet, so the upload is to begin at byte 0.
    ASSERT_EQ(IntOf(reply.get(), "offsize"), 0);
    reply =
        client.Command(R"({"pro":"upload_file","cmd":205,"filename":"fw.bin","filesize":12000,"offset":0})");
    ASSERT_EQ(IntOf(reply.get(), "result"), 0);
    EXPECT_NE(nextReport().find("\"cmd\":204"), std::string::npos);
    EXPECT_NE(nextReport().find("\"cmd\":205"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "uploads" / "fw.bin")) << "nothing before the last byte";
    // Once the upload is accepted, the file's bytes go to channel 6 bare, with no message header.
    ASSERT_TRUE(client.Write(6, firmware));
    // Waiting for this line also orders the test: the file is complete in the folder when the
    // report arrives, so it can be read next.
    EXPECT_EQ(nextReport(), "CAMQ-000020-TEST uploaded fw.bin 12000");
    std::ifstream written(folder / "uploads" / "fw.bin", std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(written), {}), firmware);
    EXPECT_EQ(camsim.Terminate(), 0);
}

}  // namespace
}  // namespace camsim
