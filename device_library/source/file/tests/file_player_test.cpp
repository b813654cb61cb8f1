// The record-file player on virtual time: pace at every speed, drops when the display falls
// behind, pause, steps, seeks, the end of the file, sound, and the play exports. The test takes
// the frames out of the conduits itself, in place of the display and the sound player.
#include <gtest/gtest.h>

#include <condition_variable>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include <unistd.h>

#include "Pallox.h"
#include "api/client_session.h"
#include "api/library_state.h"
#include "media/display/display_consumer.h"
#include "sample_record.h"
#include "shared_audio.h"
#include "source/file/file_source.h"

namespace {

using namespace pallox;
namespace fs = std::filesystem;

// A virtual clock that also tells when the one thread waiting on it has blocked again after time
// moved: its latest wait has a deadline still ahead.
class SettlingClock final : public px::Clock {
public:
    uint64_t now() const override { return clock_.now(); }
    int64_t wallTime() const override { return clock_.wallTime(); }
    void wait(px::Waiter& waiter, uint64_t deadline) override {
        {
            std::lock_guard lock(mutex_);
            lastDeadline_ = deadline;
            waiting_ = true;
            ++waits_;
        }
        changed_.notify_all();
        clock_.wait(waiter, deadline);
        std::lock_guard lock(mutex_);
        waiting_ = false;
    }
    // Until the waiting thread is blocked with a deadline ahead of now.
    // Since `after` waits had begun.
    void Settle(uint64_t after = 0) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waits_ > after && waiting_ && lastDeadline_ > clock_.now(); });
    }
    uint64_t waits() {
        std::lock_guard lock(mutex_);
        return waits_;
    }
    void Advance(uint64_t ms) { clock_.advance(ms); }

private:
    px::VirtualClock clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t lastDeadline_ = 0;
    uint64_t waits_ = 0;
    bool waiting_ = false;
};

std::mutex g_eventsMutex;
std::vector<std::pair<int, int>> g_events;
void RecordEvent(NET_CLIENT, int kind, int value, uint32_t) {
    std::lock_guard lock(g_eventsMutex);
    g_events.emplace_back(kind, value);
}

class FilePlayerTest : public ::testing::Test {
protected:
    FilePlayerTest() {
        dir_ = fs::temp_directory_path() /
               ("file_player_" + std::to_string(getpid()) + "_" +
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

    std::string Write(const samples::SampleRecord& sample) {
        pictures_ = samples::SamplePictures(sample);
        for (size_t k = 0; k < pictures_.size(); ++k)
            frameOf_[std::string(pictures_[k].begin(), pictures_[k].end())] = int(k);
        std::string path = (dir_ / "sample.h265").string();
        samples::WriteSampleRecord(path, sample, pictures_);
        return path;
    }

    // Opens the file on a session of the virtual clock; the test is the display.
    bool Open(const std::string& path, uint32_t conduitSize = 0x400000, uint32_t startSeconds = 0) {
        session_ = std::make_unique<ClientSession>(ClientStartParams{}, clock_);
        session_->filePlayback = true;
        if (startSeconds) {
            session_->seekTarget = startSeconds;
            session_->seekPending = true;
        }
        if (!session_->videoConduit.Open(conduitSize)) return false;
        session_->source = std::make_unique<CAVSource_File>(*session_, path, [](CIConduit&) { return nullptr; });
        source_ = static_cast<CAVSource_File*>(session_->source.get());
        return source_->Open();
    }
    void Start(const std::string& path, uint32_t conduitSize = 0x400000, uint32_t startSeconds = 0) {
        ASSERT_TRUE(Open(path, conduitSize, startSeconds));
        ASSERT_TRUE(source_->StartThread());
        started_ = true;
        clock_.Settle();
    }
    NET_CLIENT handle() { return session_->handle(); }
    void Close() {
        if (source_ && started_) source_->Stop();
        started_ = false;
        source_ = nullptr;
        session_.reset();
    }
    // Calls a play export while the player waits, and lets the player act on it.
    template <typename Export>
    int Act(Export call) {
        const uint64_t before = clock_.waits();
        int result = call(handle());
        clock_.Settle(before);
        return result;
    }

    // Takes every queued picture, as a display that keeps up.
    void Drain() {
        while (uint32_t length = session_->videoConduit.GetFrame(buffer_.data(), uint32_t(buffer_.size()), nullptr,
                                                                  nullptr, 0)) {
            auto it = frameOf_.find(std::string(buffer_.begin(), buffer_.begin() + length));
            shown_.push_back(it == frameOf_.end() ? -1 : it->second);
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
    std::vector<int> TakeShown() { return std::exchange(shown_, {}); }
    int EndEvents() {
        std::lock_guard lock(g_eventsMutex);
        return int(std::count(g_events.begin(), g_events.end(), std::make_pair(7, 0)));
    }
    static std::vector<int> Range(int from, int to) {
        std::vector<int> v;
        for (int k = from; k < to; ++k) v.push_back(k);
        return v;
    }

    SettlingClock clock_;
    fs::path dir_;
    std::vector<std::vector<uint8_t>> pictures_;
    std::map<std::string, int> frameOf_;
    std::vector<int> shown_;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(0x100000);
    std::unique_ptr<ClientSession> session_;
    CAVSource_File* source_ = nullptr;
    bool started_ = false;
};

TEST_F(FilePlayerTest, OpensRecordFilesWithTheirIndexOrARebuiltOne) {
    struct Case {
        uint8_t codec;
        bool tail;
        int version;
    } cases[] = {
        {record::kVideoH264, true, CAVSource_File::kVersionH264},
        {record::kVideoH264, false, CAVSource_File::kVersionH264},
        {record::kVideoHevc, true, CAVSource_File::kVersionHevc},
        {record::kVideoHevc, false, CAVSource_File::kVersionHevc},
        {record::kVideoMjpeg, false, CAVSource_File::kVersionMjpeg},
    };
    for (const Case& c : cases) {
        samples::SampleRecord sample;
        sample.videoCodec = c.codec;
        sample.indexTail = c.tail;
        ASSERT_TRUE(Open(Write(sample))) << int(c.codec) << " tail " << c.tail;
        EXPECT_EQ(source_->version(), c.version);
        // Key frames at 5000 ms .. 10000 ms.
        EXPECT_EQ(NET_ReplayTotalTime(handle()), 5);
        EXPECT_EQ(session_->baseTimestamp.load(), 5000u);
        EXPECT_EQ(session_->stream.width.load(), 64);
        EXPECT_EQ(session_->stream.frameRate.load(), 10);
        Close();
    }
}

TEST_F(FilePlayerTest, RefusesFilesWithoutAKeyFrameOrSignature) {
    std::string path = Write({});
    const std::string bad = (dir_ / "bad.h265").string();
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto writeBad = [&](const std::string& content) { std::ofstream(bad, std::ios::binary) << content; };
    writeBad(bytes.substr(0, 35) + "BEGININDEX" + std::string(4, '\0') + "ENDINDEX");  // N = 0, no frames
    EXPECT_FALSE(Open(bad));
    writeBad("RIFF" + bytes.substr(4));
    EXPECT_FALSE(Open(bad));
    EXPECT_FALSE(Open((dir_ / "missing.h265").string()));
    // An index count larger than the file can hold is not believed: the index is rebuilt.
    std::string huge = bytes;
    huge[huge.size() - 9] = char(0x7F);
    writeBad(huge);
    ASSERT_TRUE(Open(bad));
    EXPECT_EQ(NET_ReplayTotalTime(handle()), 5);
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
    for (uint8_t codec : {record::kVideoH264, record::kVideoMjpeg}) {
        samples::SampleRecord sample;
        sample.videoCodec = codec;
        Start(Write(sample));
        Run(7000);
        EXPECT_EQ(TakeShown(), Range(0, 60)) << int(codec);
        EXPECT_EQ(EndEvents(), 1);
        EXPECT_EQ(NET_ReplayIsEnd(handle()), 1);
        EXPECT_EQ(NET_ReplayCurTime(handle()), 5);
        // A seek from the end plays again and ends again.
        ASSERT_EQ(Act([](NET_CLIENT h) { return NET_ReplaySeek(h, 4); }), 1);
        Run(200);
        EXPECT_EQ(NET_ReplayIsEnd(handle()), 0);
        Run(2000);
        EXPECT_EQ(TakeShown(), Range(40, 60));
        EXPECT_EQ(EndEvents(), 2);
        Close();
        std::lock_guard lock(g_eventsMutex);
        g_events.clear();
    }
}

TEST_F(FilePlayerTest, SeekLandsOnTheLastKeyFrameAtOrBeforeTheTarget) {
    struct Case {
        int playFirstMs;
        int seconds;
        int firstFrame;
        int position;
    } cases[] = {
        {3500, 0, 0, 0},    // back to the start
        {500, 3, 30, 3},    // the key frame at the target
        {0, 99, 50, 5},     // beyond the end: at the total
        {2500, 1, 10, 1},
    };
    const std::string path = Write({});
    for (const Case& c : cases) {
        Start(path);
        Run(uint64_t(c.playFirstMs));
        TakeShown();
        ASSERT_EQ(Act([&](NET_CLIENT h) { return NET_ReplaySeek(h, c.seconds); }), 1);
        EXPECT_EQ(NET_ReplayCurTime(handle()), c.position);
        Run(150);
        std::vector<int> shown = TakeShown();
        ASSERT_FALSE(shown.empty()) << c.seconds;
        EXPECT_EQ(shown.front(), c.firstFrame) << c.seconds;
        Close();
    }
    // A start time given at open begins there.
    Start(path, 0x400000, 2);
    Run(50);
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_.front(), 20);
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

TEST_F(FilePlayerTest, SoundWithoutItsPrefixOnlyAtNormalSpeedWhenAudible) {
    samples::SampleRecord sample;
    sample.sound = true;
    sample.shortSoundFrame = true;
    Start(Write(sample));
    ASSERT_TRUE(session_->audioConduit.FrameCount() == 0);
    SharedAudio::Instance().SetAudible(session_.get());
    Run(300);
    std::vector<uint8_t> buffer(4096);
    std::vector<std::vector<uint8_t>> sound;
    while (uint32_t n = session_->audioConduit.GetFrame(buffer.data(), 4096, nullptr, nullptr, 0))
        sound.emplace_back(buffer.begin(), buffer.begin() + n);
    ASSERT_GE(sound.size(), 3u);
    // The 2-byte frame is skipped; the others arrive without their 4-byte prefix.
    const int first = sound[0].at(0);
    for (size_t k = 0; k < sound.size(); ++k) EXPECT_EQ(sound[k], samples::SampleSound(first + int(k)));
    Act([](NET_CLIENT h) { return NET_SetSpeed(h, 1); });
    session_->audioConduit.Clear();
    Run(300);
    EXPECT_EQ(session_->audioConduit.FrameCount(), 0u);
    SharedAudio::Instance().SilenceIfAudible(session_.get());
}

TEST(FilePlayExports, SpeedLimitsAndNullHandles) {
    px::VirtualClock clock;
    ClientSession session(ClientStartParams{}, clock);
    NET_CLIENT h = session.handle();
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
    // Without a length there is nowhere to seek.
    EXPECT_EQ(NET_ReplaySeek(h, 1), 0);
    for (auto call : {+[] { return NET_ReplayIsEnd(nullptr); }, +[] { return NET_ReplaySeek(nullptr, 1); },
                      +[] { return NET_ReplayCurTime(nullptr); }, +[] { return NET_ReplayTotalTime(nullptr); },
                      +[] { return NET_ReplayPause(nullptr); }, +[] { return NET_ReplayContinue(nullptr); },
                      +[] { return NET_SetSpeed(nullptr, 0); }, +[] { return NET_CloseFile(nullptr); }})
        EXPECT_EQ(call(), 0);
    EXPECT_EQ(NET_OpenFile(nullptr, 0, 0, 0), nullptr);
}

}  // namespace
