// The two recordings of a client on virtual time: where files begin, when they end, the
// events, alarm extension and its cap, cuts at format changes, and write failures. Files are
// checked with a few byte offsets of the format, not with the library's reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "client_recorder.h"
#include "full_disk.h"

namespace {

using namespace pallox;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
uint32_t LE32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t LE16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

class ClientRecorderTest : public ::testing::Test {
protected:
    ClientRecorderTest()
        : recorder_(stream_, clock_, [this](int v) {
              std::lock_guard lock(mutex_);
              events_.push_back(v);
          }) {
        stream_.videoCodec = 96;
        stream_.audioCodec = 1;
        dir_ = fs::temp_directory_path() / ("recorder_test_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    ~ClientRecorderTest() override { fs::remove_all(dir_); }

    std::string Path(const char* name) { return (dir_ / "day" / name).string(); }
    std::vector<int> Events() {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }
    // One video frame every 40 ms of virtual time; a key frame every `gop` frames.
    void Frames(int count, int gop = 25, uint32_t size = 300) {
        std::vector<uint8_t> data(size, 0x42);
        for (int i = 0; i < count; ++i, ++frame_) {
            MediaFrameInfo info;
            info.flags = frame_ % gop == 0 ? 1 : 0;
            info.timestamp = uint32_t(frame_ * 40);
            recorder_.OnVideoFrame(info, data.data(), size);
            clock_.Advance(40);
        }
    }

    px::VirtualClock clock_;
    StreamDescription stream_;
    std::mutex mutex_;
    std::vector<int> events_;
    ClientRecorder recorder_;
    fs::path dir_;
    int frame_ = 1;  // the stream is already running: the first frames are not key frames
};

TEST_F(ClientRecorderTest, NormalRecordingBeginsAtAKeyFrameAndEndsWithItsIndex) {
    ASSERT_EQ(recorder_.StartNormal(Path("a.h265").c_str(), 0), 1);
    EXPECT_TRUE(recorder_.IsRecordingNormal());
    Frames(10);  // no key frame yet
    EXPECT_EQ(Events(), std::vector<int>{});
    Frames(60);  // key frames at 25 and 50 (and 75 after the stop)
    MediaFrameInfo audio;
    audio.timestamp = 7;
    const uint8_t sound[4] = {1, 2, 3, 4};
    recorder_.OnAudioFrame(audio, sound, 4);
    recorder_.StopNormal();
    EXPECT_EQ(Events(), (std::vector<int>{kRecordNormalStarted, kRecordNormalStopped}));
    EXPECT_FALSE(recorder_.IsRecordingNormal());

    std::string b = ReadAll(Path("a.h265"));
    ASSERT_GT(b.size(), 35u);
    EXPECT_EQ(b.substr(0, 7), "pvxnrkd");
    EXPECT_EQ(uint8_t(b[7]), 96);
    EXPECT_EQ(uint8_t(b[8]), 1);
    EXPECT_EQ(LE16(b, 9), 720);  // the initial size until the stream tells another
    EXPECT_EQ(LE16(b, 11), 576);
    EXPECT_EQ(uint8_t(b[34]), 25);
    // First frame: the key frame at 25 x 40 ms.
    EXPECT_EQ(LE32(b, 35) & 0xFFF, uint32_t(7 << 2));
    EXPECT_EQ(LE32(b, 35) >> 12, 300u);
    EXPECT_EQ(LE32(b, 35 + 8), 1000u);
    EXPECT_EQ(b.substr(b.size() - 8), "ENDINDEX");
    ASSERT_EQ(LE32(b, b.size() - 12), 2u);
    size_t begin = b.size() - (2 * 16 + 22);
    EXPECT_EQ(b.substr(begin, 10), "BEGININDEX");
    EXPECT_EQ(LE32(b, begin + 10), 35u);
    // 25 video frames of 312 bytes after the first key frame.
    EXPECT_EQ(LE32(b, begin + 10 + 16), 35u + 25 * 312);
    EXPECT_EQ(LE32(b, begin + 10 + 16 + 8), 2000u);
    // The audio frame: after the last video frame, codec bits and the audio bit.
    EXPECT_EQ(LE32(b, begin - 16), (4u << 12) | (1u << 2) | 1u);
}

TEST_F(ClientRecorderTest, StopBeforeAnyKeyFrameLeavesNoFile) {
    ASSERT_EQ(recorder_.StartNormal(Path("none.h265").c_str(), 0), 1);
    Frames(5);
    recorder_.StopNormal();
    EXPECT_EQ(Events(), std::vector<int>{kRecordNormalStopped});
    EXPECT_FALSE(fs::exists(Path("none.h265")));
}

TEST_F(ClientRecorderTest, StartArguments) {
    EXPECT_EQ(recorder_.StartNormal(nullptr, 0), 0);
    EXPECT_EQ(recorder_.StartNormal("", 0), 0);
    const std::string blocker = (dir_ / "file").string();
    fs::create_directories(dir_);
    std::ofstream(blocker) << "x";
    EXPECT_EQ(recorder_.StartNormal((blocker + "/under/a.h265").c_str(), 0), 0);
    EXPECT_FALSE(recorder_.IsRecordingNormal());
    ASSERT_EQ(recorder_.StartNormal(Path("first.h265").c_str(), 0), 1);
    EXPECT_EQ(recorder_.StartNormal(Path("second.h265").c_str(), 0), 1);
    Frames(30);
    recorder_.StopNormal();
    EXPECT_TRUE(fs::exists(Path("first.h265")));
    EXPECT_FALSE(fs::exists(Path("second.h265")));

    // A bare file name goes to the current folder.
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    EXPECT_EQ(recorder_.StartNormal("bare.h265", 0), 1);
    fs::current_path(before);
    Frames(30);
    recorder_.StopNormal();
    EXPECT_TRUE(fs::exists(dir_ / "bare.h265"));
}

TEST_F(ClientRecorderTest, LengthLimitsEndRecordingsWithTheirEvents) {
    // Normal: ends at the first frame with 2 s or more run; alarm: only beyond its 2 s.
    ASSERT_EQ(recorder_.StartNormal(Path("n.h265").c_str(), 2), 1);
    ASSERT_EQ(recorder_.StartAlarm(Path("al.h265").c_str(), 2), 1);
    Frames(50);  // both begin at the key frame of 960 ms; the last frame came at 1960 ms
    Frames(1);   // 2000 ms after the start
    EXPECT_EQ(Events(), (std::vector<int>{kRecordNormalStarted, kRecordAlarmStarted, kRecordNormalStopped,
                                          kRecordNormalEnded}));
    Frames(1);
    EXPECT_EQ(Events(), (std::vector<int>{kRecordAlarmStopped, kRecordAlarmEnded}));
}

TEST_F(ClientRecorderTest, AlarmRecordingIsExtendedUpToThirtyMinutes) {
    ASSERT_EQ(recorder_.StartAlarm(Path("al.h265").c_str(), 20), 1);
    EXPECT_EQ(recorder_.AlarmLimitMs(), 20000u);
    clock_.Advance(15000);
    // A second alarm extends the running file, whatever its path.
    EXPECT_EQ(recorder_.StartAlarm(Path("other.h265").c_str(), 60), 1);
    EXPECT_EQ(recorder_.AlarmLimitMs(), 75000u);
    EXPECT_EQ(recorder_.StartAlarm(Path("other.h265").c_str(), 3000), 1);
    EXPECT_EQ(recorder_.AlarmLimitMs(), kAlarmLimitCapMs);
    Frames(30);
    // 30 minutes after the start, it ends.
    clock_.Advance(kAlarmLimitCapMs - 15000 - 30 * 40);
    Frames(1);
    EXPECT_EQ(Events(), std::vector<int>{kRecordAlarmStarted});
    Frames(1);
    EXPECT_EQ(Events(), (std::vector<int>{kRecordAlarmStopped, kRecordAlarmEnded}));
    EXPECT_FALSE(fs::exists(Path("other.h265")));
}

TEST_F(ClientRecorderTest, FormatChangeCutsBothRecordingsWithRestartEvents) {
    ASSERT_EQ(recorder_.StartNormal(Path("n.h265").c_str(), 0), 1);
    ASSERT_EQ(recorder_.StartAlarm(Path("a.h265").c_str(), 60), 1);
    Frames(30);
    Events();
    recorder_.CutForFormatChange();
    EXPECT_EQ(Events(), (std::vector<int>{kRecordNormalStopped, kRecordNormalEnded, kRecordAlarmStopped,
                                          kRecordAlarmEnded}));
    recorder_.CutForFormatChange();
    EXPECT_EQ(Events(), std::vector<int>{});
}

TEST_F(ClientRecorderTest, StreamValuesLearntLaterReachTheFile) {
    ASSERT_EQ(recorder_.StartNormal(Path("n.h265").c_str(), 0), 1);
    stream_.width = 640;
    stream_.height = 360;
    Frames(30);
    stream_.frameRate = 12;
    recorder_.StreamInfoChanged();
    Frames(5);
    recorder_.StopNormal();
    std::string b = ReadAll(Path("n.h265"));
    EXPECT_EQ(LE16(b, 9), 640);
    EXPECT_EQ(LE16(b, 11), 360);
    EXPECT_EQ(uint8_t(b[34]), 12);
    EXPECT_EQ(LE16(b, 35 + 4), 640);  // the frame headers carry the size too
    EXPECT_EQ(LE16(b, 35 + 6), 360);
}

// After a reconnection the receivers clear the codecs and learn the new stream's values before
// its format is checked; a running file's header must keep describing the frames it holds.
TEST_F(ClientRecorderTest, StreamChangesReachOnlyAFileOfTheSameStream) {
    struct Header {
        int video, audio, width, height, fps;
        bool operator==(const Header&) const = default;
    };
    const Header recorded{96, 1, 720, 576, 25};
    struct Case {
        const char* name;
        void (*change)(StreamDescription&);
        Header expected;
    } cases[] = {
        {"frame rate learnt", [](StreamDescription& s) { s.frameRate = 12; }, {96, 1, 720, 576, 12}},
        {"codecs cleared at a reconnection",
         [](StreamDescription& s) {
             s.videoCodec = 0;
             s.audioCodec = 0;
         },
         recorded},
        {"another video codec", [](StreamDescription& s) { s.videoCodec = 128; }, recorded},
        {"another picture size", [](StreamDescription& s) { s.width = 640; }, recorded},
        {"another sound codec", [](StreamDescription& s) { s.audioCodec = 8; }, recorded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stream_.videoCodec = 96;
        stream_.audioCodec = 1;
        stream_.width = 720;
        stream_.height = 576;
        stream_.frameRate = 25;
        const std::string path = Path(c.name);
        ASSERT_EQ(recorder_.StartNormal(path.c_str(), 0), 1);
        Frames(30);
        c.change(stream_);
        recorder_.StreamInfoChanged();
        recorder_.StopNormal();
        const std::string b = ReadAll(path);
        ASSERT_GT(b.size(), 35u);
        EXPECT_EQ((Header{uint8_t(b[7]), uint8_t(b[8]), LE16(b, 9), LE16(b, 11), uint8_t(b[34])}),
                  c.expected);
    }
    // A sound codec that the header did not know yet is one learnt.
    stream_.audioCodec = 0;
    ASSERT_EQ(recorder_.StartNormal(Path("late sound").c_str(), 0), 1);
    Frames(30);
    stream_.audioCodec = 2;
    recorder_.StreamInfoChanged();
    recorder_.StopNormal();
    EXPECT_EQ(uint8_t(ReadAll(Path("late sound"))[8]), 2);
}

TEST_F(ClientRecorderTest, FrameTooLongForTheLengthFieldIsLeftOut) {
    ASSERT_EQ(recorder_.StartNormal(Path("n.h265").c_str(), 0), 1);
    Frames(24);
    Frames(1, 25, 1u << 20);  // the key frame at 25: too long, so the file has not begun
    Frames(1, 25, 100);
    recorder_.StopNormal();
    EXPECT_EQ(Events(), std::vector<int>{kRecordNormalStopped});
    EXPECT_FALSE(fs::exists(Path("n.h265")));
}

TEST_F(ClientRecorderTest, WriteFailureIsReportedInsteadOfAStop) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(recorder_.StartNormal("/dev/full", 0), 1);
    // The 512 KB buffer fills within 2 s of frames, or the periodic flush comes first.
    Frames(100, 25, 20000);
    EXPECT_FALSE(recorder_.IsRecordingNormal());
    EXPECT_EQ(Events(), (std::vector<int>{kRecordNormalStarted, kRecordNormalWriteFailed}));
}

// The disk fills while the first buffer goes out: a file that got a whole key frame stays as
// footage (readable by scanning); one that got less is removed instead of left empty or broken.
TEST_F(ClientRecorderTest, FullDiskKeepsAFileOnlyWhenItHoldsAWholeKeyFrame) {
    constexpr uint32_t kFrame = 20000;
    constexpr int64_t kFirstKeyFrameEnd = 35 + 12 + kFrame;
    struct Case {
        const char* name;
        int64_t room;
        bool kept;
    } cases[] = {
        {"nothing written", 0, false},
        {"the header only", 35, false},
        {"the key frame cut short", kFirstKeyFrameEnd - 1, false},
        {"the key frame whole", kFirstKeyFrameEnd, true},
        {"a few frames", 100000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        ASSERT_EQ(recorder_.StartNormal(path.c_str(), 0), 1);
        {
            pallox::testing::FullDiskAt full(static_cast<rlim_t>(c.room));
            Frames(100, 25, kFrame);  // the 512 KB buffer goes out within these
        }
        EXPECT_FALSE(recorder_.IsRecordingNormal());
        EXPECT_EQ(Events(), (std::vector<int>{kRecordNormalStarted, kRecordNormalWriteFailed}));
        EXPECT_EQ(fs::exists(path), c.kept);
        if (c.kept) {
            const std::string b = ReadAll(path);
            EXPECT_EQ(int64_t(b.size()), c.room);
            EXPECT_EQ(b.substr(0, 7), "pvxnrkd");
            EXPECT_EQ(LE32(b, 35) >> 12, kFrame);
        }
    }
}

}  // namespace
