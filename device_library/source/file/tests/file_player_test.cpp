// The file player on virtual time: record files, AVIs of clip export and legacy record files;
// pace at every speed, drops when the display falls behind, pause, steps, seeks, the end of the
// file, the file's sound on a test output device, the WAV sound test, and the play exports. The
// test takes the pictures out of the video conduit itself, in place of the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include <unistd.h>

#include "Pallox.h"
#include "audio_backends.h"
#include "audio_decoder.h"
#include "client_session.h"
#include "codecs/aac_decoder.h"
#include "codecs/g711.h"
#include "damage_cases.h"
#include "display_consumer.h"
#include "file_source.h"
#include "library_state.h"
#include "sample_record.h"
#include "shared_audio.h"
#include "wave_file.h"

namespace {

using namespace pallox;
namespace fs = std::filesystem;

// A virtual clock that also tells when the threads waiting on it have blocked again after time
// moved: each of them waits with a deadline still ahead.
class SettlingClock final : public px::Clock {
public:
    uint64_t Now() const override { return clock_.Now(); }
    int64_t WallTime() const override { return clock_.WallTime(); }
    void Wait(px::Waiter& waiter, uint64_t deadline) override {
        {
            std::lock_guard lock(mutex_);
            blocked_[&waiter] = deadline;
            ++waits_;
        }
        changed_.notify_all();
        clock_.Wait(waiter, deadline);
        std::lock_guard lock(mutex_);
        blocked_.erase(&waiter);
    }
    // Until `threads` threads are blocked with deadlines ahead of now, once more than `after`
    // waits have begun.
    void Settle(uint64_t after = 0, size_t threads = 1) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            const uint64_t now = clock_.Now();
            return waits_ > after &&
                   size_t(std::count_if(blocked_.begin(), blocked_.end(),
                                        [&](const auto& b) { return b.second > now; })) >= threads;
        });
    }
    uint64_t Waits() {
        std::lock_guard lock(mutex_);
        return waits_;
    }
    void Advance(uint64_t ms) { clock_.Advance(ms); }

private:
    px::VirtualClock clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<px::Waiter*, uint64_t> blocked_;  // by deadline
    uint64_t waits_ = 0;
};

std::mutex g_eventsMutex;
std::vector<std::pair<int, int>> g_events;
void RecordEvent(NET_CLIENT, int kind, int value, uint32_t) {
    std::lock_guard lock(g_eventsMutex);
    g_events.emplace_back(kind, value);
}

using Bytes = std::vector<uint8_t>;

// The PCM the library's codecs make of sound frames as the device sent them (prefix first), from
// a fresh decoder.
Bytes DecodedSound(uint8_t codec, const std::vector<Bytes>& frames) {
    Bytes pcm;
    auto append = [&](const int16_t* samples, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            pcm.push_back(uint8_t(samples[i]));
            pcm.push_back(uint8_t(uint16_t(samples[i]) >> 8));
        }
    };
    if (codec == record::kAudioAac) {
        AacDecoder* aac = AacInitDecoder();
        for (const Bytes& frame : frames) {
            Bytes adts(7);
            CAudioDec::AdtsHeader(uint32_t(frame.size() - 4), adts.data());
            adts.insert(adts.end(), frame.begin() + 4, frame.end());
            const uint8_t* in = adts.data();
            int left = int(adts.size());
            int16_t samples[2048];
            EXPECT_EQ(AacDecode(aac, &in, &left, samples, 2048), AAC_OK);
            AacFrameInfo info;
            AacGetFrameInfo(aac, &info);
            append(samples, size_t(info.outputSamples));
        }
        AacFreeDecoder(aac);
        return pcm;
    }
    G711State g711;
    g711.law = codec == record::kAudioAlaw ? 'a' : 'u';
    G711InitDecoder(&g711);
    for (const Bytes& frame : frames) {
        int16_t samples[1024];
        uint16_t count = 0;
        G711Decode(&g711, frame.data() + 4, uint16_t(frame.size() - 4), samples, &count);
        append(samples, count);
    }
    return pcm;
}

class FilePlayerTest : public ::testing::Test {
protected:
    FilePlayerTest() {
        dir_ = fs::temp_directory_path() / ("file_player_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        Globals().clientCallback.store(RecordEvent);
        std::lock_guard lock(g_eventsMutex);
        g_events.clear();
    }
    ~FilePlayerTest() override {
        Close();
        Globals().clientCallback.store(nullptr);
        fs::remove_all(dir_);
    }

    // The pictures the display may be given, numbered.
    void Expect(std::vector<std::vector<uint8_t>> pictures) {
        pictures_ = std::move(pictures);
        frameOf_.clear();
        for (size_t k = 0; k < pictures_.size(); ++k)
            frameOf_[std::string(pictures_[k].begin(), pictures_[k].end())] = int(k);
    }
    std::string Write(const samples::SampleRecord& sample) {
        Expect(samples::SamplePictures(sample));
        std::string path =
            (dir_ / (sample.container == samples::Container::kAvi ? "sample.avi" : "sample.h265")).string();
        samples::WriteSampleRecord(path, sample, pictures_);
        return path;
    }

    // Opens the file on a session of the virtual clock; the test is the display.
    bool Open(const std::string& path, uint32_t conduitSize = 0x400000, uint32_t startSeconds = 0,
              int format = 0) {
        session_ = std::make_unique<ClientSession>(ClientKind::kFile, ClientStartParams{}, clock_);
        if (startSeconds) {
            session_->play.seekTarget = startSeconds;
            session_->play.seekPending = true;
        }
        if (!session_->videoConduit.Open(conduitSize)) return false;
        session_->source = std::make_unique<CAVSource_File>(session_->ForSource(), path, format,
                                                            [](CIConduit&) { return nullptr; });
        source_ = static_cast<CAVSource_File*>(session_->source.get());
        return source_->Open();
    }
    // Starts the opened player; `threads` wait on the clock once it has settled.
    void Launch(size_t threads = 1) {
        ASSERT_TRUE(source_->StartThread());
        started_ = true;
        clock_.Settle(0, threads);
    }
    void Start(const std::string& path, uint32_t conduitSize = 0x400000, uint32_t startSeconds = 0) {
        ASSERT_TRUE(Open(path, conduitSize, startSeconds));
        Launch();
    }
    NET_CLIENT Handle() { return session_->Handle(); }
    void Close() {
        if (source_ && started_) source_->Stop();
        if (session_) SharedAudio::Instance().SilenceIfAudible(session_.get());
        started_ = false;
        source_ = nullptr;
        session_.reset();
    }
    // Calls a play export while the player waits, and lets the player act on it.
    template <typename Export>
    int Act(Export call) {
        const uint64_t before = clock_.Waits();
        int result = call(Handle());
        clock_.Settle(before);
        return result;
    }

    // Takes every queued picture, as a display that keeps up.
    void Drain() {
        while (uint32_t length = session_->videoConduit.GetFrame(buffer_.data(), uint32_t(buffer_.size()),
                                                                 nullptr, nullptr, 0)) {
            auto it = frameOf_.find(std::string(buffer_.begin(), buffer_.begin() + length));
            shown_.push_back(it == frameOf_.end() ? -1 : it->second);
            shownAt_.push_back(NET_ReplayCurTime(Handle()));
        }
    }
    // Moves time on in 10 ms steps, the player settled after each; drains unless told not to.
    void Run(uint64_t ms, bool drain = true) {
        for (uint64_t t = 0; t < ms; t += 10) {
            clock_.Advance(10);
            clock_.Settle();
            if (drain) Drain();
        }
    }
    std::vector<int> TakeShown() {
        shownAt_.clear();
        return std::exchange(shown_, {});
    }
    int EndEvents() {
        std::lock_guard lock(g_eventsMutex);
        return int(std::count(g_events.begin(), g_events.end(), std::make_pair(7, 0)));
    }
    static std::vector<int> Range(int from, int to) {
        std::vector<int> v;
        for (int k = from; k < to; ++k) v.push_back(k);
        return v;
    }

    // The output devices run on a clock of their own: one 10 ms period of an output (once its
    // thread has taken its start time from the clock).
    void PlayPeriod(const px::media::Recording& output) {
        soundClock_.WaitForTimedWaiters(1);
        const size_t played = output.PlayedBytes();
        soundClock_.Advance(10);
        ASSERT_TRUE(output.WaitForPlayed(played + 1));
    }
    // What the output has been given once it has been given `bytes` (or, on real time, 10 s
    // have passed): its sound source may lag behind the device.
    Bytes SoundPlayed(const px::media::Recording& output, size_t bytes) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (output.Bytes().size() < bytes && std::chrono::steady_clock::now() < giveUp) PlayPeriod(output);
        return output.Bytes();
    }

    SettlingClock clock_;
    // The output devices, on a clock of their own that only PlayPeriod moves.
    px::VirtualClock soundClock_;
    px::media::RecordingAudioBackend soundDevices_{&soundClock_};
    px::media::ScopedAudioBackend installedSoundDevices_{soundDevices_};
    fs::path dir_;
    std::vector<std::vector<uint8_t>> pictures_;
    std::map<std::string, int> frameOf_;
    std::vector<int> shown_;
    std::vector<int> shownAt_;  // the position after each picture shown
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(0x100000);
    std::unique_ptr<ClientSession> session_;
    CAVSource_File* source_ = nullptr;
    bool started_ = false;
};

using samples::Container;

TEST_F(FilePlayerTest, OpensEveryContainerWithItsKeyFrames) {
    struct Case {
        Container container;
        uint8_t codec;
        bool tail;
        int version;
        int total;
        uint32_t base;
    } cases[] = {
        // Record and legacy files: key frames at 5000 ms .. 10000 ms.
        {Container::kRecord, record::kVideoH264, true, CAVSource_File::kVersionH264, 5, 5000},
        {Container::kRecord, record::kVideoH264, false, CAVSource_File::kVersionH264, 5, 5000},
        {Container::kRecord, record::kVideoHevc, true, CAVSource_File::kVersionHevc, 5, 5000},
        {Container::kRecord, record::kVideoMjpeg, false, CAVSource_File::kVersionMjpeg, 5, 5000},
        {Container::kLegacy, record::kVideoH264, false, CAVSource_File::kVersionLegacy, 5, 5000},
        // AVIs: 60 frames at 10 a second from 0 ms.
        {Container::kAvi, record::kVideoH264, false, CAVSource_File::kVersionAvi, 6, 0},
        {Container::kAvi, record::kVideoHevc, false, CAVSource_File::kVersionAvi, 6, 0},
        {Container::kAvi, record::kVideoMjpeg, false, CAVSource_File::kVersionAvi, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "container " << int(c.container) << " codec " << int(c.codec) << " tail " << c.tail);
        samples::SampleRecord sample;
        sample.container = c.container;
        sample.videoCodec = c.codec;
        sample.indexTail = c.tail;
        ASSERT_TRUE(Open(Write(sample)));
        EXPECT_EQ(source_->Version(), c.version);
        EXPECT_EQ(NET_ReplayTotalTime(Handle()), c.total);
        EXPECT_EQ(session_->play.baseTimestamp.load(), c.base);
        EXPECT_EQ(session_->stream.videoCodec.load(), c.codec);
        EXPECT_EQ(session_->stream.width.load(), 64);
        EXPECT_EQ(session_->stream.height.load(), 48);
        EXPECT_EQ(session_->stream.frameRate.load(), 10);
        Close();
    }
}

TEST_F(FilePlayerTest, RefusesWhatItCannotPlay) {
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    samples::SampleRecord sample;
    const std::string record = read(Write(sample));
    sample.videoCodec = record::kVideoHevc;
    sample.indexTail = false;
    const std::string hevcWithoutTail = read(Write(sample));
    sample = {};
    sample.container = Container::kLegacy;
    const std::string legacy = read(Write(sample));
    sample.container = Container::kAvi;
    const std::string avi = read(Write(sample));
    auto patched = [](std::string bytes, size_t at, const std::string& with) {
        return bytes.replace(at, with.size(), with);
    };
    const size_t aviIndexAt = avi.rfind("idx1");
    std::string aviWithoutKeyFrames = avi;
    for (size_t entry = aviIndexAt + 8; entry + 16 <= avi.size(); entry += 16)
        aviWithoutKeyFrames[entry + 4] = 0;
    auto wave = [](const px::media::PcmFormat& format, size_t bytes) {
        const auto header = px::media::WaveHeader(format, uint32_t(bytes));
        return std::string(header.begin(), header.end()) + std::string(bytes, '\x55');
    };
    struct Case {
        const char* name;
        std::string bytes;
        int format;
    } cases[] = {
        {"no key frame", record.substr(0, 35) + "BEGININDEX" + std::string(4, '\0') + "ENDINDEX", 0},
        {"HEVC without its index tail", hevcWithoutTail, 0},
        {"RIFF without the signature", "RIFF" + record.substr(4), 0},
        {"AVI signature damaged", patched(avi, 336, "x"), 0},
        {"AVI cut before its index", avi.substr(0, aviIndexAt), 0},
        {"AVI index without key frames", aviWithoutKeyFrames, 0},
        {"legacy file with another format", legacy, 2},
        {"legacy description damaged", patched(legacy, 8, "\x01"), 0},
        {"sound test of a record file", record, CAVSource_File::kFormatSoundTest},
        {"sound test of a 24-bit WAV file", wave({1, 8000, 24}, 600), CAVSource_File::kFormatSoundTest},
        {"sound test without samples", wave({1, 8000, 16}, 0), CAVSource_File::kFormatSoundTest},
    };
    const std::string bad = (dir_ / "bad").string();
    for (const Case& c : cases) {
        std::ofstream(bad, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_FALSE(Open(bad, 0x400000, 0, c.format)) << c.name;
        Close();
    }
    EXPECT_FALSE(Open((dir_ / "missing.h265").string()));
    Close();
    // An index count larger than the file can hold is not believed: the index is rebuilt.
    std::string huge = record;
    huge[huge.size() - 9] = char(0x7F);
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << huge;
    ASSERT_TRUE(Open(bad));
    EXPECT_EQ(NET_ReplayTotalTime(Handle()), 5);
}

TEST_F(FilePlayerTest, PacesAtTwoToThePowerOfTheSpeed) {
    samples::SampleRecord sample;
    const std::string path = Write(sample);
    for (int speed = -4; speed <= 4; ++speed) {
        Start(path);
        ASSERT_EQ(Act([&](NET_CLIENT h) { return NET_SetSpeed(h, speed); }), 1);
        Drain();
        TakeShown();
        // Frame k (100 ms apart in the file) is due k x 100 / 2^speed ms after the first.
        Act([](NET_CLIENT h) { return NET_ReplaySeek(h, 0); });
        Run(1000);
        const double perFrameMs = 100.0 / (speed >= 0 ? double(1 << speed) : 1.0 / double(1 << -speed));
        const int expected = std::min(60, int(1000 / perFrameMs) + 1);
        std::vector<int> shown = TakeShown();
        EXPECT_NEAR(double(shown.size()), double(expected), 1.0) << "speed " << speed;
        EXPECT_EQ(shown, Range(0, int(shown.size()))) << "speed " << speed;
        Close();
    }
}

TEST_F(FilePlayerTest, NormalSpeedWaitsForTheDisplayFastPlayDrops) {
    samples::SampleRecord sample;
    const std::string path = Write(sample);
    // A display that takes nothing: at speed 0 the player holds at six queued pictures.
    Start(path, 0x4000);
    Run(3000, false);
    EXPECT_EQ(session_->videoConduit.FrameCount(), 6u);
    EXPECT_EQ(EndEvents(), 0);
    Close();
    // At speed 4 it goes on to the end; what does not fit is dropped.
    Start(path, 0x4000);
    Act([](NET_CLIENT h) { return NET_SetSpeed(h, 4); });
    Run(1000, false);
    EXPECT_EQ(EndEvents(), 1);
    EXPECT_GT(session_->videoConduit.FrameCount(), 6u);
    EXPECT_LT(session_->videoConduit.FrameCount(), 60u);
}

TEST_F(FilePlayerTest, EndOfFileShowsTheLastFrameSignalsOnceAndSeekRestarts) {
    const std::pair<Container, uint8_t> files[] = {{Container::kRecord, record::kVideoH264},
                                                   {Container::kRecord, record::kVideoMjpeg},
                                                   {Container::kAvi, record::kVideoH264},
                                                   {Container::kLegacy, record::kVideoH264}};
    for (const auto& [container, codec] : files) {
        SCOPED_TRACE(::testing::Message() << "container " << int(container) << " codec " << int(codec));
        samples::SampleRecord sample;
        sample.container = container;
        sample.videoCodec = codec;
        Start(Write(sample));
        Run(7000);
        EXPECT_EQ(TakeShown(), Range(0, 60));
        EXPECT_EQ(EndEvents(), 1);
        EXPECT_EQ(NET_ReplayIsEnd(Handle()), 1);
        EXPECT_EQ(NET_ReplayCurTime(Handle()), 5);
        // A seek from the end plays again and ends again.
        ASSERT_EQ(Act([](NET_CLIENT h) { return NET_ReplaySeek(h, 4); }), 1);
        Run(200);
        EXPECT_EQ(NET_ReplayIsEnd(Handle()), 0);
        Run(2000);
        EXPECT_EQ(TakeShown(), Range(40, 60));
        EXPECT_EQ(EndEvents(), 2);
        Close();
        std::lock_guard lock(g_eventsMutex);
        g_events.clear();
    }
}

TEST_F(FilePlayerTest, SeekLandsOnTheLastKeyFrameAtOrBeforeTheTarget) {
    // Key frames every 2.5 s: at frames 0, 25 and 50.
    struct Case {
        int playFirstMs;
        int seconds;
        int firstFrame;
    } cases[] = {
        {3500, 0, 0},               // back to the start
        {500, 3, 25},               // between key frames: the one before
        {0, 5, 50},                 // the key frame at the target
        {2500, 2, 0}, {0, 99, 50},  // beyond the end: at the total
    };
    for (Container container : {Container::kRecord, Container::kAvi, Container::kLegacy}) {
        samples::SampleRecord sample;
        sample.container = container;
        sample.keyInterval = 25;
        const std::string path = Write(sample);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "container " << int(container) << " seek " << c.seconds);
            Start(path);
            Run(uint64_t(c.playFirstMs));
            TakeShown();
            ASSERT_EQ(Act([&](NET_CLIENT h) { return NET_ReplaySeek(h, c.seconds); }), 1);
            Run(150);
            std::vector<int> shown = TakeShown();
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.front(), c.firstFrame);
            // The position is the picture's (frames are 100 ms apart).
            EXPECT_EQ(NET_ReplayCurTime(Handle()), c.firstFrame / 10);
            Close();
        }
        // A start time given at open begins there.
        Start(path, 0x400000, 3);
        Run(50);
        ASSERT_FALSE(shown_.empty());
        EXPECT_EQ(shown_.front(), 25);
        Close();
        TakeShown();
    }
}

// Damage costs at most the group of pictures it hits: every picture before it, and every one from
// the next intact key frame on, is shown, each at its own place on the time line.
TEST_F(FilePlayerTest, DamageCostsAtMostTheGroupOfPicturesItHits) {
    const std::string path = (dir_ / "damaged.h265").string();
    for (const samples::DamageCase& c : samples::DamageCases()) {
        SCOPED_TRACE(c.name);
        const samples::DamagedFile damaged = samples::WriteDamaged(path, c);
        Expect(damaged.pictures);
        ASSERT_TRUE(Open(path));
        ASSERT_EQ(session_->play.baseTimestamp.load(), damaged.baseTimestamp);
        Launch();
        Run(11000);
        const std::vector<int> positions = shownAt_;
        EXPECT_EQ(TakeShown(), damaged.keptPictures);
        ASSERT_EQ(positions.size(), damaged.keptPictures.size());
        const uint32_t total = uint32_t(NET_ReplayTotalTime(Handle()));
        for (size_t i = 0; i < positions.size(); ++i) {
            const uint32_t timestamp =
                damaged.sample.firstTimestamp + uint32_t(damaged.keptPictures[i]) * 100;
            EXPECT_EQ(uint32_t(positions[i]), std::min((timestamp - damaged.baseTimestamp) / 1000, total))
                << "picture " << damaged.keptPictures[i];
        }
        EXPECT_EQ(EndEvents(), 1);
        EXPECT_EQ(NET_ReplayIsEnd(Handle()), 1);
        Close();
        std::lock_guard lock(g_eventsMutex);
        g_events.clear();
    }
}

TEST_F(FilePlayerTest, PauseStepAndSeekWhilePaused) {
    Start(Write({}));
    Run(1000);
    EXPECT_EQ(TakeShown(), Range(0, 11));
    ASSERT_EQ(Act(NET_ReplayPause), 1);
    Run(2000);
    EXPECT_TRUE(TakeShown().empty());
    // One picture per step request.
    for (int step = 0; step < 3; ++step) {
        ASSERT_EQ(Act([&](NET_CLIENT h) { return NET_ReplayStepByStep(h, 1, step > 0); }), 1);
        Run(500);
    }
    EXPECT_EQ(TakeShown(), Range(11, 14));
    // Leaving stepping returns to the pause.
    Act([](NET_CLIENT h) { return NET_ReplayStepByStep(h, 0, 0); });
    Run(500);
    EXPECT_TRUE(TakeShown().empty());
    // A seek while paused shows the picture it lands on, and nothing more.
    Act([](NET_CLIENT h) { return NET_ReplaySeek(h, 4); });
    Run(500);
    EXPECT_EQ(TakeShown(), std::vector<int>{40});
    ASSERT_EQ(Act(NET_ReplayContinue), 1);
    Run(300);
    EXPECT_EQ(TakeShown(), Range(41, 45));
}

// What the output device is given is the decoded sound of the frames played, each device prefix
// removed once (a short frame skipped), at normal speed only and never while paused.
TEST_F(FilePlayerTest, FileSoundIsTheDecodedSoundOfTheFramesPlayed) {
    struct Case {
        const char* name;
        Container container;
        uint8_t video;
        uint8_t sound;
        bool soundInHeader;
        uint32_t rate;
    } cases[] = {
        {"G.711", Container::kRecord, record::kVideoH264, record::kAudioAlaw, true, 8000},
        {"AAC", Container::kRecord, record::kVideoH264, record::kAudioAac, true, 16000},
        {"HEVC, codec from the first sound frame", Container::kRecord, record::kVideoHevc,
         record::kAudioMulaw, false, 8000},
        {"legacy", Container::kLegacy, record::kVideoH264, record::kAudioAlaw, true, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        samples::SampleRecord sample;
        sample.container = c.container;
        sample.videoCodec = c.video;
        sample.sound = true;
        sample.soundCodec = c.sound;
        sample.soundInHeader = c.soundInHeader;
        sample.shortSoundFrame = true;
        const size_t outputsBefore = soundDevices_.Outputs().size();
        ASSERT_TRUE(Open(Write(sample)));
        SharedAudio::Instance().SetAudible(session_.get());
        Launch();
        Run(1000);
        // Pictures 0 to 10 are shown, and the sound after each of them is played.
        const std::vector<int> shown = TakeShown();
        ASSERT_EQ(shown, Range(0, 11));
        const std::vector<Bytes> sounds = samples::SampleSounds(sample);
        const Bytes expected = DecodedSound(c.sound, std::vector<Bytes>(sounds.begin(), sounds.begin() + 11));
        auto output = soundDevices_.WaitForOutput(outputsBefore + 1);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->format.sampleRate, c.rate);
        EXPECT_EQ(SoundPlayed(*output, expected.size()), expected);

        // Faster, or paused: the pictures go on, the sound does not.
        Act([](NET_CLIENT h) { return NET_SetSpeed(h, 1); });
        Run(500);
        EXPECT_FALSE(TakeShown().empty());
        Act(NET_ReplayPause);
        Act(NET_SpeedNormal);
        Run(500);
        for (int period = 0; period < 100; ++period) PlayPeriod(*output);
        EXPECT_EQ(output->Bytes(), expected);
        // The sound player ends with the client.
        Close();
        EXPECT_TRUE(output->WaitForClosed());
    }
}

TEST_F(FilePlayerTest, AvisPlayWithoutSound) {
    samples::SampleRecord sample;
    sample.container = Container::kAvi;
    sample.sound = true;
    ASSERT_TRUE(Open(Write(sample)));
    SharedAudio::Instance().SetAudible(session_.get());
    Launch();
    Run(1000);
    EXPECT_EQ(TakeShown(), Range(0, 11));
    EXPECT_EQ(session_->stream.audioCodec.load(), 0);
    EXPECT_EQ(source_->SoundConduit().FrameCount(), 0u);
    EXPECT_TRUE(soundDevices_.Outputs().empty());
}

// A WAV file opened with format 6: its first 204800 bytes of samples play over and over on the
// output device until the client stops.
TEST_F(FilePlayerTest, SoundTestLoopsTheFirstSamplesOfAWavFile) {
    // 48000 Hz stereo 16-bit: 204800 bytes last about a second.
    const px::media::PcmFormat format{2, 48000, 16};
    Bytes samples(300000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 7 + i / 1024);
    const auto header = px::media::WaveHeader(format, uint32_t(samples.size()));
    const std::string path = (dir_ / "test.wav").string();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
        out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size()));
    }
    ASSERT_TRUE(Open(path, 0x400000, 0, CAVSource_File::kFormatSoundTest));
    EXPECT_EQ(source_->Version(), CAVSource_File::kVersionSoundTest);
    // The player waits for the stop, the sound thread for its next look at the buffer.
    Launch(2);
    auto output = soundDevices_.WaitForOutput(1);
    ASSERT_NE(output, nullptr);
    // Step by step: the sound thread has looked, then the device has played a period.
    for (int step = 0; step < 250; ++step) {
        clock_.Advance(10);
        clock_.Settle(0, 2);
        PlayPeriod(*output);
    }
    EXPECT_EQ(output->format, format);
    const Bytes played = output->Bytes();
    ASSERT_GE(played.size(), 2 * CAVSource_File::kSoundTestBytes);
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], samples[i % CAVSource_File::kSoundTestBytes]) << "byte " << i;
    Close();
    EXPECT_TRUE(output->WaitForClosed());
}

TEST(FilePlayExports, SpeedLimitsAndNullHandles) {
    px::VirtualClock clock;
    ClientSession session(ClientKind::kFile, ClientStartParams{}, clock);
    NET_CLIENT h = session.Handle();
    EXPECT_EQ(NET_SetSpeed(h, 5), 0);
    EXPECT_EQ(NET_SetSpeed(h, -5), 0);
    EXPECT_EQ(NET_SetSpeed(h, 4), 1);
    EXPECT_EQ(NET_SpeedFast(h), 0);
    EXPECT_EQ(NET_GetSpeed(h), 4);
    EXPECT_EQ(NET_SetSpeed(h, -4), 1);
    EXPECT_EQ(NET_SpeedSlow(h), 0);
    EXPECT_EQ(NET_SpeedFast(h), 1);
    EXPECT_EQ(NET_GetSpeed(h), -3);
    EXPECT_EQ(NET_SpeedNormal(h), 1);
    EXPECT_EQ(NET_GetSpeed(h), 0);
    // Without a length there is nowhere to seek; beyond it the seek goes to the end.
    EXPECT_EQ(NET_ReplaySeek(h, 1), 0);
    session.play.totalSeconds = 5;
    EXPECT_EQ(NET_ReplaySeek(h, 99), 1);
    EXPECT_EQ(NET_ReplayCurTime(h), 5);
    EXPECT_EQ(session.play.seekTarget.load(), 5u);
    EXPECT_TRUE(session.play.seekPending.load());
    for (auto call :
         {+[] { return NET_ReplayIsEnd(nullptr); }, +[] { return NET_ReplaySeek(nullptr, 1); },
          +[] { return NET_ReplayCurTime(nullptr); }, +[] { return NET_ReplayTotalTime(nullptr); },
          +[] { return NET_ReplayPause(nullptr); }, +[] { return NET_ReplayContinue(nullptr); },
          +[] { return NET_SetSpeed(nullptr, 0); }, +[] { return NET_CloseFile(nullptr); }})
        EXPECT_EQ(call(), 0);
    EXPECT_EQ(NET_OpenFile(nullptr, 0, 0, 0), nullptr);
}

// The position never exceeds the length; a device's recording has no length that the library
// knows, so its position is not capped.
TEST(FilePlayExports, PositionIsCappedByTheLengthOfAFileOnly) {
    px::VirtualClock clock;
    struct Case {
        ClientKind kind;
        uint32_t totalSeconds;
        int position;
    };
    for (Case c : {Case{ClientKind::kFile, 5, 5}, Case{ClientKind::kFile, 0, 0},
                   Case{ClientKind::kDeviceRecording, 0, 9}}) {
        ClientSession session(c.kind, ClientStartParams{}, clock);
        session.play.totalSeconds = c.totalSeconds;
        session.play.currentSecond = 9;
        EXPECT_EQ(NET_ReplayCurTime(session.Handle()), c.position) << int(c.kind) << " " << c.totalSeconds;
    }
}

}  // namespace
