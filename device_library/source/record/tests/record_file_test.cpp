// Record files: what the writer puts on disk is checked with a small parser of the layout written
// here from the byte offsets of the format (not with the library's reader); the reader is checked
// on whole files, files cut short by a killed writer, and damaged tails.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "little_endian.h"
#include "record_reader.h"
#include "record_writer.h"
#include "write_lock.h"

namespace {

using namespace pallox::record;
namespace fs = std::filesystem;

// --- independent parser ---------------------------------------------------------------------

uint32_t LE32(const std::string& b, size_t at) {
    // Each byte goes through uint8_t first because char may be signed: 0x80 would otherwise widen
    // to 0xFFFFFF80 and spill ones into the higher bytes.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t LE16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
int64_t LE64(const std::string& b, size_t at) {
    return int64_t(uint64_t(LE32(b, at)) | uint64_t(LE32(b, at + 4)) << 32);
}

// One frame as found on disk. `offset` is where its 12-byte header starts, so the data begins at
// `offset + 12`.
struct ParsedFrame {
    size_t offset;
    uint32_t length;
    bool audio;
    int kind;
    uint16_t width, height;
    uint32_t timestamp;
};
// `index` holds pairs of frame header offset and timestamp in stored order. It stays empty, and
// `hasTail` false, when the file does not end in the tail's closing marker.
struct ParsedFile {
    std::string signature;
    int videoCodec, audioCodec, width, height, audioFormat, fps;
    std::vector<ParsedFrame> frames;
    std::vector<std::pair<int64_t, uint32_t>> index;
    bool hasTail = false;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads fields at fixed offsets without checking the size, so the input needs at least the 35-byte
// file header. The tail is taken first because its start is where the frames end.
ParsedFile Parse(const std::string& b) {
    ParsedFile f{};
    f.signature = b.substr(0, 7);
    f.videoCodec = uint8_t(b[7]);
    f.audioCodec = uint8_t(b[8]);
    f.width = LE16(b, 9);
    f.height = LE16(b, 11);
    f.audioFormat = uint8_t(b[13]);
    f.fps = uint8_t(b[34]);
    size_t end = b.size();
    // The 22 fixed bytes of a tail are 10 for "BEGININDEX", 4 for the entry count and 8 for
    // "ENDINDEX". A file too short for both header and tail is not searched for one.
    if (end >= 35 + 22 && b.compare(end - 8, 8, "ENDINDEX") == 0) {
        uint32_t n = LE32(b, end - 12);
        // The tail has no stored start, so it is worked out backwards from the count: three
        // entries give 16 * 3 + 22 = 70 bytes before the end of the file.
        size_t begin = end - (16 * size_t(n) + 22);
        EXPECT_EQ(b.substr(begin, 10), "BEGININDEX");
        for (uint32_t i = 0; i < n; ++i) {
            size_t at = begin + 10 + 16 * i;
            f.index.emplace_back(LE64(b, at), LE32(b, at + 8));
            // An entry is 16 bytes: 8 of offset, 4 of timestamp and 4 that must be zero.
            EXPECT_EQ(LE32(b, at + 12), 0u);
        }
        f.hasTail = true;
        // Without this the frame loop below would go on into the index and read its bytes as frame
        // headers.
        end = begin;
    }
    for (size_t at = 35; at + 12 <= end;) {
        // The first header word packs three fields: bit 0 tells sound from picture, bits 2 to 5
        // hold the kind, and bits 12 to 31 the data length. A 60-byte key frame of kind 7 is 60 <<
        // 12 | 7 << 2 = 245788.
        uint32_t word = LE32(b, at);
        ParsedFrame fr{at,
                       word >> 12,
                       (word & 1) != 0,
                       int(word >> 2 & 15),
                       LE16(b, at + 4),
                       LE16(b, at + 6),
                       LE32(b, at + 8)};
        // A frame whose data runs past the end was cut short. It is not counted, and nothing after
        // it can be located.
        if (at + 12 + fr.length > end) break;
        f.frames.push_back(fr);
        at += 12 + fr.length;
    }
    return f;
}

// --- fixture --------------------------------------------------------------------------------

class RecordFileTest : public ::testing::Test {
protected:
    // The process id and test name in the folder's name keep tests that run at the same time, in
    // one build or several, from touching each other's files.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("record_test_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    static StreamInfo Info() {
        StreamInfo info;
        info.videoCodec = kVideoHevc;
        info.audioCodec = kAudioAlaw;
        info.width = 640;
        info.height = 360;
        info.frameRate = 25;
        return info;
    }
    // Repeatable data that differs by seed: byte i is seed + 7 * i modulo 256, so seed 250 gives
    // 250, 1, 8. As 7 is odd, the pattern repeats only after 256 bytes, which makes shifted or
    // swapped data show up.
    static std::vector<uint8_t> Data(size_t n, uint8_t seed) {
        std::vector<uint8_t> d(n);
        for (size_t i = 0; i < n; ++i) d[i] = uint8_t(seed + i * 7);
        return d;
    }
    // Width and height are fixed at the values of Info(), and the result is the writer's own, so
    // callers can expect a refusal as well as a success.
    static bool Video(RecordWriter& w, bool key, uint32_t ts, const std::vector<uint8_t>& data) {
        FrameHeader h;
        h.length = uint32_t(data.size());
        h.kind = key ? kFrameTypeKey : kFrameTypeOther;
        h.width = 640;
        h.height = 360;
        h.timestamp = ts;
        return w.WriteFrame(h, data.data());
    }
    // For sound, `kind` carries the codec instead of a picture type. Width and height are left at
    // their defaults, which is why the layout test compares them for pictures only.
    static bool Audio(RecordWriter& w, uint32_t ts, const std::vector<uint8_t>& data) {
        FrameHeader h;
        h.length = uint32_t(data.size());
        h.audio = true;
        h.kind = kAudioAlaw;
        h.timestamp = ts;
        return w.WriteFrame(h, data.data());
    }

    // Twenty pictures of 200 bytes, 40 ms apart from `first`, a key frame every five, each
    // followed by a 20-byte sound frame when asked; the file with its tail, where each picture's
    // header is and where the frames end.
    struct Pictures {
        std::string bytes;
        std::vector<int64_t> offsets;
        int64_t framesEnd = 0;
    };
    // With the 35-byte file header, picture k starts at 35 + 212 * k without sound and 35 + 244 *
    // k with it. Without sound the frames end at 35 + 20 * 212 = 4275. Key frames are pictures 0,
    // 5, 10 and 15.
    Pictures WritePictures(bool sound, uint32_t first) {
        Pictures p;
        RecordWriter w(clock_);
        EXPECT_TRUE(w.Open(Path("base.h265")));
        w.WriteHeader(Info());
        for (uint32_t i = 0; i < 20; ++i) {
            // Taken before the write, so it is the place of this picture's header. The tests use
            // it to index the finished file, so Position() has to count bytes that are still in
            // the buffer.
            p.offsets.push_back(w.Position());
            EXPECT_TRUE(Video(w, i % 5 == 0, first + i * 40, Data(200, uint8_t(i))));
            if (sound) {
                EXPECT_TRUE(Audio(w, first + i * 40 + 5, Data(20, 9)));
            }
        }
        // Must be read before Close(), which appends the index tail after the last frame.
        p.framesEnd = w.Position();
        w.Close();
        p.bytes = ReadAll(Path("base.h265"));
        return p;
    }
    // Opens the bytes as a file.
    bool OpenBytes(RecordReader& r, const std::string& bytes) {
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before the reader opens it on the next line.
        std::ofstream(Path("case.h265"), std::ios::binary | std::ios::trunc) << bytes;
        return r.Open(Path("case.h265")) == RecordReader::OpenResult::kOk;
    }

    px::VirtualClock clock_;
    fs::path dir_;
};

TEST_F(RecordFileTest, WriterLayoutMatchesTheFormat) {
    // A small buffer makes frames straddle flushes, so index offsets come from both sides of one.
    RecordWriter w(clock_, 100);
    ASSERT_TRUE(w.Open(Path("a.h265")));
    w.WriteHeader(Info());
    struct Step {
        bool audio;
        bool key;
        uint32_t ts;
        size_t size;
    };
    // With their headers, the frames of 164 and 250 bytes take 176 and 262 bytes, more than the
    // whole 100-byte buffer, while the small ones share it.
    const Step steps[] = {{false, true, 1000, 60},  {true, false, 1010, 164}, {false, false, 1040, 33},
                          {false, true, 1080, 250}, {false, false, 1120, 5},  {false, true, 1160, 12}};
    for (const Step& s : steps) {
        auto data = Data(s.size, uint8_t(s.ts));
        ASSERT_TRUE(s.audio ? Audio(w, s.ts, data) : Video(w, s.key, s.ts, data));
    }
    EXPECT_EQ(w.Close(), RecordWriter::CloseResult::kClosed);

    std::string bytes = ReadAll(Path("a.h265"));
    ParsedFile f = Parse(bytes);
    EXPECT_EQ(f.signature, "pvxnrkd");
    EXPECT_EQ(f.videoCodec, 128);
    EXPECT_EQ(f.audioCodec, 1);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 360);
    EXPECT_EQ(f.fps, 25);
    ASSERT_TRUE(f.hasTail);
    ASSERT_EQ(f.frames.size(), std::size(steps));
    std::vector<std::pair<int64_t, uint32_t>> expectedIndex;
    for (size_t i = 0; i < f.frames.size(); ++i) {
        const ParsedFrame& fr = f.frames[i];
        EXPECT_EQ(fr.length, steps[i].size);
        EXPECT_EQ(fr.audio, steps[i].audio);
        EXPECT_EQ(fr.timestamp, steps[i].ts);
        // Kind 1 stands for two things here, the sound codec and a picture that is not a key
        // frame; only the audio bit tells them apart. Key frames have kind 7.
        EXPECT_EQ(fr.kind, steps[i].audio ? 1 : steps[i].key ? 7 : 1);
        if (!fr.audio) {
            EXPECT_EQ(fr.width, 640);
            EXPECT_EQ(fr.height, 360);
        }
        auto data = Data(steps[i].size, uint8_t(steps[i].ts));
        EXPECT_EQ(0, std::memcmp(bytes.data() + fr.offset + 12, data.data(), data.size()));
        // Entries point at the frame's header, not its data, and only key frames get one. For
        // these steps they are at 35, 328 and 607.
        if (steps[i].key) expectedIndex.emplace_back(int64_t(fr.offset), steps[i].ts);
    }
    EXPECT_EQ(f.index, expectedIndex);
    // Three key frames: 48 bytes of entries between the markers.
    EXPECT_EQ(bytes.size() - (f.frames.back().offset + 12 + 12), size_t(10 + 48 + 4 + 8));
}

// A writer that is not recording holds no buffer: each client has two of them.
TEST_F(RecordFileTest, BufferIsHeldOnlyWhileAFileIsOpen) {
    RecordWriter w(clock_);
    EXPECT_EQ(w.BufferBytes(), 0u);
    // An Open() that fails must not leave a buffer allocated, as no Close() is due after it.
    EXPECT_FALSE(w.Open(Path("missing/a.h265")));
    EXPECT_EQ(w.BufferBytes(), 0u);
    // The second round uses the same writer again, so Close() has to leave it ready for another
    // Open() that allocates the buffer anew.
    for (const char* name : {"first.h265", "second.h265"}) {
        ASSERT_TRUE(w.Open(Path(name)));
        EXPECT_EQ(w.BufferBytes(), RecordWriter::kDefaultBufferSize);
        w.WriteHeader(Info());
        ASSERT_TRUE(Video(w, true, 0, Data(1000, 1)));
        EXPECT_EQ(w.Close(), RecordWriter::CloseResult::kClosed);
        EXPECT_EQ(w.BufferBytes(), 0u);
        EXPECT_EQ(Parse(ReadAll(Path(name))).frames.size(), 1u);
    }
}

// Nothing is written between Open() and Close(), not even the file header. Close() then removes
// the file that Open() created and says so in its result.
TEST_F(RecordFileTest, NoKeyFrameLeavesNoFile) {
    RecordWriter w(clock_);
    ASSERT_TRUE(w.Open(Path("empty.h265")));
    EXPECT_EQ(w.Close(), RecordWriter::CloseResult::kDeletedEmpty);
    EXPECT_FALSE(fs::exists(Path("empty.h265")));
}

// The length field has 20 bits, so 1048575 bytes is the most a frame can hold. A length of 1 << 20
// would lose its only set bit when shifted into the header word and read back as 0.
TEST_F(RecordFileTest, OversizeFrameIsNotWritten) {
    RecordWriter w(clock_);
    ASSERT_TRUE(w.Open(Path("big.h265")));
    w.WriteHeader(Info());
    ASSERT_TRUE(Video(w, true, 0, Data(10, 1)));
    int64_t before = w.Position();
    EXPECT_FALSE(Video(w, false, 40, std::vector<uint8_t>(1u << 20)));
    // A refused frame must leave no trace: a header without its data would make the reader lose
    // its place. The next write shows that the writer still takes frames after a refusal.
    EXPECT_EQ(w.Position(), before);
    EXPECT_TRUE(Video(w, false, 80, std::vector<uint8_t>((1u << 20) - 1)));
    EXPECT_EQ(w.Close(), RecordWriter::CloseResult::kClosed);
    ParsedFile f = Parse(ReadAll(Path("big.h265")));
    ASSERT_EQ(f.frames.size(), 2u);
    EXPECT_EQ(f.frames[1].length, (1u << 20) - 1);
}

// The virtual clock makes the limit exact: 1999 ms after the start nothing is written out, at 2000
// ms the buffer is.
TEST_F(RecordFileTest, BufferReachesTheDiskEveryFlushInterval) {
    RecordWriter w(clock_, RecordWriter::kDefaultBufferSize, 2000);
    ASSERT_TRUE(w.Open(Path("flush.h265")));
    w.WriteHeader(Info());
    ASSERT_TRUE(Video(w, true, 0, Data(1000, 1)));
    clock_.Advance(1999);
    ASSERT_TRUE(Video(w, false, 40, Data(1000, 2)));
    // Size 0 means that even the file header is still in memory. This needs a default buffer that
    // holds the header and two frames, 35 + 2 * 1012 = 2059 bytes.
    EXPECT_EQ(fs::file_size(Path("flush.h265")), 0u);
    clock_.Advance(1);
    ASSERT_TRUE(Video(w, false, 80, Data(1000, 3)));
    // The frame that triggers the flush goes out with it, so the disk holds everything up to
    // Position().
    EXPECT_EQ(int64_t(fs::file_size(Path("flush.h265"))), w.Position());
    w.Close();
}

TEST_F(RecordFileTest, LateStreamInfoIsPatchedIntoTheHeader) {
    // The two sizes take the two ways a patch can go. With 64 bytes, the header and a 312-byte
    // frame cannot both stay in the buffer, so the header is patched on disk; with the default
    // size it is still in memory.
    for (size_t bufferSize : {size_t(64), RecordWriter::kDefaultBufferSize}) {
        RecordWriter w(clock_, bufferSize);
        ASSERT_TRUE(w.Open(Path("late.h265")));
        StreamInfo info = Info();
        w.WriteHeader(info);
        ASSERT_TRUE(Video(w, true, 0, Data(300, 1)));
        info.width = 1920;
        info.height = 1080;
        info.frameRate = 15;
        w.UpdateStreamInfo(info);
        w.Close();
        ParsedFile f = Parse(ReadAll(Path("late.h265")));
        EXPECT_EQ(f.width, 1920) << bufferSize;
        EXPECT_EQ(f.height, 1080);
        EXPECT_EQ(f.fps, 15);
        // Patching the header on disk must return to the end of the file afterwards, or later
        // bytes would land over the frame.
        EXPECT_EQ(f.frames.size(), 1u);
    }
}

// /dev/full can be opened, but every write to it fails as if the disk had no space left. The
// 64-byte buffer forces such a write within the first frame instead of at Close().
TEST_F(RecordFileTest, FullDiskIsReportedAsAWriteFailure) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    RecordWriter w(clock_, 64);
    ASSERT_TRUE(w.Open("/dev/full"));
    w.WriteHeader(Info());
    EXPECT_FALSE(Video(w, true, 0, Data(200, 1)));
    EXPECT_TRUE(w.Failed());
    // The earlier failure has to be kept until Close(), so that the caller does not take the
    // recording for complete.
    EXPECT_EQ(w.Close(), RecordWriter::CloseResult::kWriteFailed);
}

TEST_F(RecordFileTest, OpenFailsForAMissingFolder) {
    RecordWriter w(clock_);
    EXPECT_FALSE(w.Open(Path("no/such/folder/x.h265")));
    EXPECT_FALSE(w.IsOpen());
}

// --- reader ---------------------------------------------------------------------------------

TEST_F(RecordFileTest, ReaderTakesTheIndexFromTheTail) {
    RecordWriter w(clock_);
    ASSERT_TRUE(w.Open(Path("r.h265")));
    w.WriteHeader(Info());
    for (uint32_t i = 0; i < 50; ++i) {
        ASSERT_TRUE(Video(w, i % 10 == 0, i * 40, Data(100 + i, uint8_t(i))));
        ASSERT_TRUE(Audio(w, i * 40 + 5, Data(20, 9)));
    }
    w.Close();
    RecordReader r;
    ASSERT_EQ(r.Open(Path("r.h265")), RecordReader::OpenResult::kOk);
    EXPECT_TRUE(r.IndexFromTail());
    EXPECT_EQ(r.Info().width, 640);
    EXPECT_EQ(r.Info().videoCodec, kVideoHevc);
    ASSERT_EQ(r.Index().size(), 5u);
    RecordReader::Frame frame;
    std::vector<uint8_t> data;
    // The third entry belongs to picture 20: timestamp 20 * 40 = 800, and data of 100 + 20 bytes
    // with seed 20. Sound frames lie between the pictures, so a wrong offset would not give these
    // values.
    ASSERT_TRUE(r.ReadFrame(r.Index()[2].offset, &frame, &data));
    EXPECT_TRUE(frame.header.IsKeyFrame());
    EXPECT_EQ(frame.header.timestamp, 800u);
    EXPECT_EQ(data, Data(120, 20));
}

TEST_F(RecordFileTest, WriterKilledMidRecordingLeavesAReadableFile) {
    const std::string path = Path("killed.h265");
    // The child gets a copy of any unflushed stdio output, which could then be printed twice.
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit() or the signal, never by returning: it would otherwise carry
    // on as a second test run and delete the folder in TearDown().
    if (child == 0) {
        // A flush interval passes before every frame but the last.
        px::VirtualClock clock;
        RecordWriter w(clock, RecordWriter::kDefaultBufferSize, 1000);
        if (!w.Open(path)) _exit(2);
        w.WriteHeader(Info());
        for (uint32_t i = 0; i < 30; ++i) {
            clock.Advance(1000);
            Video(w, i % 10 == 0, i * 40, Data(500, uint8_t(i)));
            Audio(w, i * 40 + 1, Data(64, 3));
        }
        // Bytes still in the buffer when the process dies are lost.
        Video(w, false, 1200, Data(500, 1));
        // SIGKILL cannot be caught, so no destructor or Close() gets to write the buffer or the
        // tail. The _exit() is reached only if raising the signal fails, and the parent's check of
        // the status then reports it.
        raise(SIGKILL);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    ParsedFile parsed = Parse(ReadAll(path));
    EXPECT_FALSE(parsed.hasTail);
    RecordReader r;
    ASSERT_EQ(r.Open(path), RecordReader::OpenResult::kOk);
    EXPECT_FALSE(r.IndexFromTail());
    // Without a tail the index comes from scanning, which finds the key frames at i = 0, 10 and
    // 20; the second has timestamp 10 * 40 = 400.
    ASSERT_EQ(r.Index().size(), 3u);
    EXPECT_EQ(r.Index()[1].timestamp, 400u);
    size_t frames = 0;
    RecordReader::Frame frame;
    // Passing no data buffer steps through the headers alone. The count is 30 pictures and 29
    // sound frames; the last sound frame and the picture after it are lost.
    for (int64_t at = kFileHeaderSize; r.ReadFrame(at, &frame, nullptr); at = RecordReader::NextOffset(frame))
        ++frames;
    // Each video frame flushed what came before it: the last audio frame died in the buffer.
    EXPECT_EQ(frames, 59u);
    EXPECT_EQ(r.FramesEnd(), r.FileSize());
}

// A recording in another process: this one sees the file being written until the writer
// closes it or is killed, and cannot open it as a recording of its own meanwhile (which would
// truncate it).
TEST_F(RecordFileTest, AnotherProcessSeesTheRecordingUntilItIsClosedOrItsWriterKilled) {
    const std::string path = Path("cam.h265");
    // The second round records over the file the first one left. Open() has to empty it, since the
    // first round's tail would otherwise still end the file and be taken for the index.
    for (const bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "killed" : "closed");
        // The child tells its progress over `ready` and waits for orders on `command`, so the
        // parent's checks run at known points without sleeping.
        int ready[2], command[2];
        ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(command, O_CLOEXEC), 0);
        fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(command[1]);
            px::VirtualClock clock;
            RecordWriter w(clock, RecordWriter::kDefaultBufferSize, 0);  // every frame reaches the disk
            if (!w.Open(path)) _exit(2);
            w.WriteHeader(Info());
            Video(w, true, 0, Data(500, 1));
            char step = 'r';
            // The byte is sent only once a frame is written, and the read then holds the file open
            // until the parent has made its checks or kills the process.
            if (write(ready[1], &step, 1) != 1 || read(command[0], &step, 1) != 1) _exit(3);
            w.Close();
            step = 'c';
            _exit(write(ready[1], &step, 1) == 1 ? 0 : 4);
        }
        // With the parent's copy of the write end closed, a child that exits early makes the read
        // below return 0, and the test fails instead of hanging.
        close(ready[1]);
        close(command[0]);
        char step = 0;
        ASSERT_EQ(read(ready[0], &step, 1), 1);
        EXPECT_TRUE(px::IsBeingWritten(path));
        const size_t written = ReadAll(path).size();
        ASSERT_GT(written, kFileHeaderSize);
        RecordWriter other(clock_);
        EXPECT_FALSE(other.Open(path));
        // Refusing is not enough: the file must also keep its size, so the lock has to be taken
        // before anything truncates the file.
        EXPECT_EQ(ReadAll(path).size(), written);

        if (kill) {
            ::kill(child, SIGKILL);
        } else {
            ASSERT_EQ(write(command[1], "c", 1), 1);
            // The second byte comes after Close() has returned, so the tail is on disk by then.
            ASSERT_EQ(read(ready[0], &step, 1), 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WIFSIGNALED(status), kill);
        close(ready[0]);
        close(command[1]);
        // Checked after waitpid(), when the child is gone and the system has closed its files,
        // whichever way it ended.
        EXPECT_FALSE(px::IsBeingWritten(path));
        RecordReader r;
        ASSERT_EQ(r.Open(path), RecordReader::OpenResult::kOk);
        // A closed recording has its tail; a killed one has none and is scanned. The single key
        // frame is found either way.
        EXPECT_EQ(r.IndexFromTail(), !kill);
        EXPECT_EQ(r.Index().size(), 1u);
    }
}

// A tail whose count and "BEGININDEX" check out is used as stored, whatever its entries point at;
// entries outside the frames are left out and the rest taken in file order. A tail that does not
// check out is rebuilt by scanning.
TEST_F(RecordFileTest, IndexTailIsUsedAsStoredOrRebuilt) {
    const Pictures pictures = WritePictures(false, 0);
    const std::string& whole = pictures.bytes;
    const std::vector<int64_t> keys = {pictures.offsets[0], pictures.offsets[5], pictures.offsets[10],
                                       pictures.offsets[15]};
    const size_t framesEnd = size_t(pictures.framesEnd);
    // Entry i lies after the frames and the 10 bytes of "BEGININDEX".
    auto entry = [&](size_t i) { return framesEnd + 10 + 16 * i; };
    // Overwrites bytes in place without changing the file's size, so all other offsets remain
    // valid.
    auto patched = [&](size_t at, const std::string& with) {
        return std::string(whole).replace(at, with.size(), with);
    };

    struct Case {
        const char* name;
        std::string bytes;
        bool fromTail;
        std::vector<int64_t> index;
        size_t end;
    };
    std::string swapped = whole;
    std::copy_n(whole.begin() + ptrdiff_t(entry(1)), 16, swapped.begin() + ptrdiff_t(entry(2)));
    std::copy_n(whole.begin() + ptrdiff_t(entry(2)), 16, swapped.begin() + ptrdiff_t(entry(1)));
    // The file is 4275 + 86 = 4361 bytes long. A count of 200 asks for a tail of 3222 bytes
    // starting at 1139, among the frames, and a count of 5 starts 16 bytes too early; neither
    // place has "BEGININDEX". Writing 1 into byte 5 of an offset adds 2 to the power of 40, far
    // beyond the frames.
    const Case cases[] = {
        {"a key frame's header damaged", patched(size_t(keys[2]), "\xff\xff\xff\xff"), true, keys, framesEnd},
        {"an entry inside the file header",
         patched(entry(0), "\x01"),
         true,
         {keys[1], keys[2], keys[3]},
         framesEnd},
        {"an entry beyond the frames",
         patched(entry(3) + 5, "\x01"),
         true,
         {keys[0], keys[1], keys[2]},
         framesEnd},
        {"entries out of order", swapped, true, keys, framesEnd},
        {"count beyond the file", patched(whole.size() - 12, "\xc8"), false, keys, framesEnd},
        {"count one too many", patched(whole.size() - 12, "\x05"), false, keys, framesEnd},
        {"last frame cut in half", whole.substr(0, framesEnd - 50), false, keys, framesEnd - 212},
        {"tail cut", whole.substr(0, whole.size() - 3), false, keys, framesEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordReader r;
        ASSERT_TRUE(OpenBytes(r, c.bytes));
        EXPECT_EQ(r.IndexFromTail(), c.fromTail);
        std::vector<int64_t> index;
        for (const IndexEntry& e : r.Index()) index.push_back(e.offset);
        EXPECT_EQ(index, c.index);
        // For the frame cut in half the end moves back 212 bytes to that frame's header. With the
        // tail cut, its remains must not be counted as frames.
        EXPECT_EQ(r.FramesEnd(), int64_t(c.end));
    }
}

// A file without its tail, video and sound: where a header is not a frame, the scan searches on
// for the next plausible header, one whose timestamp does not go back and which is followed by
// another plausible header close to it in time; what only looks like a header inside damaged
// data is passed over.
TEST_F(RecordFileTest, ScanResumesAtTheNextPlausibleHeader) {
    const Pictures pictures = WritePictures(true, 1000);
    const std::vector<int64_t>& video = pictures.offsets;
    const int64_t framesEnd = pictures.framesEnd;
    // Dropping the tail makes the reader scan in all the cases below.
    const std::string whole = pictures.bytes.substr(0, size_t(framesEnd));

    // Picture 7 damaged: its header gone, and its data made of 0xFF but for a header at its start.
    auto plant = [&](uint32_t length, uint32_t timestamp) {
        std::string bytes = whole;
        std::fill_n(bytes.begin() + video[7], 12 + 200, '\xff');
        uint8_t fake[kFrameHeaderSize];
        // The planted header claims to be a key frame, so a scan that accepts it gains an index
        // entry. Length 188 ends exactly at the sound frame that follows, leaving timestamp 999 as
        // the only thing against it. Length 100 with timestamp 1300 fits in time, but what follows
        // it is 0xFF bytes.
        PutFrameHeader({length, false, kFrameTypeKey, 640, 360, timestamp}, fake);
        bytes.replace(size_t(video[7] + 12), sizeof fake, reinterpret_cast<const char*>(fake), sizeof fake);
        return bytes;
    };
    // Picture 7 replaced by megabytes of random bytes, where chance headers abound.
    std::string randomRun = whole.substr(0, size_t(video[7]));
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(26);
    for (int i = 0; i < 8 << 20; ++i) randomRun.push_back(char(random()));
    // Goes on at picture 8, so the sound frame after picture 7 is gone as well.
    randomRun += whole.substr(size_t(video[8]));
    std::string keyDamaged = whole;
    keyDamaged.replace(size_t(video[10]), 4, "\xff\xff\xff\xff");
    std::string firstDamaged = whole;
    firstDamaged.replace(size_t(video[0]), 4, "\xff\xff\xff\xff");

    struct Case {
        const char* name;
        std::string bytes;
        std::vector<uint32_t> keyFrames;  // their timestamps
    };
    const Case cases[] = {
        {"a key frame's header", keyDamaged, {1000, 1200, 1600}},
        {"the first key frame's header", firstDamaged, {1200, 1400, 1600}},
        {"a header with an earlier timestamp inside", plant(200 - 12, 999), {1000, 1200, 1400, 1600}},
        {"a header followed by damage inside", plant(100, 1300), {1000, 1200, 1400, 1600}},
        {"megabytes of random bytes", randomRun, {1000, 1200, 1400, 1600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordReader r;
        ASSERT_TRUE(OpenBytes(r, c.bytes));
        EXPECT_FALSE(r.IndexFromTail());
        std::vector<uint32_t> keyFrames;
        for (const IndexEntry& e : r.Index()) keyFrames.push_back(e.timestamp);
        EXPECT_EQ(keyFrames, c.keyFrames);
        // The scan has to get past the damage and reach the end of the file, not stop at the first
        // bad header.
        EXPECT_EQ(r.FramesEnd(), int64_t(c.bytes.size()));
    }
}

// Reading in file order passes damage over to the next key frame of the index: a header that is
// no frame, a length that damage made reach over the next key frame, an index entry where no key
// frame stands. What is passed over is told.
TEST_F(RecordFileTest, WalkPassesDamageOverToTheNextKeyFrame) {
    const Pictures pictures = WritePictures(false, 0);
    const std::vector<int64_t>& video = pictures.offsets;
    const int64_t framesEnd = pictures.framesEnd;
    const std::string& whole = pictures.bytes;
    auto patched = [&](int64_t at, const std::string& with) {
        return std::string(whole).replace(size_t(at), with.size(), with);
    };
    // Builds only the first four bytes of a frame header. Patching them in changes the length or
    // kind and keeps the size and timestamp that follow.
    auto word = [](uint32_t length, uint8_t kind) {
        uint8_t bytes[4];
        px::PutLe32(bytes, FrameWord({length, false, kind}));
        return std::string(reinterpret_cast<const char*>(bytes), 4);
    };
    // Picture 5, a key frame, damaged, and its entry pointing at picture 6 instead.
    std::string misplaced = patched(video[5], "\xff\xff\xff\xff");
    // Changes the offset of the second entry and leaves its timestamp alone. The entry now leads
    // to an intact frame that is not a key frame.
    px::PutLe64(reinterpret_cast<uint8_t*>(misplaced.data()) + framesEnd + 10 + 16, uint64_t(video[6]));

    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> pictures;  // read, in order
        std::vector<Gap> skipped;
    };
    auto range = [](int from, int to) {
        std::vector<int> v;
        for (int k = from; k < to; ++k) v.push_back(k);
        return v;
    };
    auto join = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Pictures 8 and 9 are intact in the first case but are passed over too, as reading resumes
    // only at a key frame. In the second, picture 8 claims 600 bytes and would end 612 bytes after
    // its start, while picture 10 starts after 424. In the last no key frame follows, so the gap
    // runs to the end of the frames.
    const Case cases[] = {
        {"a P frame's header",
         patched(video[7], "\xff\xff\xff\xff"),
         join(range(0, 7), range(10, 20)),
         {{video[7], video[10]}}},
        {"a length reaching over the next key frame",
         patched(video[8], word(200 + 400, kFrameTypeOther)),
         join(range(0, 8), range(10, 20)),
         {{video[8], video[10]}}},
        {"a key frame's header, its entry on a P frame",
         misplaced,
         join(range(0, 5), range(10, 20)),
         {{video[5], video[10]}}},
        {"the last group", patched(video[17], "\xff\xff\xff\xff"), range(0, 17), {{video[17], framesEnd}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordReader r;
        ASSERT_TRUE(OpenBytes(r, c.bytes));
        // The stored index still lists key frames whose headers are damaged. A rebuilt one would
        // not, and the cases would test something else.
        ASSERT_TRUE(r.IndexFromTail());
        FrameWalk walk = r.Walk();
        walk.Seek(kFileHeaderSize, r.FramesEnd());
        FrameHeader header;
        std::vector<uint8_t> data;
        // Timestamps start at 0 and are 40 ms apart, so dividing by 40 gives back the picture's
        // number.
        std::vector<int> pictures;
        while (walk.Next(&header, &data)) pictures.push_back(int(header.timestamp / 40));
        EXPECT_EQ(pictures, c.pictures);
        std::vector<std::pair<int64_t, int64_t>> skipped, expected;
        for (const Gap& g : walk.Skipped()) skipped.emplace_back(g.from, g.to);
        for (const Gap& g : c.skipped) expected.emplace_back(g.from, g.to);
        EXPECT_EQ(skipped, expected);
    }
}

TEST_F(RecordFileTest, ReaderRefusesWhatIsNoRecordFile) {
    // Forty bytes, longer than a file header, and wrong only in the seventh byte, so the signature
    // alone decides. The other file has the right signature but stops after it.
    std::ofstream(Path("text.h265"), std::ios::binary) << "pvxnrk_ not a record file at all, really";
    std::ofstream(Path("short.h265"), std::ios::binary) << "pvxnrkd";
    RecordReader r;
    EXPECT_EQ(r.Open(Path("text.h265")), RecordReader::OpenResult::kNotRecord);
    EXPECT_EQ(r.Open(Path("short.h265")), RecordReader::OpenResult::kNotRecord);
    // A file that cannot be opened is told apart from one that is no recording. The same reader is
    // used throughout, so a failed Open() must not prevent the next.
    EXPECT_EQ(r.Open(Path("missing.h265")), RecordReader::OpenResult::kCannotOpen);
}

}  // namespace
