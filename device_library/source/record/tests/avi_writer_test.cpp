/*
 * Checks AviWriter in three ways: byte by byte against expected layouts, through ffprobe and
 * ffmpeg, and at its size limits and on write errors. FakeFile stands behind a stdio stream for
 * the layout, size and most error cases, so files of nearly 4 GB and disks that fill at a chosen
 * byte need no real storage. EncodeH264 supplies a real clip that WriteClip turns into files for
 * the FFmpeg cases, and Probe parses what ffprobe says about them. The FFmpeg cases need libx264
 * in libavcodec and both command-line tools on the path.
 */
#include "avi_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Reads a little-endian number of up to 4 bytes, highest byte first: 34 12 with width 2 becomes
// 0x12, then 0x1234. The checked at() throws when a file is shorter than expected, so the test
// fails instead of reading stray memory.
uint32_t Le(const Bytes& b, size_t at, int width) {
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | b.at(at + i);
    return v;
}
// The array of five takes exactly four characters and the terminating zero, so a tag of another
// length does not compile.
constexpr uint32_t Tag(const char (&id)[5]) { return FourCc(id).Value(); }

// ---- A file behind a stdio stream, in memory ---------------------------------------------

// Keeps the bytes of small writes (headers, index, test frames) and only counts large ones,
// so that a file of 4 GB costs nothing; writes at or past `failAt` fail, as on a full disk.
class FakeFile {
public:
    explicit FakeFile(uint64_t failAt = std::numeric_limits<uint64_t>::max()) : failAt_(failAt) {
        // The stream is write-only and has no close callback; fclose in the destructor just ends
        // the stream. Each callback gets this object back as its cookie.
        stream_ = fopencookie(this, "w", {nullptr, &FakeFile::Write, &FakeFile::Seek, nullptr});
        setvbuf(stream_, nullptr, _IONBF, 0);  // every fwrite reaches Write at once
    }
    ~FakeFile() { std::fclose(stream_); }
    // The stream keeps this object's address as its cookie, so a copy would share a stream that
    // still writes into the original.
    FakeFile(const FakeFile&) = delete;
    FakeFile& operator=(const FakeFile&) = delete;

    std::FILE* Stream() const { return stream_; }
    uint64_t size() const { return size_; }
    // The kept bytes in [offset, offset + length); counted-only bytes read as 0.
    Bytes Read(uint64_t offset, size_t length) const {
        Bytes out(length, 0);
        // Pieces are laid down in ascending order of their start. Where two overlap, the one that
        // starts later in the file wins, whatever the order in which they were written.
        for (const auto& [at, bytes] : kept_) {
            for (size_t i = 0; i < bytes.size(); ++i) {
                if (at + i >= offset && at + i < offset + length) out[at + i - offset] = bytes[i];
            }
        }
        return out;
    }
    Bytes All() const { return Read(0, size_); }

private:
    // The 1 MiB frames of the 4 GB case lie above this limit and are only counted, while its
    // header and index lie below it and can be read back.
    static constexpr size_t kKeepLimit = 256 * 1024;

    static ssize_t Write(void* cookie, const char* data, size_t size) {
        auto* self = static_cast<FakeFile*>(cookie);
        // A write that would cross failAt is refused whole: with failAt 2047, a 2048-byte write at
        // 0 stores nothing. The callback must report an error as 0, since fopencookie does not
        // allow a negative result here.
        if (self->position_ + size > self->failAt_) return 0;  // nothing written: an error
        if (size <= kKeepLimit) {
            Bytes& kept = self->kept_[self->position_];
            // A rewrite at the same offset replaces the old bytes in place; when it is shorter,
            // the tail of the earlier piece stays.
            kept.resize(std::max(size, kept.size()));
            std::copy(data, data + size, kept.begin());
        }
        self->position_ += size;
        self->size_ = std::max(self->size_, self->position_);
        return static_cast<ssize_t>(size);
    }
    // Moves the position that the next Write uses. The fopencookie contract wants the resulting
    // absolute offset stored back through the pointer, so a relative or from-the-end request is
    // converted first. Seeking alone does not change size_.
    static int Seek(void* cookie, off64_t* offset, int whence) {
        auto* self = static_cast<FakeFile*>(cookie);
        const int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<int64_t>(self->position_)
                                                  : static_cast<int64_t>(self->size_);
        self->position_ = static_cast<uint64_t>(base + *offset);
        *offset = static_cast<off64_t>(self->position_);
        return 0;
    }

    // Keyed by the file offset at which the write began.
    std::map<uint64_t, Bytes> kept_;
    uint64_t position_ = 0;
    uint64_t size_ = 0;
    uint64_t failAt_;
    std::FILE* stream_;
};

// ---- H.264 from libavcodec's libx264, and sound --------------------------------------------

struct Clip {
    int width = 0, height = 0, fps = 0;
    // Runs parallel to keys: the encoder's packet i is a key frame when keys[i] is true.
    std::vector<Bytes> frames;
    std::vector<bool> keys;
};

// A moving gradient, a key frame exactly every `gop` frames and no B frames.
Clip EncodeH264(int width, int height, int fps, int frameCount, int gop) {
    Clip clip{width, height, fps, {}, {}};
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    // ASSERT macros need a function returning void, so a missing encoder is recorded here and an
    // empty clip returned; the probe test then stops at its check for 50 frames.
    EXPECT_NE(codec, nullptr);
    if (codec == nullptr) return clip;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = width;
    c->height = height;
    c->time_base = {1, fps};
    c->framerate = {fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = gop;
    // Without B frames the packets come out in display order, so the index of a packet is also its
    // frame number.
    c->max_b_frames = 0;
    c->thread_count = 1;
    av_opt_set(c->priv_data, "preset", "ultrafast", 0);
    // Keeps x264 from adding key frames at scene changes. The seek test depends on key frames at
    // 0, 10, 20, 30 and 40 and nowhere else.
    av_opt_set(c->priv_data, "x264-params", "scenecut=0", 0);
    EXPECT_EQ(avcodec_open2(c, codec, nullptr), 0);
    AVFrame* frame = av_frame_alloc();
    frame->format = c->pix_fmt;
    frame->width = width;
    frame->height = height;
    EXPECT_EQ(av_frame_get_buffer(frame, 0), 0);
    AVPacket* packet = av_packet_alloc();
    // Takes every packet that is ready. The loop ends both when the encoder wants more input and
    // when it is finished, so the same code serves after each frame and after the final flush.
    auto drain = [&] {
        while (avcodec_receive_packet(c, packet) == 0) {
            // The bytes are copied because av_packet_unref gives up the packet's own buffer.
            clip.frames.emplace_back(packet->data, packet->data + packet->size);
            clip.keys.push_back((packet->flags & AV_PKT_FLAG_KEY) != 0);
            av_packet_unref(packet);
        }
    };
    for (int n = 0; n < frameCount; ++n) {
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame a buffer of its own before the next picture is drawn over it.
        EXPECT_EQ(av_frame_make_writable(frame), 0);
        // Luma values wrap at 256: x = 100, y = 100 in frame 20 gives 260, stored as 4.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(x + y + 3 * n);
        }
        // The two chroma planes of YUV420P have half the width and half the height.
        for (int p = 1; p < 3; ++p) {
            for (int y = 0; y < height / 2; ++y) {
                for (int x = 0; x < width / 2; ++x)
                    frame->data[p][y * frame->linesize[p] + x] = static_cast<uint8_t>(128 + p * x - n);
            }
        }
        frame->pts = n;
        EXPECT_EQ(avcodec_send_frame(c, frame), 0);
        drain();
    }
    // A null frame tells the encoder that no more input follows, which releases the packets it has
    // held back.
    avcodec_send_frame(c, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    return clip;
}

const Clip& TestClip() {  // 50 frames at 10 fps, a key frame each second
    // Encoded on first use and then shared by the tests that need it.
    static const Clip clip = EncodeH264(176, 144, 10, 50, 10);
    return clip;
}

// Writes the clip with one sound chunk per video frame (when there is sound).
void WriteClip(AviWriter& writer, std::FILE* file, const Clip& clip, const AviAudioFormat* audio) {
    writer.SetVideo({static_cast<uint32_t>(clip.width), static_cast<uint32_t>(clip.height),
                     static_cast<double>(clip.fps), "H264"});
    if (audio != nullptr) writer.SetAudio(*audio);
    // A failed ASSERT leaves only this function, not the calling test, which carries on with a
    // partly written file.
    ASSERT_EQ(writer.Begin(file), AviWriter::kOk);
    Bytes sound;
    if (audio != nullptr) {
        // Sound for the length of one video frame: 8000 / 10 * 1 * 16 / 8 = 1600 bytes for 16-bit
        // mono at 8000 Hz. The 50 chunks then last exactly as long as the picture, 5 seconds,
        // provided the sample rate divides by the frame rate.
        const uint32_t bytes = audio->sampleRate / clip.fps * audio->channels * audio->bitsPerSample / 8;
        for (uint32_t i = 0; i < bytes; ++i) sound.push_back(static_cast<uint8_t>(i * 37));
    }
    for (size_t n = 0; n < clip.frames.size(); ++n) {
        ASSERT_EQ(writer.WriteVideo(clip.frames[n].data(), clip.frames[n].size(), clip.keys[n]),
                  AviWriter::kOk);
        if (!sound.empty()) {
            ASSERT_EQ(writer.WriteAudio(sound.data(), sound.size()), AviWriter::kOk);
        }
    }
    ASSERT_EQ(writer.Close(), AviWriter::kOk);
}

// ---- The FFmpeg command-line tools ---------------------------------------------------------

std::string RunCommand(const std::string& command) {
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    // The output is read to its end before pclose, so the command never blocks on a full pipe.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    // This is the shell's exit status, which for a pipeline is that of the last command alone.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

using Section = std::map<std::string, std::string>;

// ffprobe's default output: [STREAM] ... [/STREAM] and [FORMAT] ... [/FORMAT] of key=value.
std::vector<Section> Probe(const fs::path& file) {
    const std::string out = RunCommand(
        "ffprobe -v error -count_packets -show_entries "
        "stream=codec_type,codec_name,width,height,nb_frames,"
        "nb_read_packets,sample_rate,channels,duration:format=nb_streams,"
        "duration '" +
        file.string() + "'");
    std::vector<Section> sections;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line == "[STREAM]" || line == "[FORMAT]") {
            // The bracketed line is kept under the key "section", so the format block can be
            // looked up like any other value. Closing lines such as [/STREAM] contain no '=' and
            // fall through both branches.
            sections.push_back({{"section", line}});
        } else if (const size_t eq = line.find('='); eq != std::string::npos && !sections.empty()) {
            sections.back()[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return sections;
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "pallox-avi-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters and creates the folder, so the
        // pattern must be a modifiable string.
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

fs::path WriteClipFile(const ScratchFolder& scratch, const std::string& name, const Clip& clip,
                       const AviAudioFormat* audio) {
    const fs::path path = scratch / name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    AviWriter writer;
    WriteClip(writer, file, clip, audio);
    // The stream belongs to the caller: the writer's Close leaves it open. Closing it here pushes
    // the buffered bytes out before another process opens the path.
    std::fclose(file);
    return path;
}

// ---- Header ------------------------------------------------------------------------------

struct Field {
    size_t offset;
    int width;  // bytes
    uint32_t value;
};

// Every non-zero field of the 2048-byte header; all other header bytes are 0.
void ExpectHeader(const Bytes& file, const std::vector<Field>& fields) {
    // The unchecked file[i] below relies on this length.
    ASSERT_GE(file.size(), 2048u);
    std::vector<bool> covered(2048, false);
    for (const Field& f : fields) {
        EXPECT_EQ(Le(file, f.offset, f.width), f.value) << "at offset " << f.offset;
        std::fill_n(covered.begin() + static_cast<ptrdiff_t>(f.offset), f.width, true);
    }
    // A byte that no listed field covers must be 0, so a stray value or a field missing from the
    // list shows up here with its offset.
    for (size_t i = 0; i < 2048; ++i) {
        if (!covered[i]) {
            EXPECT_EQ(file[i], 0) << "at offset " << i;
        }
    }
}

// 352 x 288 at 25 fps with 8000 Hz mono 16-bit sound: a key frame of odd length whose
// buffer continues with 0xAB, a sound chunk, a non-key frame.
TEST(AviWriterLayout, HeaderChunksAndIndexAreByteExact) {
    FakeFile file;
    AviWriter writer;
    writer.SetVideo({352, 288, 25, "H264"});
    writer.SetAudio({AviAudioFormat::kPcm, 1, 8000, 16});
    ASSERT_EQ(writer.Begin(file.Stream()), AviWriter::kOk);
    const Bytes begun = file.All();
    EXPECT_EQ(begun.size(), 2048u);
    // The fields known only at the end start at 0: RIFF size, frame count, video length, sound
    // length and movi size. After Close the same places hold 4262, 2, 2, 320 and 2170.
    for (size_t sizeOrCount : {4, 48, 140, 272, 2040}) EXPECT_EQ(Le(begun, sizeOrCount, 4), 0u);

    const Bytes key(1002, 0xAB), sound(640, 0x11), delta(500, 0x22);
    // Only 1001 of the 1002 bytes are passed. A writer that took its pad byte from the caller's
    // buffer would leave 0xAB at offset 3057 instead of 0.
    ASSERT_EQ(writer.WriteVideo(key.data(), 1001, true), AviWriter::kOk);
    ASSERT_EQ(writer.WriteAudio(sound.data(), sound.size()), AviWriter::kOk);
    ASSERT_EQ(writer.WriteVideo(delta.data(), delta.size(), false), AviWriter::kOk);
    ASSERT_EQ(writer.Close(), AviWriter::kOk);

    const Bytes f = file.All();
    // The header's 2048, chunks of 8 + 1001 + 1, 8 + 640 and 8 + 500, then an index of 8 + 3 * 16,
    // make 4270.
    ASSERT_EQ(f.size(), 4270u);
    // The list sizes link the offsets: the video list runs from 96 for 124 bytes to 220, the sound
    // list from 228 for 100 to 328, and the JUNK data from 336 for 1700 to the movi list at 2036.
    // A change to one size moves everything after it.
    ExpectHeader(f, {
                        {0, 4, Tag("RIFF")},
                        {4, 4, 4262},
                        {8, 4, Tag("AVI ")},
                        {12, 4, Tag("LIST")},
                        {16, 4, 308},
                        {20, 4, Tag("hdrl")},
                        // avih
                        {24, 4, Tag("avih")},
                        {28, 4, 56},
                        {32, 4, 40000},
                        {36, 4, 3600000},
                        {40, 4, 512},
                        {44, 4, 0x810},
                        {48, 4, 2},
                        {56, 4, 2},
                        {60, 4, 144008},
                        {64, 4, 352},
                        {68, 4, 288},
                        // video stream
                        {88, 4, Tag("LIST")},
                        {92, 4, 124},
                        {96, 4, Tag("strl")},
                        {100, 4, Tag("strh")},
                        {104, 4, 64},
                        {108, 4, Tag("vids")},
                        {112, 4, Tag("H264")},
                        {128, 4, 1},
                        {132, 4, 25},
                        {140, 4, 2},
                        {144, 4, 0xFFFFFFFF},
                        {172, 4, Tag("strf")},
                        {176, 4, 40},
                        {180, 4, 40},
                        {184, 4, 352},
                        {188, 4, 288},
                        {192, 2, 1},
                        {194, 2, 24},
                        {196, 4, Tag("H264")},
                        {200, 4, 144000},
                        // sound stream
                        {220, 4, Tag("LIST")},
                        {224, 4, 100},
                        {228, 4, Tag("strl")},
                        {232, 4, Tag("strh")},
                        {236, 4, 64},
                        {240, 4, Tag("auds")},
                        {260, 4, 2},
                        {264, 4, 16000},
                        {272, 4, 320},
                        {280, 4, 0xFFFFFFFF},
                        {284, 4, 2},
                        {304, 4, Tag("strf")},
                        {308, 4, 16},
                        {312, 2, 1},
                        {314, 2, 1},
                        {316, 4, 8000},
                        {320, 4, 16000},
                        {324, 2, 2},
                        {326, 2, 16},
                        // JUNK with the signature word, then the movi list
                        {328, 4, Tag("JUNK")},
                        {332, 4, 1700},
                        {336, 4, Tag("pvxn")},
                        {340, 2, 'r' | 'k' << 8},
                        {342, 1, 'd'},
                        {2036, 4, Tag("LIST")},
                        {2040, 4, 2170},
                        {2044, 4, Tag("movi")},
                    });
    // Chunk sizes leave out the pad byte, but positions include it: the sound chunk starts at 2048
    // + 8 + 1001 + 1 = 3058. The index stores offsets from the start of the file, pointing at
    // chunk headers, and flags only the key frame with 0x10.
    const Field chunks[] = {
        {2048, 4, Tag("00dc")}, {2052, 4, 1001}, {3057, 1, 0},  // the pad byte is 0
        {3058, 4, Tag("01wb")}, {3062, 4, 640},  {3706, 4, Tag("00dc")}, {3710, 4, 500},
        {4214, 4, Tag("idx1")}, {4218, 4, 48},   {4222, 4, Tag("00dc")}, {4226, 4, 0x10},
        {4230, 4, 2048},        {4234, 4, 1001}, {4238, 4, Tag("01wb")}, {4242, 4, 0},
        {4246, 4, 3058},        {4250, 4, 640},  {4254, 4, Tag("00dc")}, {4258, 4, 0},
        {4262, 4, 3706},        {4266, 4, 500},
    };
    for (const Field& c : chunks) EXPECT_EQ(Le(f, c.offset, c.width), c.value) << "at " << c.offset;
    EXPECT_EQ(Bytes(f.begin() + 2056, f.begin() + 3057), Bytes(key.begin(), key.begin() + 1001));
}

// The sound stream's list keeps its place and size, but as JUNK, so that readers find the one
// stream that the main header counts.
TEST(AviWriterLayout, WithoutSoundTheSoundListStaysAsJunk) {
    FakeFile file;
    AviWriter writer;
    writer.SetVideo({704, 576, 25, "H264"});
    ASSERT_EQ(writer.Begin(file.Stream()), AviWriter::kOk);
    const Bytes frame(300, 9);
    ASSERT_EQ(writer.WriteVideo(frame.data(), frame.size(), true), AviWriter::kOk);
    ASSERT_EQ(writer.Close(), AviWriter::kOk);
    const Bytes f = file.All();
    EXPECT_EQ(Le(f, 56, 4), 1u);  // streams
    EXPECT_EQ(Le(f, 220, 4), Tag("JUNK"));
    EXPECT_EQ(Le(f, 224, 4), 100u);
    // Only the list's own tag changes; the stream header inside it is still written.
    EXPECT_EQ(Le(f, 232, 4), Tag("strh"));
    EXPECT_EQ(Le(f, 272, 4), 0u);  // sound length
    EXPECT_EQ(Le(f, 328, 4), Tag("JUNK"));
    EXPECT_EQ(Le(f, 336, 4), Tag("pvxn"));
    EXPECT_EQ(Le(f, 2048, 4), Tag("00dc"));
}

TEST(AviWriterLayout, FramePeriodFollowsTheFrameRate) {
    // Fractions are cut from the rate before the period is worked out: 29.97 gives 29, and 1000000
    // / 29 rounds to 34483. Rates of 0, below 0, above 60 or NaN become 30. NaN has its own row
    // because it compares false with everything and can slip past a range check. The suggested
    // buffer follows the rate, not the picture size.
    const struct {
        uint32_t width, height;
        double fps;
        uint32_t microseconds, rate, suggestedBuffer;
    } cases[] = {
        {352, 288, 25, 40000, 25, 144008},   {704, 576, 30, 33333, 30, 120008},
        {1920, 1080, 25, 40000, 25, 144008}, {1280, 720, 15, 66667, 15, 120008},
        {640, 480, 60, 16667, 60, 120008},   {640, 480, 29.97, 34483, 29, 120008},
        {640, 480, 0, 33333, 30, 120008},    {640, 480, -5, 33333, 30, 120008},
        {640, 480, 61, 33333, 30, 120008},   {640, 480, std::nan(""), 33333, 30, 120008},
    };
    for (const auto& c : cases) {
        FakeFile file;
        AviWriter writer;
        writer.SetVideo({c.width, c.height, c.fps, "HEVC"});
        ASSERT_EQ(writer.Begin(file.Stream()), AviWriter::kOk);
        ASSERT_EQ(writer.Close(), AviWriter::kOk);
        const Bytes f = file.All();
        const std::string what =
            std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.fps);
        EXPECT_EQ(Le(f, 32, 4), c.microseconds) << what;
        EXPECT_EQ(Le(f, 132, 4), c.rate) << what;
        EXPECT_EQ(Le(f, 60, 4), c.suggestedBuffer) << what;
        EXPECT_EQ(Le(f, 112, 4), Tag("HEVC")) << what;
    }
}

TEST(AviWriterLayout, SoundFormats) {
    // The block is channels * bits / 8, so 16-bit stereo gives 4, a byte rate of 8000 * 4 = 32000
    // and a length of 1200 / 4 = 300 blocks. The last row has no channels and no bits, where a
    // block of 0 would lead to a division by zero.
    const struct {
        AviAudioFormat format;
        uint32_t handler, blockAlign;
    } cases[] = {
        {{AviAudioFormat::kPcm, 1, 16000, 16}, 0, 2},
        {{AviAudioFormat::kPcm, 2, 8000, 16}, 0, 4},
        {{AviAudioFormat::kALaw, 1, 8000, 8}, Tag("G711"), 1},
        {{AviAudioFormat::kMuLaw, 1, 8000, 8}, Tag("G711"), 1},
        {{AviAudioFormat::kPcm, 0, 8000, 0}, 0, 1},  // a block of 0 counts as 1
    };
    for (const auto& c : cases) {
        FakeFile file;
        AviWriter writer;
        writer.SetAudio(c.format);
        ASSERT_EQ(writer.Begin(file.Stream()), AviWriter::kOk);
        const Bytes sound(1200, 0x55);
        ASSERT_EQ(writer.WriteAudio(sound.data(), sound.size()), AviWriter::kOk);
        ASSERT_EQ(writer.Close(), AviWriter::kOk);
        const Bytes f = file.All();
        const std::string what = "tag " + std::to_string(c.format.formatTag) + ", " +
                                 std::to_string(c.format.channels) + " channels";
        EXPECT_EQ(Le(f, 244, 4), c.handler) << what;
        EXPECT_EQ(Le(f, 260, 4), c.blockAlign) << what;                        // scale
        EXPECT_EQ(Le(f, 264, 4), c.format.sampleRate * c.blockAlign) << what;  // rate
        EXPECT_EQ(Le(f, 272, 4), 1200 / c.blockAlign) << what;                 // length
        EXPECT_EQ(Le(f, 284, 4), c.blockAlign) << what;                        // sample size
        EXPECT_EQ(Le(f, 312, 2), c.format.formatTag) << what;
        EXPECT_EQ(Le(f, 320, 4), c.format.sampleRate * c.blockAlign) << what;  // bytes/s
        EXPECT_EQ(Le(f, 324, 2), c.blockAlign) << what;
    }
}

// ---- Files as FFmpeg reads them ------------------------------------------------------------

TEST(AviWriterFfmpeg, ProbeSeesStreamsCodecsSizeFramesDurationAndRate) {
    const Clip& clip = TestClip();
    // Stops here when the encoder was missing or dropped frames, before the counts below are
    // compared.
    ASSERT_EQ(clip.frames.size(), 50u);
    const AviAudioFormat pcm8k{AviAudioFormat::kPcm, 1, 8000, 16};
    const AviAudioFormat pcm16k{AviAudioFormat::kPcm, 1, 16000, 16};
    const AviAudioFormat alaw{AviAudioFormat::kALaw, 1, 8000, 8};
    const AviAudioFormat ulaw{AviAudioFormat::kMuLaw, 1, 8000, 8};
    const struct {
        const char* name;
        const AviAudioFormat* audio;
        const char* soundCodec;
    } cases[] = {
        {"no-sound", nullptr, nullptr}, {"pcm8k", &pcm8k, "pcm_s16le"}, {"pcm16k", &pcm16k, "pcm_s16le"},
        {"alaw", &alaw, "pcm_alaw"},    {"ulaw", &ulaw, "pcm_mulaw"},
    };
    ScratchFolder scratch;
    for (const auto& c : cases) {
        const std::vector<Section> probe =
            Probe(WriteClipFile(scratch, std::string(c.name) + ".avi", clip, c.audio));
        // The count test comes first because at() throws on a missing key, and the format block,
        // for one, has no codec_type.
        const auto find = [&](const std::string& key, const std::string& value) {
            return std::find_if(probe.begin(), probe.end(),
                                [&](const Section& s) { return s.count(key) && s.at(key) == value; });
        };
        const auto video = find("codec_type", "video");
        const auto sound = find("codec_type", "audio");
        const auto format = find("section", "[FORMAT]");
        // These must be ASSERTs: the iterators are dereferenced right after, and end() has nothing
        // to read.
        ASSERT_NE(video, probe.end()) << c.name;
        ASSERT_NE(format, probe.end()) << c.name;
        EXPECT_EQ(format->at("nb_streams"), c.audio ? "2" : "1") << c.name;
        EXPECT_EQ(video->at("codec_name"), "h264") << c.name;
        EXPECT_EQ(video->at("width"), "176") << c.name;
        EXPECT_EQ(video->at("height"), "144") << c.name;
        EXPECT_EQ(video->at("nb_frames"), "50") << c.name;
        EXPECT_EQ(video->at("nb_read_packets"), "50") << c.name;
        EXPECT_NEAR(std::stod(format->at("duration")), 5.0, 0.001) << c.name;
        if (c.audio != nullptr) {
            ASSERT_NE(sound, probe.end()) << c.name;
            EXPECT_EQ(sound->at("codec_name"), c.soundCodec) << c.name;
            EXPECT_EQ(sound->at("sample_rate"), std::to_string(c.audio->sampleRate)) << c.name;
            EXPECT_EQ(sound->at("channels"), "1") << c.name;
            // FFmpeg gives PCM in AVI no duration of its own; its length is in samples.
            EXPECT_EQ(sound->at("nb_frames"), std::to_string(c.audio->sampleRate * 5)) << c.name;
        }
    }
}

// The clip has a key frame every second; a seek lands on the one at or before the target.
TEST(AviWriterFfmpeg, SeekingLandsOnKeyFrames) {
    ScratchFolder scratch;
    const AviAudioFormat pcm{AviAudioFormat::kPcm, 1, 8000, 16};
    const fs::path path = WriteClipFile(scratch, "seek.avi", TestClip(), &pcm);
    // Key frames lie 10 frames apart at 10 fps, so 2.7 s, which is frame 27, goes back to frame
    // 20. The video timestamps count frames, which lets both tools' output be compared with frame
    // numbers.
    const struct {
        const char* target;
        int keyFrame;
    } cases[] = {{"0.7", 0}, {"1.5", 10}, {"2.7", 20}, {"4.2", 40}};
    for (const auto& c : cases) {
        // With stream copy, the first packet is the one the demuxer's seek landed on; framecrc
        // prints it as "stream, dts, pts, duration, size, crc".
        std::string first =
            RunCommand("ffmpeg -v error -ss " + std::string(c.target) + " -i '" + path.string() +
                       "' -map 0:v -c copy -frames:v 1 -copyts "
                       "-f framecrc - | grep -v '^#'");
        // framecrc pads its columns with spaces. Once they are gone, a line such as "0,10,10,1" is
        // cut at the first comma from position 2 on, leaving "0,10": the stream and its dts.
        first.erase(std::remove(first.begin(), first.end(), ' '), first.end());
        EXPECT_EQ(first.substr(0, first.find(',', 2)), "0," + std::to_string(c.keyFrame))
            << "ffmpeg -ss " << c.target;
        // The interval means: seek to the target, then read a single packet. The K in the flags
        // confirms that it is a key packet.
        const std::string probe =
            RunCommand("ffprobe -v error -select_streams v -read_intervals " + std::string(c.target) +
                       "%+#1 -show_entries packet=dts,flags -of csv=p=0 '" + path.string() + "'");
        EXPECT_EQ(probe, std::to_string(c.keyFrame) + ",K_\n") << "ffprobe seek to " << c.target;
    }
}

// ---- Limits and failures -----------------------------------------------------------------

// A chunk that would take any size or offset past 32 bits is refused, and so is every chunk
// after it; Close still leaves a consistent file.
TEST(AviWriterLimits, StopsBeforeThe32BitSizesWrap) {
    FakeFile file;
    AviWriter writer;
    ASSERT_EQ(writer.Begin(file.Stream()), AviWriter::kOk);
    const Bytes frame(1 << 20, 0);
    uint32_t written = 0;
    AviWriter::Status status;
    while ((status = writer.WriteVideo(frame.data(), frame.size(), written % 30 == 0)) == AviWriter::kOk) {
        ++written;
    }
    EXPECT_EQ(status, AviWriter::kFileFull);
    const uint64_t perFrame = 8 + frame.size() + 16;  // chunk header, data, index entry
    // The index must fit as well, so each frame is charged its future 16-byte entry, and the
    // 2048-byte header and the index's own 8-byte header are taken off first: 4294965239 / 1048600
    // gives 4095 frames.
    EXPECT_EQ(written, (0xFFFFFFFFull - 2048 - 8) / perFrame);
    const Bytes small(10, 1);
    // Some 948000 bytes are still free at this point, so a 10-byte chunk would fit. It is refused
    // because being full is a lasting state, not a question asked anew for each chunk.
    EXPECT_EQ(writer.WriteAudio(small.data(), small.size()), AviWriter::kFileFull);
    EXPECT_EQ(writer.WriteVideo(small.data(), small.size(), true), AviWriter::kFileFull);
    ASSERT_EQ(writer.Close(), AviWriter::kOk);

    const uint64_t moviEnd = 2048 + uint64_t{written} * (8 + frame.size());
    // With 4095 frames the chunks end at 4293953528 and the file at 4294019056, below the 32-bit
    // limit of 4294967295.
    EXPECT_EQ(file.size(), moviEnd + 8 + 16 * uint64_t{written});
    EXPECT_LE(file.size(), 0xFFFFFFFFu);
    const Bytes header = file.Read(0, 2048);
    EXPECT_EQ(Le(header, 4, 4), file.size() - 8);
    EXPECT_EQ(Le(header, 48, 4), written);
    EXPECT_EQ(Le(header, 2040, 4), moviEnd - 2044);
    const Bytes index = file.Read(moviEnd, 8 + 16 * written);
    EXPECT_EQ(Le(index, 0, 4), Tag("idx1"));
    EXPECT_EQ(Le(index, 4, 4), 16 * written);
    // An entry holds tag, flags, offset and size, 4 bytes each, hence the + 8 for the offset.
    const size_t last = 8 + 16 * (written - 1);
    EXPECT_EQ(Le(index, last + 8, 4), moviEnd - (8 + frame.size()));  // the last chunk's offset
}

TEST(AviWriterLimits, FullIndexRefusesFurtherChunks) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    AviWriter writer;
    ASSERT_EQ(writer.Begin(file), AviWriter::kOk);
    const uint8_t sample[2] = {1, 2};
    for (size_t i = 0; i < AviWriter::kMaxIndexEntries; ++i) {
        // Two bytes are one sample in the writer's default sound format, so the sound length
        // checked below equals the number of chunks.
        ASSERT_EQ(writer.WriteAudio(sample, sizeof sample), AviWriter::kOk);
    }
    EXPECT_EQ(writer.WriteAudio(sample, sizeof sample), AviWriter::kIndexFull);
    EXPECT_EQ(writer.WriteVideo(sample, sizeof sample, true), AviWriter::kIndexFull);
    ASSERT_EQ(writer.Close(), AviWriter::kOk);
    Bytes header(2048);
    // A stream that was just written needs a repositioning call before it may be read; rewind does
    // that and also flushes what is still buffered.
    std::rewind(file);
    ASSERT_EQ(std::fread(header.data(), 1, header.size(), file), header.size());
    std::fclose(file);
    EXPECT_EQ(Le(header, 272, 4), AviWriter::kMaxIndexEntries);  // sound length in samples
    // The refused video frame must not have been counted.
    EXPECT_EQ(Le(header, 48, 4), 0u);
}

TEST(AviWriterLimits, CallsOutsideBeginAndCloseReportNoFile) {
    AviWriter writer;
    const uint8_t data[4] = {};
    // A failed Begin leaves the writer without a file, so the calls below behave as if it had
    // never been called.
    EXPECT_EQ(writer.Begin(nullptr), AviWriter::kNoFile);
    EXPECT_EQ(writer.WriteVideo(data, 4, true), AviWriter::kNoFile);
    EXPECT_EQ(writer.WriteAudio(data, 4), AviWriter::kNoFile);
    EXPECT_EQ(writer.Close(), AviWriter::kNoFile);
    FakeFile file;
    ASSERT_EQ(writer.Begin(file.Stream()), AviWriter::kOk);
    ASSERT_EQ(writer.Close(), AviWriter::kOk);
    // Close returns the writer to that same state, and a second Close is reported rather than
    // repeated.
    EXPECT_EQ(writer.WriteVideo(data, 4, true), AviWriter::kNoFile);
    EXPECT_EQ(writer.Close(), AviWriter::kNoFile);
}

// The file refuses bytes from `failAt` on (header, a chunk, its pad byte, the index, the final
// header): the call that meets it and every later one report the failure.
TEST(AviWriterFailures, WriteErrorsAreReported) {
    const Bytes frame(999, 7);  // odd: 8 + 999 + 1 bytes a chunk
    // A chunk takes 1008 bytes, so the middle rows all fall in the second one: inside its 8-byte
    // header, inside its data, and at 8 + 999 = 1007 on its pad byte. The last row lies 4 bytes
    // into the index, after three whole chunks.
    const struct {
        const char* where;
        uint64_t failAt;
    } cases[] = {
        {"header", 0},
        {"header end", 2047},
        {"chunk header", 2048 + 1008 + 4},
        {"chunk data", 2048 + 1008 + 100},
        {"pad byte", 2048 + 1008 + 1007},
        {"index", 2048 + 3 * 1008 + 4},
    };
    for (const auto& c : cases) {
        FakeFile file(c.failAt);
        AviWriter writer;
        // Holds the first status that is not kOk. Once it is set, every later write has to report
        // the failure too.
        AviWriter::Status first = writer.Begin(file.Stream());
        for (int n = 0; n < 3; ++n) {
            const AviWriter::Status status = writer.WriteVideo(frame.data(), frame.size(), n == 0);
            if (first == AviWriter::kOk) {
                first = status;
            } else {
                EXPECT_EQ(status, AviWriter::kWriteFailed) << c.where << ": later calls fail too";
            }
        }
        const AviWriter::Status closed = writer.Close();
        // In the index row all three frames succeed and only Close meets the error; in the others
        // an earlier call has already met it.
        EXPECT_EQ(first == AviWriter::kOk ? closed : first, AviWriter::kWriteFailed) << c.where;
        // Close repeats an earlier failure, so a caller that looks only at its result still learns
        // of it.
        EXPECT_EQ(closed, AviWriter::kWriteFailed) << c.where;
    }
}

// A full device through an ordinary buffered stream: the failure shows by Close at the latest.
TEST(AviWriterFailures, FullDeviceIsReported) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    AviWriter writer;
    writer.SetVideo({176, 144, 10, "H264"});
    // Every write to /dev/full fails for lack of space, but stdio may hold the bytes in its buffer
    // first, so Begin and some frames can still succeed. The loop therefore accepts a failure at
    // any point, and only Close has a fixed result.
    bool failed = writer.Begin(full) == AviWriter::kWriteFailed;
    const Bytes frame(100, 3);
    for (int n = 0; n < 10 && !failed; ++n) {
        failed = writer.WriteVideo(frame.data(), frame.size(), true) == AviWriter::kWriteFailed;
    }
    EXPECT_EQ(writer.Close(), AviWriter::kWriteFailed);
    std::fclose(full);
}

}  // namespace
