#include "jpeg_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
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
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Everything before the scan data, for the fixed markers of every file we write.
constexpr size_t kHeaderSize = 623;
constexpr double kMinPsnr = 38.0;

Bytes Encode(const I420Picture& p) {
    Bytes out(static_cast<size_t>((p.width + 7) / 8 * 8) * ((p.height + 7) / 8 * 8) * 6 + 4096);
    size_t length = 0;
    const auto result = JpegEncoder::Encode(p.y.data(), p.u.data(), p.v.data(), p.width, p.height,
                                            p.lumaStride, p.chromaStride, out.data(), out.size(), &length);
    EXPECT_EQ(result, JpegEncoder::kOk) << p.width << "x" << p.height;
    out.resize(length);
    return out;
}

I420Picture UniformPicture(int width, int height, uint8_t value) {
    I420Picture p = MakeNaturalPicture(width, height);
    std::fill(p.y.begin(), p.y.end(), value);
    std::fill(p.u.begin(), p.u.end(), value);
    std::fill(p.v.begin(), p.v.end(), value);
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
    const std::string& path() const { return path_; }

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

// ---- Full-range YCbCr <-> RGB (JFIF), for the tools that speak RGB ----------------------

struct Rgb {
    uint8_t r, g, b;
};

uint8_t Clamp(double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

Rgb ToRgb(uint8_t y, uint8_t cb, uint8_t cr) {
    return {Clamp(y + 1.402 * (cr - 128)), Clamp(y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128)),
            Clamp(y + 1.772 * (cb - 128))};
}

Bytes ToPpm(const I420Picture& p) {
    const std::string header = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    Bytes ppm(header.begin(), header.end());
    for (int j = 0; j < p.height; ++j) {
        for (int i = 0; i < p.width; ++i) {
            const Rgb c = ToRgb(p.Y(i, j), p.U(i, j), p.V(i, j));
            ppm.insert(ppm.end(), {c.r, c.g, c.b});
        }
    }
    return ppm;
}

// ---- libavcodec's MJPEG decoder ---------------------------------------------------------

struct PlanePsnr {
    double y = 0, cb = 0, cr = 0;
};

// Decodes with FFmpeg and measures each plane against the source (chroma at full size).
PlanePsnr DecodeWithFfmpeg(const Bytes& jpeg, const I420Picture& source) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    PlanePsnr psnr;
    context->err_recognition = AV_EF_EXPLODE;  // treat any bitstream fault as an error
    EXPECT_EQ(avcodec_open2(context, codec, nullptr), 0);
    EXPECT_EQ(av_new_packet(packet, static_cast<int>(jpeg.size())), 0);
    std::copy(jpeg.begin(), jpeg.end(), packet->data);
    const bool decoded =
        avcodec_send_packet(context, packet) == 0 && avcodec_receive_frame(context, frame) == 0;
    EXPECT_TRUE(decoded);
    if (decoded) {
        EXPECT_EQ(frame->width, source.width);
        EXPECT_EQ(frame->height, source.height);
        EXPECT_EQ(frame->format, AV_PIX_FMT_YUVJ444P);
        double error[3] = {0, 0, 0};
        for (int j = 0; j < source.height; ++j) {
            for (int i = 0; i < source.width; ++i) {
                const uint8_t expected[3] = {source.Y(i, j), source.U(i, j), source.V(i, j)};
                for (int c = 0; c < 3; ++c) {
                    const double d = frame->data[c][j * frame->linesize[c] + i] - expected[c];
                    error[c] += d * d;
                }
            }
        }
        const double n = static_cast<double>(source.width) * source.height;
        psnr = {Psnr(error[0], n), Psnr(error[1], n), Psnr(error[2], n)};
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return psnr;
}

// ---- djpeg (libjpeg-turbo) --------------------------------------------------------------

// djpeg writes binary PPM; the source converted to RGB is the reference.
double DjpegRgbPsnr(const Bytes& ppm, const I420Picture& source) {
    const Bytes expected = ToPpm(source);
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

// Encodes the natural picture at each size, decodes it with both oracles and checks the PSNR.
void CheckDecoders(const std::vector<Size>& sizes) {
    ScratchFolder scratch;
    std::vector<I420Picture> sources;
    Worst ffmpegLuma, ffmpegChroma, djpegRgb;
    for (const Size& s : sizes) {
        sources.push_back(MakeNaturalPicture(s.width, s.height));
        const Bytes jpeg = Encode(sources.back());
        const PlanePsnr psnr = DecodeWithFfmpeg(jpeg, sources.back());
        ffmpegLuma.Take(psnr.y, s);
        ffmpegChroma.Take(std::min(psnr.cb, psnr.cr), s);
        WriteFile(scratch / (std::to_string(sources.size()) + ".jpg"), jpeg);
    }
    const std::string command = "cd '" + scratch.path() +
                                "' && for f in *.jpg; do djpeg -outfile \"${f%.jpg}.ppm\" \"$f\" "
                                "|| exit 1; done";
    ASSERT_EQ(std::system(command.c_str()), 0) << "djpeg refused a file";
    for (size_t k = 0; k < sizes.size(); ++k) {
        const Bytes ppm = ReadFile(scratch / (std::to_string(k + 1) + ".ppm"));
        djpegRgb.Take(DjpegRgbPsnr(ppm, sources[k]), sizes[k]);
    }
    auto report = [](const char* what, const Worst& w) {
        std::printf("lowest PSNR %-14s %6.2f dB at %dx%d\n", what, w.value, w.at.width, w.at.height);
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
    const Bytes sof0 = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0x20, 0x01, 0x60, 0x03,
                        0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};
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
    WriteFile(scratch / "in.ppm", ToPpm(picture));
    const std::string command = "cjpeg -quality 85 -baseline -sample 1x1 -outfile '" +
                                (scratch / "ref.jpg").string() + "' '" + (scratch / "in.ppm").string() + "'";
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

// A uniform mid-grey block is a zero DC difference and EOB in each component: the bits
// 00 1010 | 00 00 | 00 00, 14 bits per MCU, the last byte filled with 1-bits.
TEST(JpegEncoder, UniformGreyCodesOnlyZeroDifferencesAndEob) {
    EXPECT_EQ(ScanData(Encode(UniformPicture(8, 8, 128))), (Bytes{0x28, 0x03}));
    const struct {
        Size size;
        size_t scanBytes;
    } cases[] = {
        {{352, 288}, 1584 * 14 / 8},  // 1584 MCUs
        {{9, 9}, (4 * 14 + 7) / 8},   // a partial MCU counts whole
        {{1, 1}, 2},
    };
    for (const auto& c : cases) {
        const Bytes scan = ScanData(Encode(UniformPicture(c.size.width, c.size.height, 128)));
        EXPECT_EQ(scan.size(), c.scanBytes) << c.size.width << "x" << c.size.height;
    }
}

// Blocks beyond the edge repeat the last column and row: the scan of a cut picture equals
// that of the picture padded out to whole blocks by hand.
TEST(JpegEncoder, PartialBlocksRepeatTheEdges) {
    for (const Size s : {Size{1, 1}, Size{7, 9}, Size{13, 33}, Size{17, 8}, Size{8, 15}}) {
        const I420Picture cut = MakeNaturalPicture(s.width, s.height);
        I420Picture padded = MakeNaturalPicture((s.width + 7) / 8 * 8, (s.height + 7) / 8 * 8);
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
    const Bytes whole = Encode(picture);
    constexpr uint8_t kGuard = 0xEE;
    for (size_t capacity : {size_t{0}, size_t{1}, size_t{2}, kHeaderSize - 1, kHeaderSize, whole.size() / 2,
                            whole.size() - 2, whole.size() - 1, whole.size()}) {
        Bytes out(whole.size() + 64, kGuard);
        size_t length = 12345;
        const auto result = JpegEncoder::Encode(picture.y.data(), picture.u.data(), picture.v.data(),
                                                picture.width, picture.height, picture.lumaStride,
                                                picture.chromaStride, out.data(), capacity, &length);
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
                                      c.output, out.size(), &length),
                  JpegEncoder::kBadPicture)
            << c.what;
        EXPECT_EQ(length, 0u) << c.what;
    }
    EXPECT_EQ(JpegEncoder::Encode(y, u, v, 16, 16, 16, 8, out.data(), out.size(), nullptr),
              JpegEncoder::kBadPicture);
}

TEST(JpegEncoderDecoders, EverySizeFrom1x1To33x33) {
    std::vector<Size> sizes;
    for (int h = 1; h <= 33; ++h) {
        for (int w = 1; w <= 33; ++w) sizes.push_back({w, h});
    }
    CheckDecoders(sizes);
}

TEST(JpegEncoderDecoders, FullHd) { CheckDecoders({{1920, 1080}}); }

}  // namespace
