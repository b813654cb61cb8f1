// Live and remote-playback clients against in-process camsim cameras: state events, the exact
// stream commands, recording through the exports (files checked with a small parser of the
// format written here), reconnection and format changes, stops that cannot hang, a remote
// playback's position and queue (its camera on virtual time), and the shared sound path.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Pallox.h"
#include "camera_pacer.h"
#include "camsim/camera.h"
#include "camsim/sdclip.h"
#include "camsim_transport.h"
#include "client_session.h"
#include "shared_audio.h"
#include "winclock.h"

namespace {

namespace fs = std::filesystem;
using pallox::testing::CameraPacer;
using pallox::testing::CamsimTransport;

// --- events ---------------------------------------------------------------------------------

// Events are told apart by the user data of their client: a stopped client's handle may be
// given to the next one.
struct Event {
    uint32_t user;
    int kind, value;
};

class EventLog {
public:
    void Add(Event e) {
        std::lock_guard lock(mutex_);
        events_.push_back(e);
        changed_.notify_all();
        if (onEvent_) onEvent_(e);
    }
    // Waits (bounded, real time) until the events of kind of client contain `expected` in order.
    bool WaitFor(uint32_t user, std::vector<std::pair<int, int>> expected, int seconds = 30) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(seconds), [&] {
            size_t next = 0;
            for (const Event& e : events_)
                if (e.user == user && next < expected.size() && e.kind == expected[next].first &&
                    e.value == expected[next].second)
                    ++next;
            return next == expected.size();
        });
    }
    std::vector<int> Values(uint32_t user, int kind) {
        std::lock_guard lock(mutex_);
        std::vector<int> out;
        for (const Event& e : events_)
            if (e.user == user && e.kind == kind) out.push_back(e.value);
        return out;
    }
    // The (kind, value) pairs of the client's events of these kinds, in order.
    std::vector<std::pair<int, int>> Sequence(uint32_t user, std::vector<int> kinds) {
        std::lock_guard lock(mutex_);
        std::vector<std::pair<int, int>> out;
        for (const Event& e : events_)
            if (e.user == user && std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end())
                out.push_back({e.kind, e.value});
        return out;
    }
    void OnEvent(std::function<void(Event)> f) {
        std::lock_guard lock(mutex_);
        onEvent_ = std::move(f);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
    std::function<void(Event)> onEvent_;
};

EventLog gEvents;

void OnClientEvent(NET_CLIENT, int kind, int value, uint32_t user) { gEvents.Add({user, kind, value}); }

// --- record-file parser -----------------------------------------------------------------------

uint32_t LE32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t LE16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

struct RecordedFile {
    int videoCodec = 0, audioCodec = 0, width = 0, height = 0, fps = 0;
    int videoFrames = 0, keyFrames = 0, audioFrames = 0;
    bool firstIsKey = false, timestampsRise = true, indexMatches = false;
    bool framesOfHeaderSize = true;  // every video frame header carries the file header's size
    std::vector<uint32_t> videoTimestamps;
};

RecordedFile ParseRecordFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string b{std::istreambuf_iterator<char>(in), {}};
    RecordedFile f;
    if (b.size() < 35 + 22 || b.compare(0, 7, "pvxnrkd") != 0 || b.compare(b.size() - 8, 8, "ENDINDEX") != 0)
        return f;
    f.videoCodec = uint8_t(b[7]);
    f.audioCodec = uint8_t(b[8]);
    f.width = LE16(b, 9);
    f.height = LE16(b, 11);
    f.fps = uint8_t(b[34]);
    const uint32_t n = LE32(b, b.size() - 12);
    const size_t begin = b.size() - (16 * size_t(n) + 22);
    std::vector<uint64_t> keyOffsets;
    for (size_t at = 35; at + 12 <= begin;) {
        uint32_t word = LE32(b, at);
        if (word & 1) {
            ++f.audioFrames;
        } else {
            bool key = (word >> 2 & 15) == 7;
            if (f.videoFrames == 0) f.firstIsKey = key;
            if (LE16(b, at + 4) != f.width || LE16(b, at + 6) != f.height) f.framesOfHeaderSize = false;
            uint32_t ts = LE32(b, at + 8);
            if (!f.videoTimestamps.empty() && ts <= f.videoTimestamps.back()) f.timestampsRise = false;
            f.videoTimestamps.push_back(ts);
            ++f.videoFrames;
            if (key) {
                ++f.keyFrames;
                keyOffsets.push_back(at);
            }
        }
        at += 12 + (word >> 12);
    }
    f.indexMatches = b.compare(begin, 10, "BEGININDEX") == 0 && keyOffsets.size() == n;
    for (uint32_t i = 0; f.indexMatches && i < n; ++i)
        f.indexMatches = LE32(b, begin + 10 + 16 * i) == keyOffsets[i];
    return f;
}

// --- fixture ----------------------------------------------------------------------------------

class StreamClientTest : public ::testing::Test {
protected:
    StreamClientTest() {
        setenv("PX_AUDIO", "null", 0);  // a played file's sound goes to no device of the machine
        NET_Startup(0, 0, OnClientEvent, 0);
        NET_SetWaitTime(5, 1, 0);
        dir_ = fs::temp_directory_path() / ("stream_client_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        config_.main_width = 320;
        config_.main_height = 180;
        config_.sub_width = 160;
        config_.sub_height = 96;
        config_.fps = 25;
        config_.sd_folder = (dir_ / "card").string();
        fs::create_directories(config_.sd_folder);
    }
    ~StreamClientTest() override {
        if (pacer_) pacer_->RunLibraryFreely();
        for (NET_CLIENT c : clients_) NET_ClientStop(c);
        cameras_.clear();
        NET_Cleanup();  // as a host does last: stops the library's own threads
        fs::remove_all(dir_);
    }

    // clock: the camera's time, real unless a test paces the camera itself.
    camsim::Camera& AddCamera(const camsim::FaultSettings& faults = {}, camsim::Clock* clock = nullptr) {
        cameras_.push_back(
            std::make_unique<camsim::Camera>(config_, media_, clock ? *clock : clock_, faults, 1704448800));
        transport_.AddCamera(*cameras_.back());
        return *cameras_.back();
    }

    ClientStartParams Params(uint32_t streamIndex = 0) {
        ClientStartParams p{};
        p.userData = ++lastUser_;
        p.kind = 1;
        p.deviceType = 5;
        p.streamIndex = streamIndex;
        std::strcpy(p.deviceId, config_.did.c_str());
        std::strcpy(p.user, config_.user.c_str());
        std::strcpy(p.password, config_.password.c_str());
        return p;
    }

    NET_CLIENT Start(uint32_t streamIndex = 0) {
        ClientStartParams p = Params(streamIndex);
        return Track(NET_ClientStart(&p), p);
    }
    NET_CLIENT Track(NET_CLIENT c, const ClientStartParams& p) {
        if (c) {
            clients_.push_back(c);
            users_[c] = p.userData;
        }
        return c;
    }
    bool WaitFor(NET_CLIENT c, std::vector<std::pair<int, int>> expected) {
        return gEvents.WaitFor(users_[c], expected);
    }
    std::vector<int> Values(NET_CLIENT c, int kind) { return gEvents.Values(users_[c], kind); }
    // The client's state events and why its attempts failed, in order.
    std::vector<std::pair<int, int>> Sequence(NET_CLIENT c) { return gEvents.Sequence(users_[c], {1, 8}); }
    void Stop(NET_CLIENT c) {
        NET_ClientStop(c);
        std::erase(clients_, c);
    }

    std::vector<std::string> CommandsWith(const std::string& part) {
        std::vector<std::string> out;
        for (const std::string& c : transport_.Commands())
            if (c.find(part) != std::string::npos) out.push_back(c);
        return out;
    }

    std::string Path(const std::string& name) { return (dir_ / "Record" / name).string(); }

    // Cameras on deviceClock_ send as fast as the library takes their media (see CameraPacer);
    // with libraryOnVirtualTime the library's clock moves with theirs, so that lengths of
    // recordings are counted in the media delivered.
    void PaceCameras(int streams, bool libraryOnVirtualTime) {
        if (libraryOnVirtualTime) scopedLibraryClock_.emplace(libraryClock_);
        pacer_ = std::make_unique<CameraPacer>(deviceClock_, transport_, streams, nullptr,
                                               libraryOnVirtualTime ? &libraryClock_ : nullptr);
    }

    camsim::SteadyClock clock_;
    camsim::VirtualClock deviceClock_;
    camsim::MediaLibrary media_{{1, ""}};
    camsim::CameraConfig config_;
    CamsimTransport transport_;
    std::vector<std::unique_ptr<camsim::Camera>> cameras_;
    std::vector<NET_CLIENT> clients_;
    std::map<NET_CLIENT, uint32_t> users_;
    static inline uint32_t lastUser_ = 0;  // process-wide: events of earlier tests never match
    fs::path dir_;
    // Outlive the library's threads, which the destructor ends.
    px::VirtualClock libraryClock_;
    std::optional<px::ScopedClock> scopedLibraryClock_;
    std::unique_ptr<CameraPacer> pacer_;
};

TEST_F(StreamClientTest, StreamingStartsAndStopsWithTheStreamCommands) {
    AddCamera();
    struct Case {
        uint32_t index;
        int video;
    };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{7, 1}}) {
        const size_t before = transport_.Commands().size();
        NET_CLIENT client = Start(c.index);
        ASSERT_NE(client, nullptr);
        ASSERT_TRUE(WaitFor(client, {{1, 1}, {1, 0}}));
        EXPECT_EQ(NET_GetClientState(client), 0);
        EXPECT_EQ(NET_ClientGetStreamType(client), int(c.index));
        Stop(client);
        EXPECT_EQ(Values(client, 1), (std::vector<int>{1, 0, 3}));
        std::vector<std::string> sent = transport_.Commands();
        ASSERT_EQ(sent.size(), before + 2);
        EXPECT_EQ(sent[before], R"({"pro":"stream","cmd":111,"user":"admin","pwd":"admin","video":)" +
                                    std::to_string(c.video) + R"(,"audio":1})");
        EXPECT_EQ(sent[before + 1],
                  R"({"pro":"stream","cmd":111,"user":"admin","pwd":"admin","video":-1,"audio":-1})");
    }
}

TEST_F(StreamClientTest, P2PModeTellsARelayedSession) {
    AddCamera();
    for (auto [address, mode] : {std::pair{"127.0.0.1", 0}, {"127.77.0.1", 1}, {"127.77.0.2", 1}}) {
        transport_.SetRemoteAddress(address);
        NET_CLIENT client = Start();
        ASSERT_TRUE(WaitFor(client, {{1, 0}}));
        EXPECT_EQ(NET_KEGetP2PMode(client), mode) << address;
        Stop(client);
    }
}

TEST_F(StreamClientTest, RefusedStreamIsRetriedThenGivenUp) {
    camsim::FaultSettings faults;
    faults.refuse_stream = true;
    AddCamera(faults);
    NET_CLIENT client = Start();
    ASSERT_TRUE(WaitFor(client, {{1, 5}}));
    EXPECT_EQ(Values(client, 1), (std::vector<int>{1, 6, 4, 1, 6, 5}));
    EXPECT_EQ(NET_GetClientState(client), 5);
}

TEST_F(StreamClientTest, UnlimitedRetriesGoOnUntilTheClientStops) {
    NET_SetWaitTime(5, -1, 0);
    camsim::FaultSettings faults;
    faults.refuse_stream = true;
    AddCamera(faults);
    NET_CLIENT client = Start();
    ASSERT_TRUE(WaitFor(client, {{1, 6}, {1, 4}, {1, 6}, {1, 4}, {1, 6}, {1, 4}, {1, 6}}));
    Stop(client);
    const std::vector<int> states = Values(client, 1);
    EXPECT_EQ(std::count(states.begin(), states.end(), 5), 0);
    EXPECT_EQ(states.back(), 3);
}

TEST_F(StreamClientTest, UnreachableDeviceWithoutRetriesGivesUpAtOnce) {
    NET_SetWaitTime(5, 0, 0);
    NET_CLIENT client = Start();  // no camera has this DID
    ASSERT_TRUE(WaitFor(client, {{1, 5}}));
    EXPECT_EQ(Sequence(client),
              (std::vector<std::pair<int, int>>{{1, 1}, {8, NET_LINK_UNREACHABLE}, {1, 5}}));
}

// An attempt that fails for another reason than a refusal tells why (kind 8) before the state that
// follows it, so that a host can say more than "not reached".
TEST_F(StreamClientTest, FailedAttemptsTellWhyBeforeTheirState) {
    struct Case {
        const char* did;
        camsim::MessageFault reply;
        int link;
    } cases[] = {
        {"LINK-000001-GARBAGE", camsim::MessageFault::kGarbage, NET_LINK_NOT_JSON},
        {"LINK-000002-OVERSIZE", camsim::MessageFault::kOversize, NET_LINK_ANSWER_TOO_LONG},
        {"LINK-000003-TRUNCATED", camsim::MessageFault::kTruncated, NET_LINK_BROKEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.did);
        config_.did = c.did;
        camsim::FaultSettings faults;
        faults.reply = c.reply;
        AddCamera(faults);
        NET_CLIENT client = Start();
        ASSERT_TRUE(WaitFor(client, {{1, 5}}));
        EXPECT_EQ(Sequence(client), (std::vector<std::pair<int, int>>{
                                        {1, 1}, {8, c.link}, {1, 4}, {1, 1}, {8, c.link}, {1, 5}}));
        Stop(client);
    }
}

TEST_F(StreamClientTest, LostStreamIsReconnectedBeyondTheRetryCount) {
    camsim::FaultSettings faults;
    faults.drop_after_ms = 300;  // of the camera's time, which passes as the stream is taken
    PaceCameras(2, false);
    AddCamera(faults, &deviceClock_);
    NET_CLIENT client = Start();
    ASSERT_TRUE(WaitFor(client, {{1, 0}, {1, 3}, {1, 1}, {1, 0}, {1, 3}, {1, 1}, {1, 0}}));
    Stop(client);
}

TEST_F(StreamClientTest, RecordingsSplitAtTheirLengthAndCarryTheStreamsFormat) {
    PaceCameras(1, true);
    AddCamera({}, &deviceClock_);
    NET_CLIENT client = Start(1);
    ASSERT_TRUE(WaitFor(client, {{1, 0}}));
    // The host starts the next file when one reaches its length.
    int files = 0;
    const uint32_t user = users_[client];
    gEvents.OnEvent([&](Event e) {
        if (e.user == user && e.kind == 6 && e.value == 4 && ++files < 2)
            NET_ClientStartRecord(client, Path("b.h265").c_str(), 2);
    });
    ASSERT_EQ(NET_ClientStartRecord(client, Path("a.h265").c_str(), 2), 1);
    EXPECT_EQ(NET_ClientIsRecording(client), 1);
    ASSERT_TRUE(WaitFor(client, {{6, 0}, {6, 1}, {6, 4}, {6, 0}, {6, 1}, {6, 4}}));
    gEvents.OnEvent(nullptr);
    EXPECT_EQ(NET_ClientIsRecording(client), 0);
    for (const char* name : {"a.h265", "b.h265"}) {
        RecordedFile f = ParseRecordFile(Path(name));
        SCOPED_TRACE(name);
        EXPECT_EQ(f.videoCodec, 96);
        EXPECT_EQ(f.audioCodec, 1);
        EXPECT_EQ(f.width, 160);
        EXPECT_EQ(f.height, 96);
        EXPECT_EQ(f.fps, 25);
        EXPECT_TRUE(f.firstIsKey);
        EXPECT_TRUE(f.indexMatches);
        EXPECT_TRUE(f.timestampsRise);
        // From a key frame to the length: at least a second of the 25 fps stream with its sound.
        EXPECT_GE(f.videoFrames, 10);
        EXPECT_GT(f.audioFrames, 0);
    }
    pacer_->RunLibraryFreely();
    ClientParam param{};
    ASSERT_EQ(NET_GetClientParam(client, &param), 1);
    EXPECT_EQ(param.width, 160);
    EXPECT_EQ(param.videoCodec, 96);
    EXPECT_EQ(param.audioCodec, 1);

    // A client playing one of the files records nothing.
    NET_CLIENT file = NET_OpenFile(Path("a.h265").c_str(), 0, 0, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(NET_ClientStartRecord(file, Path("c.h265").c_str(), 0), 0);
    EXPECT_EQ(NET_ClientStartAlarmRecord(file, Path("d.h265").c_str(), 0), 0);
    EXPECT_EQ(NET_ClientIsRecording(file), 0);
    NET_CloseFile(file);
    EXPECT_FALSE(fs::exists(Path("c.h265")));
    EXPECT_FALSE(fs::exists(Path("d.h265")));
}

TEST_F(StreamClientTest, ReconnectionWithTheSameFormatKeepsRecording) {
    camsim::FaultSettings faults;
    faults.drop_after_ms = 1500;
    AddCamera(faults);
    NET_CLIENT client = Start(1);
    ASSERT_TRUE(WaitFor(client, {{1, 0}}));
    ASSERT_EQ(NET_ClientStartRecord(client, Path("long.h265").c_str(), 0), 1);
    ASSERT_TRUE(WaitFor(client, {{6, 0}, {1, 3}, {1, 0}, {1, 3}, {1, 0}}));
    EXPECT_EQ(NET_ClientIsRecording(client), 1);
    NET_ClientStopRecord(client);
    EXPECT_EQ(Values(client, 6), (std::vector<int>{0, 1}));
    RecordedFile f = ParseRecordFile(Path("long.h265"));
    EXPECT_TRUE(f.indexMatches);
    EXPECT_GE(f.keyFrames, 2);
}

// The second connection brings HEVC, or the other stream's picture size: both files end at its
// first key frame, and their headers still describe the first connection's H.264 320 x 180
// frames, whatever the receivers learnt of the new stream before its format was checked.
TEST_F(StreamClientTest, FormatChangeOnReconnectionEndsBothRecordings) {
    struct Case {
        const char* did;
        bool codec, size;
    } cases[] = {{"FMTC-000001-CODEC", true, false}, {"FMTC-000002-SIZE", false, true}};
    PaceCameras(2, false);  // each session streams and waits for its drop
    for (const Case& c : cases) {
        SCOPED_TRACE(c.did);
        config_.did = c.did;
        camsim::FaultSettings faults;
        faults.drop_after_ms = 1500;
        faults.alternate_codec = c.codec;
        faults.alternate_size = c.size;
        AddCamera(faults, &deviceClock_);
        NET_CLIENT client = Start(0);
        ASSERT_TRUE(WaitFor(client, {{1, 0}}));
        const std::string normal = Path(std::string(c.did) + "n.h265"),
                          alarm = Path(std::string(c.did) + "a.h265");
        ASSERT_EQ(NET_ClientStartRecord(client, normal.c_str(), 0), 1);
        ASSERT_EQ(NET_ClientStartAlarmRecord(client, alarm.c_str(), 600), 1);
        ASSERT_TRUE(WaitFor(client, {{1, 3}, {1, 0}, {6, 1}, {6, 4}, {6, 3}, {6, 5}}));
        for (const std::string& path : {normal, alarm}) {
            RecordedFile f = ParseRecordFile(path);
            EXPECT_TRUE(f.indexMatches);
            EXPECT_EQ(f.videoCodec, 96);
            EXPECT_EQ(f.audioCodec, 1);
            EXPECT_EQ(f.width, 320);
            EXPECT_EQ(f.height, 180);
            EXPECT_TRUE(f.framesOfHeaderSize);
        }
        Stop(client);
    }
}

// The first video message of the stream is bad. A frame too long for the receiver, or too short
// for its frame information, is passed over and the stream stays; bytes that are no message at
// all (a length of gigabytes) leave the channel out of step: the stream is lost and comes back.
TEST_F(StreamClientTest, BadVideoMessagesCostAFrameOrAReconnection) {
    struct Case {
        camsim::MessageFault fault;
        const char* did;
        std::vector<std::pair<int, int>> states;
    } cases[] = {
        {camsim::MessageFault::kOversize, "BADV-000001-MSG", {{1, 1}, {1, 0}}},
        {camsim::MessageFault::kTruncated, "BADV-000002-MSG", {{1, 1}, {1, 0}}},
        {camsim::MessageFault::kGarbage, "BADV-000003-MSG", {{1, 1}, {1, 0}, {1, 3}, {1, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.did);
        config_.did = c.did;
        camsim::FaultSettings faults;
        faults.media = c.fault;
        AddCamera(faults);
        NET_CLIENT client = Start(1);
        ASSERT_TRUE(WaitFor(client, c.states));
        const std::string path = Path(std::string(c.did) + ".h265");
        ASSERT_EQ(NET_ClientStartRecord(client, path.c_str(), 1), 1);
        ASSERT_TRUE(WaitFor(client, {{6, 0}, {6, 1}, {6, 4}}));
        std::vector<std::pair<int, int>> seen;
        for (int state : Values(client, 1)) seen.push_back({1, state});
        EXPECT_EQ(seen, c.states);
        EXPECT_TRUE(ParseRecordFile(path).indexMatches);
        Stop(client);
    }
}

TEST_F(StreamClientTest, StopWhileTheDeviceNeverAnswersReturnsPromptly) {
    camsim::FaultSettings faults;
    faults.stall_ms = -1;
    AddCamera(faults);
    NET_CLIENT client = Start();
    ASSERT_TRUE(WaitFor(client, {{1, 1}}));
    const auto begin = std::chrono::steady_clock::now();
    Stop(client);
    // Far below the 15 s that a command waits for its reply.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_EQ(Values(client, 1), (std::vector<int>{1, 3}));
}

TEST_F(StreamClientTest, StopOfAStreamWhoseDeviceStopsAnsweringEndsAfterTheGrace) {
    camsim::Camera& camera = AddCamera();
    NET_CLIENT client = Start(1);
    ASSERT_TRUE(WaitFor(client, {{1, 0}}));
    camera.InjectedFaults().stall_ms = -1;  // the stop command gets no answer
    const auto begin = std::chrono::steady_clock::now();
    Stop(client);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

TEST_F(StreamClientTest, RetriesWaitTheReconnectInterval) {
    px::VirtualClock clock;
    px::ScopedClock scoped(clock);
    const size_t idle = clock.TimedWaiters();
    NET_SetWaitTime(5, 1, 10);
    camsim::FaultSettings faults;
    faults.refuse_stream = true;
    AddCamera(faults);
    NET_CLIENT client = Start();
    ASSERT_TRUE(WaitFor(client, {{1, 6}}));
    clock.WaitForTimedWaiters(idle + 1);
    clock.Advance(9999);
    EXPECT_EQ(Values(client, 1), (std::vector<int>{1, 6}));
    clock.Advance(1);
    ASSERT_TRUE(WaitFor(client, {{1, 5}}));
    EXPECT_EQ(Values(client, 1), (std::vector<int>{1, 6, 4, 1, 6, 5}));
    Stop(client);
    NET_Cleanup();  // the library's own threads wait on this clock: end them before it goes
}

TEST_F(StreamClientTest, RemotePlaybackIsRecordedAndPausedByState) {
    WriteSdClip(config_.sd_folder, {2024, 1, 5, 10, 0, 0}, 3, 0,
                *media_.Video({camsim::VideoCodec::kH264, 320, 180, 25}),
                *media_.Audio(camsim::AudioCodec::kAlaw));
    AddCamera();
    ClientStartParams p = Params();
    NET_CLIENT client = Track(NET_TUTKRemoteReplay(&p, "2024-01-05 10:00:01", 0), p);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(WaitFor(client, {{1, 0}}));
    EXPECT_EQ(
        CommandsWith("get_record_stream"),
        std::vector<std::string>{
            R"({"pro":"get_record_stream","cmd":117,"user":"admin","pwd":"admin","start_time":"2024-01-05 10:00:01"})"});
    ASSERT_EQ(NET_ClientStartRecord(client, Path("remote.h265").c_str(), 1), 1);
    ASSERT_TRUE(WaitFor(client, {{6, 0}, {6, 1}, {6, 4}}));
    RecordedFile f = ParseRecordFile(Path("remote.h265"));
    EXPECT_TRUE(f.firstIsKey);
    EXPECT_TRUE(f.indexMatches);
    EXPECT_EQ(f.width, 320);

    // Pausing twice sends one toggle; continuing sends the second.
    EXPECT_EQ(NET_TUTKRemoteReplayPause(client, 1), 1);
    EXPECT_EQ(NET_TUTKRemoteReplayPause(client, 1), 1);
    EXPECT_EQ(CommandsWith("set_record_stream_pause").size(), 1u);
    EXPECT_EQ(NET_TUTKRemoteReplayPause(client, 0), 1);
    EXPECT_EQ(NET_TUTKRemoteReplayPause(client, 0), 1);
    EXPECT_EQ(CommandsWith("set_record_stream_pause").size(), 2u);
    Stop(client);
    EXPECT_EQ(CommandsWith("set_record_stream_stop").size(), 1u);
}

// The position of a device's recording is that of the picture shown, in seconds from the first
// frame of each request. The camera sends on virtual time, so the last frame sent is known; a
// lost stream requests the recording anew, and its position starts again.
TEST_F(StreamClientTest, RemotePlaybackPositionFollowsTheRecordingsTimestamps) {
    WriteSdClip(config_.sd_folder, {2024, 1, 5, 10, 0, 0}, 8, 0,
                *media_.Video({camsim::VideoCodec::kH264, 320, 180, 25}),
                *media_.Audio(camsim::AudioCodec::kAlaw));
    camsim::FaultSettings faults;
    faults.drop_after_ms = 3000;  // of the camera's time
    AddCamera(faults, &deviceClock_);
    ClientStartParams p = Params();
    p.viewOn = 1;
    // At twice the speed, for a shorter test.
    NET_CLIENT client = Track(NET_TUTKRemoteReplay(&p, "2024-01-05 10:00:01", 1), p);
    ASSERT_NE(client, nullptr);
    auto waitForPosition = [&](int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (NET_ReplayCurTime(client) != seconds && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return NET_ReplayCurTime(client) == seconds;
    };
    ASSERT_TRUE(WaitFor(client, {{1, 0}}));
    // The camera has sent the first frame and waits for the next one's time (and for the drop).
    ASSERT_TRUE(deviceClock_.AwaitWaiters(2, 20000));
    deviceClock_.Advance(2500);  // frames up to 2.5 s after the first
    EXPECT_TRUE(waitForPosition(2)) << NET_ReplayCurTime(client);

    deviceClock_.Advance(500);  // the session drops
    ASSERT_TRUE(WaitFor(client, {{1, 0}, {1, 3}, {1, 1}, {1, 0}}));
    EXPECT_EQ(CommandsWith("get_record_stream").size(), 2u);
    EXPECT_TRUE(waitForPosition(0)) << NET_ReplayCurTime(client);  // the first frame again
    deviceClock_.Advance(1500);
    EXPECT_TRUE(waitForPosition(1)) << NET_ReplayCurTime(client);
    EXPECT_EQ(NET_ReplayTotalTime(client), 0);
}

// The frames of a device's recording carry timestamps, so the receiver counts the display's
// queue in frames: about half a second of them, as for a live stream. The library runs on
// virtual time that the test leaves standing, so the display holds its first picture and the
// receiver waits once the queue is full.
TEST_F(StreamClientTest, RemotePlaybackQueuesAboutHalfASecondOfFrames) {
    WriteSdClip(config_.sd_folder, {2024, 1, 5, 10, 0, 0}, 4, 0,
                *media_.Video({camsim::VideoCodec::kH264, 320, 180, 25}),
                *media_.Audio(camsim::AudioCodec::kAlaw));
    AddCamera({}, &deviceClock_);
    px::VirtualClock clock;
    px::ScopedClock scoped(clock);
    ClientStartParams p = Params();
    p.viewOn = 1;
    NET_CLIENT client = Track(NET_TUTKRemoteReplay(&p, "2024-01-05 10:00:00", 0), p);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(WaitFor(client, {{1, 0}}));
    ASSERT_TRUE(deviceClock_.AwaitWaiters(1, 20000));
    deviceClock_.Advance(3000);  // 75 frames sent at once
    // Both wait on the standing clock: the display for its next picture's time, the receiver for
    // room in the queue (a receiver that never waits takes all the frames).
    pallox::CIConduit& queue = pallox::ClientSession::From(client)->videoConduit;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (clock.TimedWaiters() < 2 && queue.FrameCount() < 75 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(clock.TimedWaiters(), 2u);
    // 13 frames of 40 ms (put while at most 500 ms are queued), or 12 when the display took its
    // picture only after the queue had filled.
    EXPECT_GE(queue.FrameCount(), 12u);
    EXPECT_LE(queue.FrameCount(), 13u);

    // The threads wait on virtual time: it runs while they stop.
    std::atomic<bool> stopped{false};
    std::thread ticker([&] {
        while (!stopped) {
            clock.Advance(10);
            std::this_thread::yield();
        }
    });
    Stop(client);
    NET_Cleanup();  // the library's own threads wait on this clock: end them before it goes
    stopped = true;
    ticker.join();
}

TEST_F(StreamClientTest, StoppingAClientLeavesAnotherClientsSound) {
    AddCamera();
    NET_CLIENT a = Start(0), b = Start(1);
    ASSERT_TRUE(WaitFor(a, {{1, 0}}));
    ASSERT_TRUE(WaitFor(b, {{1, 0}}));
    pallox::SharedAudio& audio = pallox::SharedAudio::Instance();
    audio.SetAudible(pallox::ClientSession::From(a));
    const uint8_t frame[8] = {};
    audio.Conduit().PutFrame(frame, 8, 20, 0);
    Stop(b);
    EXPECT_TRUE(audio.IsAudible(pallox::ClientSession::From(a)));
    EXPECT_GT(audio.Conduit().BytesStored(), 0u);
    Stop(a);
    EXPECT_FALSE(audio.IsAudible(pallox::ClientSession::From(a)));
    EXPECT_EQ(audio.Conduit().BytesStored(), 0u);
}

TEST_F(StreamClientTest, TextFieldsOfTheStartRecordAreTerminated) {
    NET_SetWaitTime(5, 0, 0);
    ClientStartParams p = Params();
    std::memset(p.deviceId, 'D', sizeof p.deviceId);
    std::memset(p.user, 'u', sizeof p.user);
    std::memset(p.password, 'p', sizeof p.password);
    NET_CLIENT client = Track(NET_ClientStart(&p), p);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(WaitFor(client, {{1, 5}}));
    ASSERT_EQ(transport_.Connects().size(), 1u);
    EXPECT_EQ(transport_.Connects()[0], std::string(160, 'D'));
}

TEST_F(StreamClientTest, ClientsThatCannotBeMade) {
    ClientStartParams p = Params();
    p.kind = 2;
    EXPECT_EQ(NET_ClientStart(&p), nullptr);
    p = Params();
    p.deviceType = 4;
    EXPECT_EQ(NET_ClientStart(&p), nullptr);
    EXPECT_EQ(NET_ClientStart(nullptr), nullptr);
    EXPECT_EQ(NET_ClientStop(nullptr), 0);
    EXPECT_EQ(NET_GetClientState(nullptr), 0xFFFF);
    EXPECT_EQ(NET_KEGetP2PMode(nullptr), 1);
    EXPECT_EQ(NET_ClientStartRecord(nullptr, "x", 1), 0);
}

}  // namespace
