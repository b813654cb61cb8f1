// Clip export through the library's exports: statuses and their order, pause, continue, further
// sources and format changes, the failures, damaged sources and sound. Record files are written
// at test time with the library's record writer from camsim's encoders; exported files are
// read back with ffprobe and by their AVI header fields.
#include <gtest/gtest.h>

#include "Pallox.h"
#include "camsim/media.h"
#include "damage_cases.h"
#include "full_disk.h"
#include "little_endian.h"
#include "record_format.h"
#include "record_writer.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pallox::record;

namespace {

// ---- statuses through the process-wide callback -----------------------------------------------

struct Status {
    int status;
    int value;
    uintptr_t user;
};

// Records what the process-wide clip callback delivers. The callback is a plain function with no
// pointer to the recorder, so Callback finds the one instance by itself. Job threads append while
// the test thread waits, hence lock_ guards the list and the hook. The list grows until Reset,
// across the jobs of one test.
class Statuses {
public:
    static Statuses& Instance() {
        static Statuses instance;
        return instance;
    }
    static void Callback(NET_CLIP clip, int status, int value, uintptr_t user) {
        Statuses& self = Instance();
        std::lock_guard guard(self.lock_);
        self.list_.push_back({status, value, user});
        // The hook runs before the waiters are woken and under the same lock, so a condition of
        // WaitFor sees what it set. It must not call a method that takes lock_, such as All, since
        // std::mutex is not recursive.
        if (self.onStatus_) self.onStatus_(clip, status);
        self.changed_.notify_all();
    }
    // Waits until `count` final statuses (anything but progress) have come.
    std::vector<Status> WaitFinal(size_t count) {
        // count is a total since Reset, not since this call, so a test with several jobs asks for
        // 1, then 2, then 3. After 60 seconds the test is marked failed and the list so far is
        // returned.
        std::unique_lock guard(lock_);
        bool ok = changed_.wait_for(guard, std::chrono::seconds(60), [&] { return Finals() >= count; });
        EXPECT_TRUE(ok) << "timed out waiting for " << count << " final statuses";
        return list_;
    }
    void Reset() {
        std::lock_guard guard(lock_);
        list_.clear();
        // The hook goes too: it may hold references to locals of an earlier test.
        onStatus_ = nullptr;
    }
    std::vector<Status> All() {
        std::lock_guard guard(lock_);
        return list_;
    }
    // For conditions of WaitFor, which hold the lock.
    const std::vector<Status>& AllLocked() const { return list_; }
    // Runs on the job's thread, under the recorder's lock.
    void OnStatus(std::function<void(NET_CLIP, int)> hook) {
        std::lock_guard guard(lock_);
        onStatus_ = std::move(hook);
    }
    void WaitFor(std::function<bool()> condition) {
        std::unique_lock guard(lock_);
        EXPECT_TRUE(changed_.wait_for(guard, std::chrono::seconds(60), condition));
    }

private:
    size_t Finals() const {
        size_t n = 0;
        for (const Status& s : list_) n += s.status != 0;
        return n;
    }
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Status> list_;
    std::function<void(NET_CLIP, int)> onStatus_;
};

// Drops the progress reports, whose number depends on the file, so a test can compare the order
// alone: 0, 0, 1, -5 becomes 1, -5.
std::vector<int> FinalStatuses(const std::vector<Status>& all) {
    std::vector<int> out;
    for (const Status& s : all)
        if (s.status != 0) out.push_back(s.status);
    return out;
}

// ---- record files ------------------------------------------------------------------------------

struct Content {
    // The defaults make 4 seconds: 40 pictures at 10 per second, with key frames 0, 10, 20 and 30.
    int width = 176, height = 144, fps = 10;
    int frames = 40;  // key frame every fps frames
    camsim::AudioCodec audio = camsim::AudioCodec::kAlaw;
    // Independent of audio, so a file can hold A-law bytes while its headers claim another codec.
    uint8_t audioCodecByte = kAudioAlaw;  // what the header and frame headers say
    size_t longAudioEvery = 0;            // every n-th video frame is followed by 3000 sound bytes
};

// Encodes a format once per process and shares it between tests. The reference stays valid when
// later formats are added, because std::map does not move its elements. The cache has no lock and
// is for the test thread.
const camsim::VideoLoop& Video(int width, int height, int fps, int frames) {
    static std::map<std::tuple<int, int, int, int>, camsim::VideoLoop> cache;
    auto key = std::make_tuple(width, height, fps, frames);
    auto it = cache.find(key);
    if (it == cache.end()) {
        camsim::VideoFormat format;
        format.width = width;
        format.height = height;
        format.fps = fps;
        it = cache.emplace(key, camsim::EncodeVideoLoop(format, frames, "")).first;
    }
    return it->second;
}

const camsim::AudioLoop& Audio(camsim::AudioCodec codec) {
    static std::map<camsim::AudioCodec, camsim::AudioLoop> cache;
    auto it = cache.find(codec);
    if (it == cache.end()) it = cache.emplace(codec, camsim::EncodeAudioLoop(codec, 6)).first;
    return it->second;
}

struct Written {
    size_t videoFrames = 0;
    size_t soundSamples = 0;  // samples of all sound frames, without the device prefix
};

// Writes the pictures in order and puts behind each one the sound that has come due by its time,
// so the two interleave. A failed write marks the test as failed without ending the function.
Written WriteRecordFile(const fs::path& path, const Content& c) {
    RecordWriter writer(px::CurrentClock());
    EXPECT_TRUE(writer.Open(path.string()));
    StreamInfo info;
    info.videoCodec = kVideoH264;
    info.audioCodec = c.audioCodecByte;
    info.width = static_cast<uint16_t>(c.width);
    info.height = static_cast<uint16_t>(c.height);
    info.frameRate = static_cast<uint8_t>(c.fps);
    writer.WriteHeader(info);
    const camsim::VideoLoop& video = Video(c.width, c.height, c.fps, c.frames);
    Written written;
    size_t sound = 0;
    const camsim::AudioLoop* audio = c.audio == camsim::AudioCodec::kNone ? nullptr : &Audio(c.audio);
    for (size_t i = 0; i < video.units.size(); ++i) {
        uint32_t ms = static_cast<uint32_t>(i * 1000 / c.fps);
        FrameHeader h;
        h.length = static_cast<uint32_t>(video.units[i].data.size());
        h.kind = video.units[i].key ? kFrameTypeKey : kFrameTypeOther;
        h.width = static_cast<uint16_t>(c.width);
        h.height = static_cast<uint16_t>(c.height);
        // Times start at 100000 rather than 0, so a time range in seconds only works if it is
        // counted from the start of the recording.
        h.timestamp = 100000 + ms;
        EXPECT_TRUE(writer.WriteFrame(h, video.units[i].data.data()));
        ++written.videoFrames;
        auto writeSound = [&](const std::vector<uint8_t>& data, size_t samples) {
            FrameHeader a;
            a.audio = true;
            // The frame header gets the low four bits of the codec byte, the stream header the
            // whole byte.
            a.kind = c.audioCodecByte & 15;
            a.length = static_cast<uint32_t>(data.size());
            a.timestamp = h.timestamp;
            EXPECT_TRUE(writer.WriteFrame(a, data.data()));
            written.soundSamples += samples;
        };
        // At 8000 Hz a frame of 160 samples lasts 20 ms. Picture 0 is followed by sound frame 0,
        // and picture 1 at 100 ms by frames 1 to 5. The loop also ends when the encoded sound runs
        // out.
        while (audio && sound < audio->frames.size() &&
               sound * audio->samples_per_frame * 1000 / audio->sample_rate <= ms)
            writeSound(audio->frames[sound++], audio->samples_per_frame);
        // With 7, pictures 1, 8, 15, 22, 29 and 36 of 40 get a long frame, 2996 samples each.
        if (c.longAudioEvery && i % c.longAudioEvery == 1) {
            std::vector<uint8_t> data(3000, 0xD5);
            writeSound(data, data.size() - 4);  // the device prefix is not sound
        }
    }
    EXPECT_EQ(writer.Close(), RecordWriter::CloseResult::kClosed);
    return written;
}

// ---- reading the results -----------------------------------------------------------------------

std::map<std::string, std::string> Probe(const fs::path& file, const char* stream) {
    // -count_frames makes ffprobe decode the stream and count, so nb_read_frames does not rest on
    // the header. Stream and format fields share one map, and stderr is merged in so that messages
    // reach the error field. The path stands in single quotes because some targets have spaces in
    // their names.
    std::string command = "ffprobe -v error -count_frames -select_streams " + std::string(stream) +
                          " -show_entries stream=codec_name,width,height,nb_read_frames,sample_rate,channels"
                          " -show_entries format=nb_streams,duration -of default=nw=1 '" +
                          file.string() + "' 2>&1";
    std::map<std::string, std::string> fields;
    FILE* pipe = popen(command.c_str(), "r");
    char line[512];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        size_t eq = text.find('=');
        if (eq != std::string::npos)
            fields[text.substr(0, eq)] = text.substr(eq + 1);
        else
            fields["error"] += text;
    }
    if (pipe) pclose(pipe);
    return fields;
}

// What ffmpeg reports at level "error" while decoding the whole file.
std::string DecodeErrors(const fs::path& file) {
    // The null muxer throws the decoded output away, leaving just the messages; -nostdin keeps
    // ffmpeg from reading the terminal.
    const std::string command = "ffmpeg -nostdin -v error -i '" + file.string() + "' -f null - 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char chunk[512];
    while (pipe && std::fgets(chunk, sizeof chunk, pipe)) output += chunk;
    if (!pipe || pclose(pipe) != 0) output += "(ffmpeg failed)";
    return output;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t AviField(const fs::path& file, size_t offset) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    uint8_t b[4] = {};
    in.read(reinterpret_cast<char*>(b), 4);
    return px::GetLe32(b);
}
// Byte offsets into the AVI header. The main header's data starts at 12 + 12 + 8 = 32, behind the
// RIFF and LIST headers and its own chunk header; the frame total is 16 bytes in (48) and the
// stream count 24 (56). The two sound offsets lie behind the video stream's headers and hold only
// for a file with sound.
constexpr size_t kAviVideoFrames = 48, kAviStreams = 56, kAviSoundLength = 272, kAviSampleRate = 316;

// ---- fixture -----------------------------------------------------------------------------------

class ClipExport : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("clip_export_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Statuses::Instance().Reset();
        NET_SetClipCallback(&Statuses::Callback);
    }
    void TearDown() override {
        NET_SetClipCallback(nullptr);
        fs::remove_all(dir_);
    }
    NET_CLIP Start(const fs::path& source, const fs::path& target, int start = 0, int end = -1,
                   int mode = 1) {
        NET_CLIP clip = NET_ClientReplayStartClip(source.c_str(), target.c_str(), start, end, 77, mode);
        EXPECT_NE(clip, nullptr);
        return clip;
    }
    fs::path dir_;
};

TEST_F(ClipExport, WholeFileToAviWithProgressThenDone) {
    // 206 sound frames of 320 bytes: the last 640 bytes stay gathered until the end.
    Written w = WriteRecordFile(dir_ / "a.h265", {.frames = 42});
    // The folder out does not exist, so the job has to create it.
    NET_CLIP clip = Start(dir_ / "a.h265", dir_ / "out" / "clip.avi");
    std::vector<Status> all = Statuses::Instance().WaitFinal(1);
    NET_ClientReplayStopClip(clip);

    ASSERT_EQ(all.back().status, 1);
    int last = 0;
    // The last entry is the done status, so the loop stops before it. Starting from last = 0, the
    // first report must be 5 or more too, and 100 is left to the done status.
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        EXPECT_EQ(all[i].status, 0);
        EXPECT_GE(all[i].value - last, 5);
        EXPECT_LT(all[i].value, 100);
        EXPECT_EQ(all[i].user, 77u);
        last = all[i].value;
    }
    EXPECT_GE(all.size(), 5u) << "progress comes in steps of 5 or more";

    const fs::path out = dir_ / "out" / "clip.avi";
    auto video = Probe(out, "v");
    EXPECT_EQ(video["codec_name"], "h264") << video["error"];
    EXPECT_EQ(video["width"], "176");
    EXPECT_EQ(video["height"], "144");
    EXPECT_EQ(video["nb_read_frames"], std::to_string(w.videoFrames));
    EXPECT_EQ(video["nb_streams"], "2");
    EXPECT_NEAR(std::stod(video["duration"]), 4.2, 0.2);
    auto sound = Probe(out, "a");
    EXPECT_EQ(sound["codec_name"], "pcm_s16le");
    EXPECT_EQ(sound["sample_rate"], "8000");
    EXPECT_EQ(sound["channels"], "1");
    // Every decoded sample is in the file, the rest of the gathering buffer too; the device's
    // 4-byte prefix is not sound.
    EXPECT_EQ(AviField(out, kAviSoundLength), w.soundSamples);
}

TEST_F(ClipExport, RawH264AndTimeRange) {
    WriteRecordFile(dir_ / "a.h265", {.frames = 60});
    // Seconds 1 to 4: from the first key frame after second 1 (second 2) up to the key frame at
    // second 4, so frames 20 to 39.
    NET_CLIP clip = Start(dir_ / "a.h265", dir_ / "clip.h264", 1, 4, 2);
    EXPECT_EQ(FinalStatuses(Statuses::Instance().WaitFinal(1)), std::vector<int>{1});
    NET_ClientReplayStopClip(clip);
    auto video = Probe(dir_ / "clip.h264", "v");
    EXPECT_EQ(video["codec_name"], "h264") << video["error"];
    EXPECT_EQ(video["nb_read_frames"], "20");
}

// The file lasts 4 seconds, so no key frame lies at or after second 100. That is not a failure:
// the job reports done and leaves an AVI with no pictures in it.
TEST_F(ClipExport, StartAfterTheLastKeyFrameGivesAnEmptyClipAndDone) {
    WriteRecordFile(dir_ / "a.h265", {});
    NET_CLIP clip = Start(dir_ / "a.h265", dir_ / "clip.avi", 100);
    EXPECT_EQ(FinalStatuses(Statuses::Instance().WaitFinal(1)), std::vector<int>{1});
    NET_ClientReplayStopClip(clip);
    EXPECT_EQ(AviField(dir_ / "clip.avi", kAviVideoFrames), 0u);
}

// Three sources in one job, with one done status for each. The first two share a format and go
// into one file, 40 + 20 pictures; the third differs in picture size and goes into clip_1.avi.
TEST_F(ClipExport, FurtherSourcesContinueTheOutputAndANewFormatOpensASibling) {
    WriteRecordFile(dir_ / "a.h265", {});
    WriteRecordFile(dir_ / "b.h265", {.frames = 20});
    WriteRecordFile(dir_ / "c.h265", {.width = 320, .height = 240, .frames = 30});
    NET_CLIP clip = Start(dir_ / "a.h265", dir_ / "clip.avi");
    // Queued at once, while the first is still being read: none may be lost.
    NET_ClientReplayContinueClip(clip, (dir_ / "b.h265").c_str(), 0, -1);
    NET_ClientReplayContinueClip(clip, (dir_ / "c.h265").c_str(), 0, -1);
    EXPECT_EQ(FinalStatuses(Statuses::Instance().WaitFinal(3)), (std::vector<int>{1, 1, 1}));
    NET_ClientReplayStopClip(clip);

    EXPECT_EQ(Probe(dir_ / "clip.avi", "v")["nb_read_frames"], "60");
    auto sibling = Probe(dir_ / "clip_1.avi", "v");
    EXPECT_EQ(sibling["width"], "320") << sibling["error"];
    EXPECT_EQ(sibling["nb_read_frames"], "30");
}

TEST_F(ClipExport, ContinueAfterDoneAppendsTheNextSource) {
    WriteRecordFile(dir_ / "a.h265", {});
    NET_CLIP clip = Start(dir_ / "a.h265", dir_ / "clip.avi");
    Statuses::Instance().WaitFinal(1);
    NET_ClientReplayContinueClip(clip, (dir_ / "a.h265").c_str(), 0, -1);
    EXPECT_EQ(FinalStatuses(Statuses::Instance().WaitFinal(2)), (std::vector<int>{1, 1}));
    NET_ClientReplayStopClip(clip);
    EXPECT_EQ(Probe(dir_ / "clip.avi", "v")["nb_read_frames"], "80");
}

// Two rounds over one file: the first stops the job while it is paused, the second resumes it and
// lets it finish. Pausing from the callback fixes the place where the job holds; a pause from the
// test thread could come when a short file is already done.
TEST_F(ClipExport, PausedJobStopsAtOnceAndResumesOnContinue) {
    WriteRecordFile(dir_ / "a.h265", {});
    for (bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "resumed" : "stopped while paused");
        std::atomic<bool> paused{false};
        // Paused from the job's own thread at its first progress report, so it holds there.
        Statuses::Instance().OnStatus([&](NET_CLIP job, int status) {
            if (status == 0 && !paused) {
                // This call runs inside the callback, with the recorder's lock held, so it must
                // return without waiting for the job.
                EXPECT_EQ(NET_ClientReplayPauseClip(job), job);
                paused = true;
            }
        });
        fs::path target = dir_ / (resume ? "resumed.avi" : "stopped.avi");
        // The list keeps the statuses of the first round; only an entry beyond this count can
        // belong to the new job.
        size_t before = Statuses::Instance().All().size();
        NET_CLIP clip = Start(dir_ / "a.h265", target);
        Statuses::Instance().WaitFor([&] { return paused.load(); });
        if (resume) {
            // Without a path, continuing only ends the pause; the 40 pictures below show that no
            // source was added.
            NET_ClientReplayContinueClip(clip, nullptr, 0, 0);
            Statuses::Instance().WaitFor([&] {
                const auto& all = Statuses::Instance().AllLocked();
                return all.size() > before && all.back().status == 1;
            });
        }
        // Stop comes before the hook is removed, because the hook refers to paused, which goes out
        // of scope with the round.
        NET_ClientReplayStopClip(clip);
        Statuses::Instance().OnStatus(nullptr);
        uint32_t frames = AviField(target, kAviVideoFrames);
        if (resume)
            EXPECT_EQ(frames, 40u);
        else
            EXPECT_LT(frames, 40u);
        EXPECT_EQ(Probe(target, "v")["nb_read_frames"], std::to_string(frames));
    }
}

// A source that opens but is no record file gives -4, a target whose folder cannot be made because
// a file has that name gives -5, and a missing source gives -6. The last calls pass null for the
// source or the handle.
TEST_F(ClipExport, FailuresEndTheJobWithTheirStatus) {
    WriteRecordFile(dir_ / "a.h265", {});
    { std::ofstream(dir_ / "not_record.h265") << "this is not a record file at all, nothing to see"; }
    { std::ofstream(dir_ / "blocker") << "a file where a folder goes"; }
    struct Case {
        fs::path source, target;
        int status;
    } cases[] = {
        {dir_ / "not_record.h265", dir_ / "x.avi", -4},
        {dir_ / "a.h265", dir_ / "blocker" / "x.avi", -5},
        {dir_ / "missing.h265", dir_ / "y.avi", -6},
    };
    size_t finals = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.string() + " -> " + c.target.string());
        NET_CLIP clip = Start(c.source, c.target);
        auto all = Statuses::Instance().WaitFinal(++finals);
        EXPECT_EQ(all.back().status, c.status);
        NET_ClientReplayStopClip(clip);
    }
    EXPECT_EQ(NET_ClientReplayStartClip(nullptr, "x.avi", 0, -1, 0, 1), nullptr);
    NET_ClientReplayStopClip(nullptr);
    EXPECT_EQ(NET_ClientReplayPauseClip(nullptr), nullptr);
}

// The disk fills during an export: the job ends with -5, and the output stays only when a whole
// picture reached it. An AVI is then finished for the chunks on the disk (index and header, the
// last chunks given up where the index finds no room), a raw stream holds its first access unit
// at least; less is removed rather than left as an empty, headless or unfinished file.
TEST_F(ClipExport, FullDiskKeepsAnOutputOnlyWhenItHoldsAPicture) {
    const Content content{.frames = 60};
    WriteRecordFile(dir_ / "a.h265", content);
    NET_CLIP whole = Start(dir_ / "a.h265", dir_ / "whole.avi");
    ASSERT_EQ(Statuses::Instance().WaitFinal(1).back().status, 1);
    NET_ClientReplayStopClip(whole);
    const int64_t wholeSize = int64_t(fs::file_size(dir_ / "whole.avi"));
    const int64_t picture =
        int64_t(Video(content.width, content.height, content.fps, content.frames).units.front().data.size());
    // A file with one picture: 2048 header bytes, an 8-byte chunk header, the picture and a pad
    // byte if its length is odd. A picture of 1001 bytes gives 2048 + 8 + 1001 + 1 = 3058.
    const int64_t aviPicture = 2048 + 8 + picture + (picture & 1);
    // The index chunk of a file with one picture: its 8-byte header and one 16-byte entry.
    const int64_t indexOfOne = 8 + 16;
    // room is the largest size the file may reach, and kept says whether it must still be there
    // afterwards. Two cases sit on either side of the limit: one byte less than the picture with
    // its index, then exactly that.
    struct Case {
        const char* name;
        int mode;
        int64_t room;
        bool kept;
    } cases[] = {
        {"avi: nothing written", 1, 0, false},
        {"avi: the header only", 1, 2048, false},
        {"avi: the first picture cut short", 1, aviPicture - 1, false},
        {"avi: the first picture, its index cut short", 1, aviPicture + indexOfOne - 1, false},
        {"avi: the first picture and its index", 1, aviPicture + indexOfOne, true},
        {"avi: half the clip", 1, wholeSize / 2, true},
        {"h264: nothing written", 2, 0, false},
        {"h264: the first picture whole", 2, picture, true},
    };
    size_t finals = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = dir_ / (std::string(c.name) + (c.mode == 1 ? ".avi" : ".h264"));
        NET_CLIP clip = nullptr;
        std::vector<Status> all;
        {
            // The limit covers the job from before its start to its final status, so finishing the
            // output has to cope with it as well. It is lifted before the checks.
            pallox::testing::FullDiskAt full(static_cast<rlim_t>(c.room));
            clip = Start(dir_ / "a.h265", target, 0, -1, c.mode);
            all = Statuses::Instance().WaitFinal(++finals);
        }
        EXPECT_EQ(all.back().status, -5);
        NET_ClientReplayStopClip(clip);
        ASSERT_EQ(fs::exists(target), c.kept);
        if (!c.kept) continue;
        const auto size = fs::file_size(target);
        if (c.mode == 2) {
            EXPECT_EQ(int64_t(size), c.room);
            continue;
        }
        // A finished AVI: its sizes and counts are those of the chunks it holds.
        EXPECT_LE(int64_t(size), c.room);
        // The RIFF size counts what follows its own field, so it is 8 less than the file size.
        EXPECT_EQ(AviField(target, 4), size - 8) << "the RIFF size";
        const uint32_t frames = AviField(target, kAviVideoFrames);
        EXPECT_GT(frames, 0u);
        EXPECT_LT(frames, 60u);
        EXPECT_EQ(Probe(target, "v")["nb_read_frames"], std::to_string(frames));
    }
}

TEST_F(ClipExport, AnOutputThatCannotBeFinishedAtTheStopIsReported) {
    WriteRecordFile(dir_ / "a.h265", {.frames = 40});
    const fs::path target = dir_ / "clip.avi";
    NET_CLIP clip = Start(dir_ / "a.h265", target);
    // Done leaves the output open for further sources; its index and final header are written at
    // the stop.
    ASSERT_EQ(FinalStatuses(Statuses::Instance().WaitFinal(1)), std::vector<int>{1});
    {
        // No room beyond what is on the disk now: the index and the headers cannot be written.
        pallox::testing::FullDiskAt full(static_cast<rlim_t>(fs::file_size(target)));
        NET_ClientReplayStopClip(clip);
    }
    // No waiting here: the stop returns after the job's thread has ended, so its statuses are in.
    const std::vector<Status> all = Statuses::Instance().All();
    EXPECT_EQ(FinalStatuses(all), (std::vector<int>{1, -5})) << "the failure came before the stop returned";
    EXPECT_EQ(all.back().user, 77u);
}

TEST_F(ClipExport, UnsupportedSoundEndsWithBadSourceAndAFinishedClipWithoutSound) {
    Content g722;
    // The sound is A-law in fact, but the headers say G.722. The job exports the pictures, leaves
    // the sound out and then reports -4.
    g722.audioCodecByte = kAudioG722;
    Written w = WriteRecordFile(dir_ / "a.h265", g722);
    NET_CLIP clip = Start(dir_ / "a.h265", dir_ / "clip.avi");
    EXPECT_EQ(FinalStatuses(Statuses::Instance().WaitFinal(1)), std::vector<int>{-4});
    // Finished before the status: readable while the host has not stopped the job yet.
    auto video = Probe(dir_ / "clip.avi", "v");
    EXPECT_EQ(video["nb_read_frames"], std::to_string(w.videoFrames)) << video["error"];
    EXPECT_EQ(video["nb_streams"], "1");
    NET_ClientReplayStopClip(clip);
}

TEST_F(ClipExport, DamagedSourcesAreReadByScanning) {
    // Without its index tail, with an entry count the file cannot hold, and with sound frames
    // longer than any device sends: all frames arrive.
    Written w = WriteRecordFile(dir_ / "a.h265", {.longAudioEvery = 7});
    const auto size = fs::file_size(dir_ / "a.h265");
    fs::copy_file(dir_ / "a.h265", dir_ / "cut.h265");
    // Cutting 30 bytes destroys the tail, so the index cannot be used.
    fs::resize_file(dir_ / "cut.h265", size - 30);
    fs::copy_file(dir_ / "a.h265", dir_ / "count.h265");
    {
        std::fstream f(dir_ / "count.h265", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size - 12));
        // Little-endian 0x0FFFFFFF, an entry count of 268435455.
        f.write("\xff\xff\xff\x0f", 4);
    }
    size_t finals = 0;
    for (const char* name : {"a.h265", "cut.h265", "count.h265"}) {
        SCOPED_TRACE(name);
        fs::path target = dir_ / (std::string(name) + ".avi");
        NET_CLIP clip = Start(dir_ / name, target);
        EXPECT_EQ(Statuses::Instance().WaitFinal(++finals).back().status, 1);
        NET_ClientReplayStopClip(clip);
        EXPECT_EQ(Probe(target, "v")["nb_read_frames"], std::to_string(w.videoFrames));
        // 196 regular frames of 160 samples and 6 long ones of 2996 make 49336.
        EXPECT_EQ(AviField(target, kAviSoundLength), w.soundSamples)
            << "sound frames of any length are exported";
    }
}

// Damage costs at most the group of pictures it hits: the export holds every picture and sound
// before it and all of each group of pictures that starts with an intact key frame after it, and
// the AVI decodes without an error. The job still reports the file done.
TEST_F(ClipExport, DamageCostsAtMostTheGroupOfPicturesItHits) {
    const fs::path source = dir_ / "damaged.h265";
    size_t finals = 0;
    for (const pallox::samples::DamageCase& c : pallox::samples::DamageCases()) {
        if (c.container != pallox::samples::Container::kRecord) continue;
        SCOPED_TRACE(c.name);
        const pallox::samples::DamagedFile damaged = pallox::samples::WriteDamaged(source.string(), c);
        // The same damaged file goes through both modes, under names that the next case
        // overwrites; the jobs are stopped before the results are read.
        for (int mode : {1, 2}) {
            NET_CLIP clip = Start(source, dir_ / (mode == 1 ? "clip.avi" : "clip.h264"), 0, -1, mode);
            EXPECT_EQ(Statuses::Instance().WaitFinal(++finals).back().status, 1);
            NET_ClientReplayStopClip(clip);
        }
        // The raw stream has no framing, so it must equal the kept pictures byte for byte; a
        // damaged picture let through or an intact one lost would both show.
        std::string pictures;
        for (int k : damaged.keptPictures)
            pictures.append(damaged.pictures[k].begin(), damaged.pictures[k].end());
        EXPECT_EQ(ReadAll(dir_ / "clip.h264"), pictures) << "the raw stream is the pictures kept";
        EXPECT_EQ(AviField(dir_ / "clip.avi", kAviVideoFrames), damaged.keptPictures.size());
        EXPECT_EQ(DecodeErrors(dir_ / "clip.avi"), "");
        // Taken from the first sound frame and used for the rest, which needs frames of one
        // length; 164 bytes give 160 samples.
        const size_t samplesPerSound = damaged.sounds.front().size() - 4;  // G.711: a byte a sample
        EXPECT_EQ(AviField(dir_ / "clip.avi", kAviSoundLength), damaged.keptSounds.size() * samplesPerSound);
    }
}

// Checks that the rate comes from the decoder: ClipSound starts at 8000 Hz mono, so 16000 in the
// header has to come from a decoded AAC frame.
TEST_F(ClipExport, AacSoundBecomes16kHzPcm) {
    Content aac;
    aac.audio = camsim::AudioCodec::kAac;
    aac.audioCodecByte = kAudioAac;
    Written w = WriteRecordFile(dir_ / "a.h265", aac);
    NET_CLIP clip = Start(dir_ / "a.h265", dir_ / "clip.avi");
    EXPECT_EQ(FinalStatuses(Statuses::Instance().WaitFinal(1)), std::vector<int>{1});
    NET_ClientReplayStopClip(clip);
    auto sound = Probe(dir_ / "clip.avi", "a");
    EXPECT_EQ(sound["sample_rate"], "16000") << sound["error"];
    EXPECT_EQ(AviField(dir_ / "clip.avi", kAviSampleRate), 16000u);
    EXPECT_EQ(AviField(dir_ / "clip.avi", kAviSoundLength), w.soundSamples);
    EXPECT_EQ(AviField(dir_ / "clip.avi", kAviStreams), 2u);
}

}  // namespace
