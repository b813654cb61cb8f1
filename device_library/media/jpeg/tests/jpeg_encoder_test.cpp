#include "jpeg_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "natural_picture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Everything before the scan data, for the fixed markers of every file we write.
constexpr size_t kHeaderSize = 623;
constexpr double kMinPsnr = 40.0;

using Range = JpegEncoder::Range;

Bytes Encode(const I420Picture& p, Range range = Range::kFull) {
    Bytes out(static_cast<size_t>((p.width + 15) / 16 * 16) * ((p.height + 15) / 16 * 16) * 6 + 4096);
    size_t length = 0;
    const auto result =
        JpegEncoder::Encode(p.y.data(), p.u.data(), p.v.data(), p.width, p.height, p.lumaStride,
                            p.chromaStride, range, out.data(), out.size(), &length);
    EXPECT_EQ(result, JpegEncoder::kOk) << p.width << "x" << p.height;
    out.resize(length);
    return out;
}

I420Picture UniformPicture(int width, int height, uint8_t luma, uint8_t chroma) {
    I420Picture p = MakeNaturalPicture(width, height);
    std::fill(p.y.begin(), p.y.end(), luma);
    std::fill(p.u.begin(), p.u.end(), chroma);
    std::fill(p.v.begin(), p.v.end(), chroma);
    return p;
}

Bytes ScanData(const Bytes& file) { return Bytes(file.begin() + kHeaderSize, file.end() - 2); }

uint16_t BigEndian16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

// A scratch folder for the command-line oracles, removed with the fixture.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "pallox-jpeg-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return fs::path(path_) / name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// ---- YCbCr -> RGB (JFIF), for the tools that speak RGB ---------------------------------

struct Rgb {
    uint8_t r, g, b;
};

uint8_t Clamp(double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

// The colour a viewer shows for a sample of the given range: video range is stretched to full.
Rgb ToRgb(double y, double cb, double cr, Range range) {
    if (range == Range::kLimited) {
        y = (y - 16) * 255 / 219;
        cb = (cb - 128) * 255 / 224 + 128;
        cr = (cr - 128) * 255 / 224 + 128;
    }
    return {Clamp(y + 1.402 * (cr - 128)), Clamp(y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128)),
            Clamp(y + 1.772 * (cb - 128))};
}

// Chroma taken by nearest neighbour, as `djpeg -nosmooth` enlarges it.
Bytes ToPpm(const I420Picture& p, Range range) {
    const std::string header = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    Bytes ppm(header.begin(), header.end());
    for (int j = 0; j < p.height; ++j) {
        for (int i = 0; i < p.width; ++i) {
            const Rgb c = ToRgb(p.Y(i, j), p.U(i, j), p.V(i, j), range);
            ppm.insert(ppm.end(), {c.r, c.g, c.b});
        }
    }
    return ppm;
}

// ---- libavcodec's MJPEG decoder ---------------------------------------------------------

struct DecodedPicture {
    AVFrame* frame = av_frame_alloc();
    ~DecodedPicture() { av_frame_free(&frame); }
    bool ok = false;
};

// Decodes with FFmpeg into `decoded` (full-range 4:2:0, as JFIF files are).
void DecodeWithFfmpeg(const Bytes& jpeg, DecodedPicture& decoded) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    context->err_recognition = AV_EF_EXPLODE;  // treat any bitstream fault as an error
    EXPECT_EQ(avcodec_open2(context, codec, nullptr), 0);
    EXPECT_EQ(av_new_packet(packet, static_cast<int>(jpeg.size())), 0);
    std::copy(jpeg.begin(), jpeg.end(), packet->data);
    decoded.ok =
        avcodec_send_packet(context, packet) == 0 && avcodec_receive_frame(context, decoded.frame) == 0;
    EXPECT_TRUE(decoded.ok);
    if (decoded.ok) {
        EXPECT_EQ(decoded.frame->format, AV_PIX_FMT_YUVJ420P);
    }
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

// Brings a decoded picture to video range with libswscale, as a player does that shows the file
// beside video.
void ToVideoRange(DecodedPicture& decoded) {
    AVFrame* source = decoded.frame;
    AVFrame* video = av_frame_alloc();
    video->format = AV_PIX_FMT_YUV420P;
    video->width = source->width;
    video->height = source->height;
    ASSERT_EQ(av_frame_get_buffer(video, 0), 0);
    SwsContext* scaler = sws_getContext(
        source->width, source->height, AV_PIX_FMT_YUVJ420P, source->width, source->height, AV_PIX_FMT_YUV420P,
        SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(
        sws_scale(scaler, source->data, source->linesize, 0, source->height, video->data, video->linesize),
        source->height);
    sws_freeContext(scaler);
    av_frame_free(&decoded.frame);
    decoded.frame = video;
}

struct PlanePsnr {
    double y = 0, cb = 0, cr = 0;
};

// Decodes with FFmpeg to the source's range and measures each plane at its own resolution.
PlanePsnr FfmpegPsnr(const Bytes& jpeg, const I420Picture& source, Range range) {
    DecodedPicture decoded;
    DecodeWithFfmpeg(jpeg, decoded);
    if (!decoded.ok) return {};
    if (range == Range::kLimited) ToVideoRange(decoded);
    const AVFrame* frame = decoded.frame;
    EXPECT_EQ(frame->width, source.width);
    EXPECT_EQ(frame->height, source.height);
    auto planePsnr = [frame](int plane, const std::vector<uint8_t>& expected, int width, int height,
                             int stride) {
        double error = 0;
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                const double d =
                    frame->data[plane][j * frame->linesize[plane] + i] - expected[j * stride + i];
                error += d * d;
            }
        }
        return Psnr(error, static_cast<double>(width) * height);
    };
    const int cw = source.ChromaWidth(), ch = source.ChromaHeight();
    return {planePsnr(0, source.y, source.width, source.height, source.lumaStride),
            planePsnr(1, source.u, cw, ch, source.chromaStride),
            planePsnr(2, source.v, cw, ch, source.chromaStride)};
}

// ---- djpeg (libjpeg-turbo) --------------------------------------------------------------

// djpeg writes binary PPM; the source as a viewer shows it is the reference.
double DjpegRgbPsnr(const Bytes& ppm, const I420Picture& source, Range range) {
    const Bytes expected = ToPpm(source, range);
    EXPECT_EQ(ppm.size(), expected.size()) << source.width << "x" << source.height;
    if (ppm.size() != expected.size()) return 0;
    const size_t header = expected.size() - static_cast<size_t>(source.width) * source.height * 3;
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + header, ppm.begin()));
    double error = 0;
    for (size_t k = header; k < ppm.size(); ++k) {
        const double d = ppm[k] - expected[k];
        error += d * d;
    }
    return Psnr(error, static_cast<double>(ppm.size() - header));
}

struct Size {
    int width, height;
};

struct Worst {
    double value = 1e9;
    Size at{};
    void Take(double psnr, Size size) {
        if (psnr < value) value = psnr, at = size;
    }
};

// Encodes the natural picture of the given range at each size, decodes it with both oracles
// and checks the PSNR against the picture as a viewer sees it.
void CheckDecoders(const std::vector<Size>& sizes, Range range) {
    ScratchFolder scratch;
    std::vector<I420Picture> sources;
    Worst ffmpegLuma, ffmpegChroma, djpegRgb;
    for (const Size& s : sizes) {
        const I420Picture natural = MakeNaturalPicture(s.width, s.height);
        sources.push_back(range == Range::kLimited ? ToVideoRange(natural) : natural);
        const Bytes jpeg = Encode(sources.back(), range);
        const PlanePsnr psnr = FfmpegPsnr(jpeg, sources.back(), range);
        ffmpegLuma.Take(psnr.y, s);
        ffmpegChroma.Take(std::min(psnr.cb, psnr.cr), s);
        WriteFile(scratch / (std::to_string(sources.size()) + ".jpg"), jpeg);
    }
    // -nosmooth: chroma enlarged by repetition, like the reference.
    const std::string command = "cd '" + scratch.Path() +
                                "' && for f in *.jpg; do djpeg -nosmooth -outfile \"${f%.jpg}.ppm\" \"$f\" "
                                "|| exit 1; done";
    ASSERT_EQ(std::system(command.c_str()), 0) << "djpeg refused a file";
    for (size_t k = 0; k < sizes.size(); ++k) {
        const Bytes ppm = ReadFile(scratch / (std::to_string(k + 1) + ".ppm"));
        djpegRgb.Take(DjpegRgbPsnr(ppm, sources[k], range), sizes[k]);
    }
    auto report = [range](const char* what, const Worst& w) {
        std::printf("lowest PSNR %-14s %6.2f dB at %dx%d, %s range\n", what, w.value, w.at.width, w.at.height,
                    range == Range::kFull ? "full" : "video");
        EXPECT_GE(w.value, kMinPsnr) << what << " at " << w.at.width << "x" << w.at.height;
    };
    report("ffmpeg luma", ffmpegLuma);
    report("ffmpeg chroma", ffmpegChroma);
    report("djpeg RGB", djpegRgb);
}

// ---- Tests ------------------------------------------------------------------------------

TEST(JpegEncoderHeader, SegmentsFollowTheFixedLayout) {
    const Bytes file = Encode(MakeNaturalPicture(352, 288));
    struct Segment {
        size_t offset;
        uint16_t marker;
        uint16_t length;  // the segment's length field; 0 for SOI
    };
    const Segment segments[] = {
        {0, 0xFFD8, 0},      // SOI
        {2, 0xFFE0, 16},     // APP0 (JFIF)
        {20, 0xFFDB, 67},    // DQT luminance
        {89, 0xFFDB, 67},    // DQT chrominance
        {158, 0xFFC0, 17},   // SOF0
        {177, 0xFFC4, 31},   // DHT DC luminance
        {210, 0xFFC4, 31},   // DHT DC chrominance
        {243, 0xFFC4, 181},  // DHT AC luminance
        {426, 0xFFC4, 181},  // DHT AC chrominance
        {609, 0xFFDA, 12},   // SOS
    };
    for (const Segment& s : segments) {
        EXPECT_EQ(BigEndian16(file, s.offset), s.marker) << "at " << s.offset;
        if (s.length != 0) {
            EXPECT_EQ(BigEndian16(file, s.offset + 2), s.length) << "at " << s.offset;
        }
    }
    const Bytes app0 = {0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0x00,
                        0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
    // Luma sampled 2 x 2, chroma 1 x 1: 4:2:0.
    const Bytes sof0 = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0x20, 0x01, 0x60, 0x03,
                        0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};
    const Bytes sos = {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00};
    EXPECT_TRUE(std::equal(app0.begin(), app0.end(), file.begin() + 2));
    EXPECT_TRUE(std::equal(sof0.begin(), sof0.end(), file.begin() + 158));
    EXPECT_TRUE(std::equal(sos.begin(), sos.end(), file.begin() + 609));
    EXPECT_EQ(file[20 + 4], 0x00);                          // table 0
    EXPECT_EQ(file[89 + 4], 0x01);                          // table 1
    EXPECT_EQ(file[20 + 5], 5);                             // (30 * 16 + 50) / 100
    EXPECT_EQ(file[89 + 5], 5);                             // (30 * 17 + 50) / 100
    EXPECT_EQ(BigEndian16(file, file.size() - 2), 0xFFD9);  // EOI
}

// libjpeg-turbo at quality 85 scales the same example tables by 30 and, without optimisation,
// writes the example Huffman tables: each of our table segments must appear in its file.
TEST(JpegEncoderHeader, TablesMatchLibjpegTurboAtQuality85) {
    ScratchFolder scratch;
    const I420Picture picture = MakeNaturalPicture(64, 48);
    WriteFile(scratch / "in.ppm", ToPpm(picture, Range::kFull));
    const std::string command = "cjpeg -quality 85 -baseline -outfile '" + (scratch / "ref.jpg").string() +
                                "' '" + (scratch / "in.ppm").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Bytes reference = ReadFile(scratch / "ref.jpg");
    const Bytes ours = Encode(picture);
    const struct {
        size_t offset, size;
        const char* what;
    } tables[] = {{20, 69, "DQT 0"},     {89, 69, "DQT 1"},      {177, 33, "DHT DC 0"},
                  {210, 33, "DHT DC 1"}, {243, 183, "DHT AC 0"}, {426, 183, "DHT AC 1"}};
    for (const auto& t : tables) {
        const auto begin = ours.begin() + static_cast<ptrdiff_t>(t.offset);
        EXPECT_NE(std::search(reference.begin(), reference.end(), begin, begin + t.size), reference.end())
            << t.what;
    }
}

// A uniform mid-grey block is a zero DC difference and EOB in each component. An MCU is four
// luma blocks (00 1010 each) and two chroma blocks (00 00 each): 32 bits.
TEST(JpegEncoder, UniformGreyCodesOnlyZeroDifferencesAndEob) {
    const struct {
        Size size;
        Bytes scan;
    } cases[] = {
        {{8, 8}, {0x28, 0xA2, 0x8A, 0x00}},
        {{1, 1}, {0x28, 0xA2, 0x8A, 0x00}},
        {{16, 16}, {0x28, 0xA2, 0x8A, 0x00}},
        {{17, 16}, {0x28, 0xA2, 0x8A, 0x00, 0x28, 0xA2, 0x8A, 0x00}},  // a partial MCU counts whole
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScanData(Encode(UniformPicture(c.size.width, c.size.height, 128, 128))), c.scan)
            << c.size.width << "x" << c.size.height;
    }
    EXPECT_EQ(ScanData(Encode(UniformPicture(352, 288, 128, 128))).size(), 22u * 18 * 4);
}

// JFIF samples are full range: video-range black and white (and the chroma extremes) must come
// out of a decoder as 0 and 255, full-range ones unchanged. Decoding video range as it stands
// would show black as 16 and white as 235: a washed-out picture.
TEST(JpegEncoder, VideoRangeIsStretchedToFullRange) {
    const struct {
        Range range;
        uint8_t luma, chroma;
        uint8_t decodedLuma, decodedChroma;
    } cases[] = {
        {Range::kLimited, 16, 16, 0, 0},       {Range::kLimited, 235, 240, 255, 255},
        {Range::kLimited, 126, 128, 128, 128}, {Range::kFull, 0, 0, 0, 0},
        {Range::kFull, 255, 255, 255, 255},    {Range::kFull, 90, 200, 90, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.range == Range::kFull ? "full" : "video") << " range, Y "
                                        << int(c.luma) << ", Cb and Cr " << int(c.chroma));
        DecodedPicture decoded;
        DecodeWithFfmpeg(Encode(UniformPicture(40, 24, c.luma, c.chroma), c.range), decoded);
        ASSERT_TRUE(decoded.ok);
        const AVFrame* f = decoded.frame;
        for (int plane = 0; plane < 3; ++plane) {
            const int expected = plane == 0 ? c.decodedLuma : c.decodedChroma;
            for (int j = 0; j < (plane == 0 ? 24 : 12); ++j) {
                for (int i = 0; i < (plane == 0 ? 40 : 20); ++i) {
                    ASSERT_NEAR(f->data[plane][j * f->linesize[plane] + i], expected, 1)
                        << "plane " << plane << " at " << i << "," << j;
                }
            }
        }
    }
}

// Blocks beyond the edge repeat the last column and row: the scan of a cut picture equals
// that of the picture padded out to whole MCUs (16 x 16 luma, 8 x 8 chroma) by hand.
TEST(JpegEncoder, PartialBlocksRepeatTheEdges) {
    for (const Size s : {Size{1, 1}, Size{7, 9}, Size{13, 33}, Size{17, 8}, Size{8, 15}, Size{32, 16}}) {
        const I420Picture cut = MakeNaturalPicture(s.width, s.height);
        I420Picture padded = MakeNaturalPicture((s.width + 15) / 16 * 16, (s.height + 15) / 16 * 16);
        for (int j = 0; j < padded.height; ++j) {
            for (int i = 0; i < padded.width; ++i) {
                padded.y[j * padded.lumaStride + i] =
                    cut.Y(std::min(i, cut.width - 1), std::min(j, cut.height - 1));
            }
        }
        for (int j = 0; j < padded.ChromaHeight(); ++j) {
            for (int i = 0; i < padded.ChromaWidth(); ++i) {
                const int from = std::min(j, cut.ChromaHeight() - 1) * cut.chromaStride +
                                 std::min(i, cut.ChromaWidth() - 1);
                padded.u[j * padded.chromaStride + i] = cut.u[from];
                padded.v[j * padded.chromaStride + i] = cut.v[from];
            }
        }
        EXPECT_EQ(ScanData(Encode(cut)), ScanData(Encode(padded))) << s.width << "x" << s.height;
    }
}

// Row padding of either plane (garbage-filled) must not reach the file, and the chroma stride
// is its own, not half the luma stride.
TEST(JpegEncoder, HonoursLumaAndChromaStrides) {
    for (const Size s : {Size{16, 16}, Size{33, 17}, Size{320, 240}}) {
        const Bytes tight = Encode(MakeNaturalPicture(s.width, s.height));
        for (const Size padding : {Size{13, 0}, Size{0, 7}, Size{64, 3}}) {
            const I420Picture padded = MakeNaturalPicture(s.width, s.height, padding.width, padding.height);
            EXPECT_EQ(Encode(padded), tight)
                << s.width << "x" << s.height << " padding " << padding.width << "/" << padding.height;
        }
    }
}

TEST(JpegEncoder, OutputThatDoesNotFitFailsWithoutWritingPastTheCapacity) {
    const I420Picture picture = MakeNaturalPicture(40, 24);
    const Bytes whole = Encode(picture, Range::kLimited);
    constexpr uint8_t kGuard = 0xEE;
    for (size_t capacity : {size_t{0}, size_t{1}, size_t{2}, kHeaderSize - 1, kHeaderSize, whole.size() / 2,
                            whole.size() - 2, whole.size() - 1, whole.size()}) {
        Bytes out(whole.size() + 64, kGuard);
        size_t length = 12345;
        const auto result = JpegEncoder::Encode(
            picture.y.data(), picture.u.data(), picture.v.data(), picture.width, picture.height,
            picture.lumaStride, picture.chromaStride, Range::kLimited, out.data(), capacity, &length);
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<ptrdiff_t>(capacity), out.end(),
                                [](uint8_t b) { return b == kGuard; }))
            << "capacity " << capacity;
        if (capacity < whole.size()) {
            EXPECT_EQ(result, JpegEncoder::kOutputTooSmall) << "capacity " << capacity;
            EXPECT_EQ(length, 0u);
        } else {
            EXPECT_EQ(result, JpegEncoder::kOk);
            EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<ptrdiff_t>(length)), whole);
        }
    }
}

TEST(JpegEncoder, RejectsPicturesItCannotRead) {
    const I420Picture p = MakeNaturalPicture(16, 16);
    Bytes out(8192);
    size_t length = 1;
    const uint8_t* y = p.y.data();
    const uint8_t* u = p.u.data();
    const uint8_t* v = p.v.data();
    const struct {
        const char* what;
        const uint8_t *y, *u, *v;
        int width, height, lumaStride, chromaStride;
        uint8_t* output;
    } cases[] = {
        {"no luma", nullptr, u, v, 16, 16, 16, 8, out.data()},
        {"no Cb", y, nullptr, v, 16, 16, 16, 8, out.data()},
        {"no Cr", y, u, nullptr, 16, 16, 16, 8, out.data()},
        {"no output", y, u, v, 16, 16, 16, 8, nullptr},
        {"zero width", y, u, v, 0, 16, 16, 8, out.data()},
        {"zero height", y, u, v, 16, 0, 16, 8, out.data()},
        {"negative height", y, u, v, 16, -16, 16, 8, out.data()},
        {"wider than a frame header holds", y, u, v, 65536, 1, 65536, 32768, out.data()},
        {"luma stride below width", y, u, v, 16, 16, 15, 8, out.data()},
        {"chroma stride below half width", y, u, v, 15, 16, 16, 7, out.data()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JpegEncoder::Encode(c.y, c.u, c.v, c.width, c.height, c.lumaStride, c.chromaStride,
                                      Range::kLimited, c.output, out.size(), &length),
                  JpegEncoder::kBadPicture)
            << c.what;
        EXPECT_EQ(length, 0u) << c.what;
    }
    EXPECT_EQ(JpegEncoder::Encode(y, u, v, 16, 16, 16, 8, Range::kLimited, out.data(), out.size(), nullptr),
              JpegEncoder::kBadPicture);
}

// The blocks that drive the 16-bit transform furthest: for each coefficient, black and white in
// the signs of its basis function (its largest value), both ways round. A value that overflowed
// would come back as a wrong block, not as quantisation noise.
TEST(JpegEncoderDecoders, ExtremeBlocksDoNotOverflow) {
    I420Picture p = MakeNaturalPicture(128, 64);  // 16 x 8 luma blocks, 8 x 4 per chroma plane
    auto pattern = [](int index, int row, int column) -> uint8_t {
        const int u = index / 2 % 8, v = index / 16 % 8;
        const double basis =
            std::cos((2 * row + 1) * u * M_PI / 16) * std::cos((2 * column + 1) * v * M_PI / 16);
        return (basis >= 0) == (index % 2 == 0) ? 255 : 0;
    };
    for (int j = 0; j < p.height; ++j) {
        for (int i = 0; i < p.width; ++i)
            p.y[j * p.lumaStride + i] = pattern(j / 8 * 16 + i / 8, j % 8, i % 8);
    }
    for (int j = 0; j < p.ChromaHeight(); ++j) {
        for (int i = 0; i < p.ChromaWidth(); ++i) {
            p.u[j * p.chromaStride + i] = pattern(j / 8 * 8 + i / 8, j % 8, i % 8);
            p.v[j * p.chromaStride + i] = pattern(64 + j / 8 * 8 + i / 8, j % 8, i % 8);
        }
    }
    const PlanePsnr psnr = FfmpegPsnr(Encode(p), p, Range::kFull);
    EXPECT_GE(std::min({psnr.y, psnr.cb, psnr.cr}), 25.0) << psnr.y << " " << psnr.cb << " " << psnr.cr;
}

// Every padding case of the MCU grid, in video range as snapshots of decoded video are.
TEST(JpegEncoderDecoders, EverySizeFrom1x1To33x33) {
    std::vector<Size> sizes;
    for (int h = 1; h <= 33; ++h) {
        for (int w = 1; w <= 33; ++w) sizes.push_back({w, h});
    }
    CheckDecoders(sizes, Range::kLimited);
}

TEST(JpegEncoderDecoders, FullHdInBothRanges) {
    CheckDecoders({{1920, 1080}}, Range::kLimited);
    CheckDecoders({{1920, 1080}}, Range::kFull);
}

}  // namespace
