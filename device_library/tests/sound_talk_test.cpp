// Live sound and talk against in-process camsim cameras on test audio devices: what the output
// device plays is the decoded sound of the audible client, play and stop requests act on the
// client they name, and the talk frames a camera receives are the A-law of the microphone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Pallox.h"
#include "audio_backends.h"
#include "audio_device.h"
#include "camera_pacer.h"
#include "camsim/camera.h"
#include "camsim/media.h"
#include "camsim_transport.h"
#include "codecs/aac_decoder.h"
#include "codecs/g711.h"
#include "ke_trans.h"
#include "p2p_transport.h"
#include "shared_audio.h"
#include "volumes.h"
#include "winclock.h"

namespace {

using Bytes = std::vector<uint8_t>;
using pallox::testing::CameraPacer;
using pallox::testing::CamsimTransport;

// The PCM that `count` frames of the camera's sound loop decode to, from frame `first` on
// (wrapping round the loop) with a fresh decoder.
Bytes Decoded(const camsim::AudioLoop& loop, size_t first, size_t count) {
    Bytes out;
    AacDecoder* aac = AacInitDecoder();
    G711State g711;
    g711.law = loop.codec == camsim::AudioCodec::kAlaw ? 'a' : 'u';
    G711InitDecoder(&g711);
    for (size_t i = 0; i < count; ++i) {
        const Bytes& f = loop.frames[(first + i) % loop.frames.size()];
        std::vector<int16_t> pcm(2048);
        size_t samples = 0;
        if (loop.codec == camsim::AudioCodec::kAac) {
            // One ADTS frame per raw block: MPEG-2 LC, 16000 Hz (index 8), mono.
            const size_t raw = f.size() - 4, length = raw + 7;
            Bytes adts = {0xFF,
                          0xF9,
                          0x60,
                          uint8_t(0x40 | (length >> 11 & 3)),
                          uint8_t(length >> 3),
                          uint8_t((length & 7) << 5 | 0x1F),
                          0xFC};
            adts.insert(adts.end(), f.begin() + 4, f.end());
            const uint8_t* in = adts.data();
            int left = int(adts.size());
            EXPECT_EQ(AacDecode(aac, &in, &left, pcm.data(), int(pcm.size())), AAC_OK);
            samples = 1024;
        } else {
            uint16_t n = 0;
            G711Decode(&g711, f.data(), uint16_t(f.size()), pcm.data(), &n);
            samples = n;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
        out.insert(out.end(), bytes, bytes + 2 * samples);
    }
    AacFreeDecoder(aac);
    return out;
}

// Whether played begins with `count` consecutive frames of the loop, decoded from a fresh state.
bool PlaysAFreshRunOfTheLoop(const Bytes& played, const camsim::AudioLoop& loop, size_t count) {
    for (size_t first = 0; first < loop.frames.size(); ++first) {
        const Bytes expected = Decoded(loop, first, count);
        if (played.size() >= expected.size() && std::equal(expected.begin(), expected.end(), played.begin()))
            return true;
    }
    return false;
}

class SoundTalkTest : public ::testing::Test {
protected:
    SoundTalkTest() { NET_Startup(0, 0, nullptr, 0); }
    ~SoundTalkTest() override {
        for (NET_CLIENT c : clients_) NET_ClientStop(c);
        cameras_.clear();
        NET_Cleanup();  // as a host does last: stops the library's own threads
    }

    // clock: the camera's time, real unless the test paces the camera.
    camsim::Camera& AddCamera(const std::string& did, camsim::AudioCodec audio,
                              camsim::Clock* clock = nullptr) {
        camsim::CameraConfig config;
        config.did = did;
        config.audio = audio;
        config.main_width = 160;
        config.main_height = 96;
        config.sub_width = 160;
        config.sub_height = 96;
        cameras_.push_back(std::make_unique<camsim::Camera>(config, media_, clock ? *clock : clock_));
        transport_.AddCamera(*cameras_.back());
        return *cameras_.back();
    }

    NET_CLIENT Start(const std::string& did) {
        ClientStartParams p{};
        p.kind = 1;
        p.deviceType = 5;
        p.streamIndex = 1;
        std::strcpy(p.deviceId, did.c_str());
        std::strcpy(p.user, "admin");
        std::strcpy(p.password, "admin");
        NET_CLIENT c = NET_ClientStart(&p);
        if (c) clients_.push_back(c);
        return c;
    }

    // What the output device has played of the supplied sound once it holds at least `bytes`.
    static Bytes PlayedAtLeast(const px::media::Recording& output, size_t bytes) {
        for (int turn = 0; turn < 100 && output.Bytes().size() < bytes; ++turn)
            if (!output.WaitForPlayed(output.PlayedBytes() + 1600)) break;
        return output.Bytes();
    }

    // Cameras on pacedClock_ send their sound a step at a time once the player has taken all that
    // came before and the output device has played all that its clock made due, and the output
    // device plays a step in the same time: nothing queues up to be dropped as stale or for want
    // of buffers, however slow the machine.
    CameraPacer& PaceCameras(int streams) {
        pacer_ = std::make_unique<CameraPacer>(
            pacedClock_, transport_, streams,
            [this] {
                return pallox::SharedAudio::Instance().Conduit().BytesStored() == 0 && OutputsInStep();
            },
            &outputClock_);
        return *pacer_;
    }

    // Every open output device waits for its next period: a device thread that lags behind its
    // clock would let the player's buffers fill up while the cameras send on.
    bool OutputsInStep() const {
        const auto outputs = backend_.Outputs();
        const auto open =
            std::ranges::count_if(outputs, [](const auto& output) { return !output->Closed(); });
        return outputClock_.WaitsAhead() >= static_cast<size_t>(open);
    }

    std::vector<std::string> CommandsWith(const std::string& part) {
        std::vector<std::string> out;
        for (const std::string& c : transport_.Commands())
            if (c.find(part) != std::string::npos) out.push_back(c);
        return out;
    }

    // The output device plays on the cameras' paced time: what it is sent, it plays in step.
    px::VirtualClock outputClock_;
    px::media::RecordingAudioBackend backend_{&outputClock_};
    px::media::ScopedAudioBackend installed_{backend_};
    camsim::SteadyClock clock_;
    camsim::MediaLibrary media_{{1, ""}};
    CamsimTransport transport_;
    std::vector<std::unique_ptr<camsim::Camera>> cameras_;
    std::vector<NET_CLIENT> clients_;
    camsim::VirtualClock pacedClock_;
    std::unique_ptr<CameraPacer> pacer_;  // reads transport_: goes first
};

// The play request comes before the first sound frame: the player waits for it.
TEST_F(SoundTalkTest, LiveSoundIsTheDecodedSoundOfTheCamera) {
    struct Case {
        const char* did;
        camsim::AudioCodec codec;
        uint32_t rate;
        size_t frames;
    };
    for (const Case c : {Case{"CAMS-000001-ALAWX", camsim::AudioCodec::kAlaw, 8000, 40},
                         Case{"CAMS-000002-AACXX", camsim::AudioCodec::kAac, 16000, 20}}) {
        SCOPED_TRACE(c.did);
        PaceCameras(1);
        AddCamera(c.did, c.codec, &pacedClock_);
        const size_t outputsBefore = backend_.Outputs().size();
        NET_CLIENT client = Start(c.did);
        ASSERT_NE(client, nullptr);
        ASSERT_EQ(NET_ClientPlayAudio(client), 1);
        EXPECT_EQ(NET_ClientIsSounding(client), 1);
        auto output = backend_.WaitForOutput(outputsBefore + 1);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->format.sampleRate, c.rate);
        const camsim::AudioLoop& loop = *media_.Audio(c.codec);
        const Bytes played = PlayedAtLeast(*output, Decoded(loop, 0, c.frames).size());
        EXPECT_TRUE(PlaysAFreshRunOfTheLoop(played, loop, c.frames));
        NET_ClientStopAudio(client);
        EXPECT_TRUE(output->WaitForClosed());
        EXPECT_EQ(NET_ClientIsSounding(client), 0);
        NET_ClientStop(client);  // only the next case's camera streams on the paced clock
        std::erase(clients_, client);
    }
}

TEST_F(SoundTalkTest, PlayingAnotherClientSilencesTheFirst) {
    PaceCameras(2);
    AddCamera("CAMS-000001-ALAWX", camsim::AudioCodec::kAlaw, &pacedClock_);
    AddCamera("CAMS-000003-ULAWX", camsim::AudioCodec::kUlaw, &pacedClock_);
    NET_CLIENT a = Start("CAMS-000001-ALAWX"), b = Start("CAMS-000003-ULAWX");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(NET_ClientPlayAudio(a), 1);
    auto first = backend_.WaitForOutput(1);
    ASSERT_NE(first, nullptr);
    const camsim::AudioLoop& alaw = *media_.Audio(camsim::AudioCodec::kAlaw);
    EXPECT_TRUE(PlaysAFreshRunOfTheLoop(PlayedAtLeast(*first, 10 * 328), alaw, 10));

    // a's receiver checked that a was audible just before the switch: its frame lands after it.
    pallox::SharedAudio& audio = pallox::SharedAudio::Instance();
    const uint32_t staleTag = audio.TagFor(a);
    ASSERT_NE(staleTag, 0u);
    ASSERT_EQ(NET_ClientPlayAudio(b), 1);
    EXPECT_EQ(audio.TagFor(a), 0u);
    ASSERT_TRUE(
        audio.Conduit().PutFrame(alaw.frames[0].data(), uint32_t(alaw.frames[0].size()), 40, staleTag));
    EXPECT_EQ(NET_ClientIsSounding(a), 0);
    EXPECT_EQ(NET_ClientIsSounding(b), 1);
    // Another codec: the output is opened anew and plays only b's sound, none of a's late frame.
    EXPECT_TRUE(first->WaitForClosed());
    auto second = backend_.WaitForOutput(2);
    ASSERT_NE(second, nullptr);
    const camsim::AudioLoop& ulaw = *media_.Audio(camsim::AudioCodec::kUlaw);
    EXPECT_TRUE(PlaysAFreshRunOfTheLoop(PlayedAtLeast(*second, 20 * 328), ulaw, 20));
}

TEST_F(SoundTalkTest, StopsActOnlyOnTheClientTheyName) {
    CameraPacer& pacer = PaceCameras(2);
    AddCamera("CAMS-000001-ALAWX", camsim::AudioCodec::kAlaw, &pacedClock_);
    NET_CLIENT a = Start("CAMS-000001-ALAWX"), b = Start("CAMS-000001-ALAWX");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(NET_ClientPlayAudio(a), 1);
    auto output = backend_.WaitForOutput(1);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(NET_ClientStopAudio(b), 1);
    ASSERT_EQ(NET_ClientStop(b), 1);
    std::erase(clients_, b);
    pacer.SetStreams(1);
    // a still plays: more of its sound reaches the device.
    const size_t before = output->Bytes().size();
    EXPECT_GT(PlayedAtLeast(*output, before + 10 * 328).size(), before + 10 * 328 - 1);
    EXPECT_FALSE(output->Closed());
    EXPECT_EQ(NET_ClientIsSounding(a), 1);

    ASSERT_EQ(NET_ClientStop(a), 1);
    std::erase(clients_, a);
    EXPECT_TRUE(output->WaitForClosed());
    EXPECT_EQ(NET_ClientStopAudio(nullptr), 0);
    EXPECT_EQ(NET_ClientPlayAudio(nullptr), 0);
    EXPECT_EQ(NET_ClientIsSounding(nullptr), 0);
}

TEST_F(SoundTalkTest, PlayingAgainAfterAStopPlaysTheClientAgain) {
    PaceCameras(1);
    AddCamera("CAMS-000001-ALAWX", camsim::AudioCodec::kAlaw, &pacedClock_);
    NET_CLIENT client = Start("CAMS-000001-ALAWX");
    ASSERT_NE(client, nullptr);
    const camsim::AudioLoop& loop = *media_.Audio(camsim::AudioCodec::kAlaw);
    for (size_t round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(NET_ClientPlayAudio(client), 1);
        EXPECT_EQ(NET_ClientIsSounding(client), 1);
        auto output = backend_.WaitForOutput(round);
        ASSERT_NE(output, nullptr);
        EXPECT_TRUE(PlaysAFreshRunOfTheLoop(PlayedAtLeast(*output, 10 * 328), loop, 10));
        ASSERT_EQ(NET_ClientStopAudio(client), 1);
        EXPECT_EQ(NET_ClientIsSounding(client), 0);
        EXPECT_TRUE(output->WaitForClosed());
    }
}

// --- talk ---------------------------------------------------------------------------------------

Bytes Alaw(const Bytes& pcm) {
    G711State state;
    state.law = 'a';
    G711InitEncoder(&state);
    std::vector<int16_t> samples(pcm.size() / 2);
    std::memcpy(samples.data(), pcm.data(), pcm.size());
    Bytes out(samples.size());
    uint16_t n = 0;
    G711Encode(&state, samples.data(), uint16_t(samples.size()), out.data(), &n);
    return out;
}

TEST_F(SoundTalkTest, TalkSendsTheMicrophoneAsAlawAfterDroppingTwoBlocks) {
    camsim::Camera& camera = AddCamera("CAMS-000001-ALAWX", camsim::AudioCodec::kAlaw);
    NET_CLIENT client = Start("CAMS-000001-ALAWX");
    ASSERT_NE(client, nullptr);
    // The microphone captures on virtual time, one 20 ms block at a time, so that a slow sender
    // never lets the capture store overwrite a block.
    px::VirtualClock captureClock;
    px::media::RecordingAudioBackend microphoneDevice(&captureClock);
    px::media::ScopedAudioBackend installed(microphoneDevice);
    constexpr size_t kBlocks = 12;
    Bytes microphone(kBlocks * 320);
    for (size_t i = 0; i < microphone.size() / 2; ++i) {
        const auto sample = int16_t((i * 977) % 20000 - 10000);
        microphone[2 * i] = uint8_t(sample);
        microphone[2 * i + 1] = uint8_t(uint16_t(sample) >> 8);
    }
    microphoneDevice.FeedCapture(microphone.data(), microphone.size());
    ASSERT_EQ(NET_ClientStartTalk(client), 1);
    // The talk stops before the microphone and its clock go, also when an assertion ends the
    // test early.
    struct StopTalkAtEnd {
        NET_CLIENT client;
        ~StopTalkAtEnd() { NET_ClientStopTalk(client); }
    } stopTalk{client};
    EXPECT_EQ(NET_ClientIsTalking(client), 1);
    // The capture paces its blocks from the time its thread starts: time moves only once it
    // waits for its first block, else the blocks would fall behind the advances.
    captureClock.WaitForTimedWaiters(1);
    for (size_t block = 0; block < kBlocks; ++block) {
        captureClock.Advance(20);
        if (block < 2) continue;
        ASSERT_TRUE(camera.WaitFor(
            [&](const camsim::CameraState& s) { return s.talk_payloads.size() >= block - 1; }, 10000));
    }
    const auto payloads = camera.Inspect([](const camsim::CameraState& s) { return s.talk_payloads; });
    ASSERT_EQ(payloads.size(), kBlocks - 2);
    for (size_t i = 0; i + 2 < kBlocks; ++i)
        EXPECT_EQ(payloads[i],
                  Alaw(Bytes(microphone.begin() + (i + 2) * 320, microphone.begin() + (i + 3) * 320)))
            << "block " << i + 2;
    // Each frame whole: header {176, code 1, talk 3}, frame info {A-law 0x008D, flags 4, zeros}.
    const std::vector<std::string> writes = transport_.TalkWrites();
    ASSERT_EQ(writes.size(), kBlocks - 2);
    Bytes head = {176, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0x8D, 0x00, 0x04};
    head.resize(28, 0);
    for (size_t i = 0; i < writes.size(); ++i) {
        const Bytes frame(writes[i].begin(), writes[i].end());
        ASSERT_EQ(frame.size(), 188u);
        EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 28), head) << "frame " << i;
        EXPECT_EQ(Bytes(frame.begin() + 28, frame.end()), payloads[i]) << "frame " << i;
    }
    // A second start stops the first talk before it asks again.
    ASSERT_EQ(NET_ClientStartTalk(client), 1);
    ASSERT_EQ(NET_ClientStopTalk(client), 1);
    EXPECT_EQ(NET_ClientIsTalking(client), 0);
    EXPECT_EQ(
        CommandsWith("talk_"),
        (std::vector<std::string>{R"({"pro":"talk_start","cmd":129})", R"({"pro":"talk_stop","cmd":130})",
                                  R"({"pro":"talk_start","cmd":129})", R"({"pro":"talk_stop","cmd":130})"}));
}

TEST_F(SoundTalkTest, TalkFailuresLeaveNoTalkRunning) {
    AddCamera("CAMS-000001-ALAWX", camsim::AudioCodec::kAlaw);
    AddCamera("CAMS-000004-QUIET", camsim::AudioCodec::kAlaw);
    NET_CLIENT client = Start("CAMS-000001-ALAWX"), quiet = Start("CAMS-000004-QUIET");
    ASSERT_TRUE(client && quiet);
    // The quiet camera's loudspeaker is off: it refuses "talk_start".
    const int session = pallox::Transport().Connect("CAMS-000004-QUIET");
    ASSERT_GE(session, 0);
    ASSERT_GT(
        pallox::SendCommand(
            session, pallox::kCodeCommand,
            R"({"pro":"get_media_parms","cmd":128,"user":"admin","pwd":"admin","audio_output_enbale":0})"),
        0);
    char reply[512];
    uint32_t code = 0;
    ASSERT_GT(pallox::ReadCommandReply(session, &code, reply, sizeof(reply)), 0);
    pallox::Transport().Close(session);

    EXPECT_EQ(NET_ClientStartTalk(quiet), 0);
    EXPECT_EQ(NET_ClientIsTalking(quiet), 0);
    EXPECT_TRUE(CommandsWith("talk_stop").empty());

    {
        // No microphone: the device had said yes, so it is told to stop again; the diagnostic
        // log tells why (other tests may write to it at the same time).
        const std::string log = px::VolumeDirectory(L'C') + "/lw_log.txt";
        const auto logged = std::filesystem::exists(log) ? std::filesystem::file_size(log) : 0;
        px::media::AbsentAudioBackend absent;
        px::media::ScopedAudioBackend installed(absent);
        EXPECT_EQ(NET_ClientStartTalk(client), 0);
        EXPECT_EQ(NET_ClientIsTalking(client), 0);
        EXPECT_EQ(CommandsWith("talk_stop").size(), 1u);
        std::ifstream in(log);
        in.seekg(std::streamoff(logged));
        const std::string added{std::istreambuf_iterator<char>(in), {}};
        EXPECT_TRUE(
            std::regex_search(added, std::regex(R"(  waveInOpen failed! error:-?\d+,\d+,uWavNum :0\n)")))
            << added;
        EXPECT_TRUE(std::regex_search(added, std::regex(R"(  WaveIn Start failed! error:-?\d+\n)"))) << added;
    }
    EXPECT_EQ(NET_ClientStopTalk(client), 1);
    EXPECT_EQ(CommandsWith("talk_stop").size(), 1u);
    EXPECT_EQ(NET_ClientStartTalk(nullptr), 0);
    EXPECT_EQ(NET_ClientStopTalk(nullptr), 0);
    EXPECT_EQ(NET_ClientIsTalking(nullptr), 0);
}

}  // namespace
