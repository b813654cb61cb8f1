// JPEG snapshot encoding of one 1920 x 1080 4:2:0 picture: Pallox's encoder against libjpeg-turbo
// at the same quality (85) and sampling (4:2:0), side by side. Prints time per picture, bytes per
// picture and PSNR of each, and the time ratio. Build with the release preset.
//
// libjpeg-turbo takes the I420 planes as raw data (its fastest input path: no colour conversion,
// no resampling). First both encode a full-range picture; then a video-range one, the snapshot's
// usual source, which Pallox stretches as it encodes and libjpeg-turbo is given stretched. PSNR
// is over all samples of the three planes at their own resolution, decoded by libjpeg-turbo to
// raw planes, against the picture in full range.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "jpeg_encoder.h"
#include "natural_picture.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kQuality = 85;
constexpr int kRuns = 41;

Bytes EncodePallox(const I420Picture& p, JpegEncoder::Range range) {
    // Into a buffer kept between calls, as the snapshot code keeps its output buffer per picture.
    static Bytes buffer(static_cast<size_t>(p.width) * p.height * 3);
    size_t length = 0;
    if (JpegEncoder::Encode(p.y.data(), p.u.data(), p.v.data(), p.width, p.height, p.lumaStride,
                            p.chromaStride, range, buffer.data(), buffer.size(),
                            &length) != JpegEncoder::kOk) {
        std::fprintf(stderr, "pallox encoder failed\n");
        std::exit(1);
    }
    return Bytes(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(length));
}

Bytes EncodeLibjpeg(const I420Picture& p, J_DCT_METHOD method) {
    jpeg_compress_struct c{};
    jpeg_error_mgr error{};
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(p.width);
    c.image_height = static_cast<JDIMENSION>(p.height);
    c.input_components = 3;
    c.in_color_space = JCS_YCbCr;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, kQuality, TRUE);
    c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 2;
    for (int i = 1; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    c.dct_method = method;
    c.raw_data_in = TRUE;
    jpeg_start_compress(&c, TRUE);
    JSAMPROW rows[3][2 * DCTSIZE];
    JSAMPARRAY planes[3] = {rows[0], rows[1], rows[2]};
    while (c.next_scanline < c.image_height) {
        for (int r = 0; r < 2 * DCTSIZE; ++r) {
            const int y = std::min(static_cast<int>(c.next_scanline) + r, p.height - 1);
            rows[0][r] = const_cast<JSAMPROW>(&p.y[static_cast<size_t>(y) * p.lumaStride]);
        }
        for (int r = 0; r < DCTSIZE; ++r) {
            const int y = std::min(static_cast<int>(c.next_scanline) / 2 + r, p.ChromaHeight() - 1);
            rows[1][r] = const_cast<JSAMPROW>(&p.u[static_cast<size_t>(y) * p.chromaStride]);
            rows[2][r] = const_cast<JSAMPROW>(&p.v[static_cast<size_t>(y) * p.chromaStride]);
        }
        jpeg_write_raw_data(&c, planes, 2 * DCTSIZE);
    }
    jpeg_finish_compress(&c);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

// The planes of a picture in full range, in double precision: the source itself, or the
// video-range source stretched as a viewer does.
struct ReferencePlanes {
    std::vector<double> plane[3];
};

ReferencePlanes Reference(const I420Picture& p, JpegEncoder::Range range) {
    const bool limited = range == JpegEncoder::Range::kLimited;
    ReferencePlanes r;
    for (int j = 0; j < p.height; ++j) {
        for (int i = 0; i < p.width; ++i) {
            const double y = p.y[static_cast<size_t>(j) * p.lumaStride + i];
            r.plane[0].push_back(limited ? (y - 16) * 255 / 219 : y);
        }
    }
    for (int c = 1; c < 3; ++c) {
        const std::vector<uint8_t>& source = c == 1 ? p.u : p.v;
        for (int j = 0; j < p.ChromaHeight(); ++j) {
            for (int i = 0; i < p.ChromaWidth(); ++i) {
                const double v = source[static_cast<size_t>(j) * p.chromaStride + i];
                r.plane[c].push_back(limited ? (v - 128) * 255 / 224 + 128 : v);
            }
        }
    }
    return r;
}

// Decodes a 4:2:0 file with libjpeg-turbo to raw planes and measures them against the reference.
double PsnrOf(const Bytes& jpeg, const ReferencePlanes& reference, int width, int height) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr error{};
    d.err = jpeg_std_error(&error);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), jpeg.size());
    jpeg_read_header(&d, TRUE);
    d.raw_data_out = TRUE;
    jpeg_start_decompress(&d);
    const int paddedWidth = (width + 15) / 16 * 16;
    std::vector<uint8_t> rows[3];
    for (int c = 0; c < 3; ++c) rows[c].resize(static_cast<size_t>(paddedWidth) * 2 * DCTSIZE);
    double squared = 0, count = 0;
    while (d.output_scanline < d.output_height) {
        const int top = static_cast<int>(d.output_scanline);
        JSAMPROW pointers[3][2 * DCTSIZE];
        JSAMPARRAY planes[3] = {pointers[0], pointers[1], pointers[2]};
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 2 * DCTSIZE; ++r)
                pointers[c][r] = &rows[c][static_cast<size_t>(r) * paddedWidth];
        }
        jpeg_read_raw_data(&d, planes, 2 * DCTSIZE);
        for (int c = 0; c < 3; ++c) {
            const int shift = c == 0 ? 0 : 1;
            const int planeWidth = (width + shift) >> shift, planeHeight = (height + shift) >> shift;
            for (int r = 0; r < (2 * DCTSIZE >> shift); ++r) {
                const int y = (top >> shift) + r;
                if (y >= planeHeight) break;
                for (int x = 0; x < planeWidth; ++x) {
                    const double e = rows[c][static_cast<size_t>(r) * paddedWidth + x] -
                                     reference.plane[c][static_cast<size_t>(y) * planeWidth + x];
                    squared += e * e;
                    count += 1;
                }
            }
        }
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return Psnr(squared, count);
}

struct Row {
    std::string name;
    std::function<Bytes()> encode;
    const ReferencePlanes* reference;
    const Row* pallox;  // the row this one is compared with, or none
    std::vector<double> milliseconds;
};

// The video-range picture stretched to full range, rounded: what libjpeg-turbo must be given to
// write the same file content.
I420Picture Stretched(const I420Picture& video) {
    I420Picture p = video;
    const ReferencePlanes full = Reference(video, JpegEncoder::Range::kLimited);
    auto sample = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    for (int j = 0; j < p.height; ++j) {
        for (int i = 0; i < p.width; ++i)
            p.y[static_cast<size_t>(j) * p.lumaStride + i] =
                sample(full.plane[0][static_cast<size_t>(j) * p.width + i]);
    }
    for (int j = 0; j < p.ChromaHeight(); ++j) {
        for (int i = 0; i < p.ChromaWidth(); ++i) {
            const size_t at = static_cast<size_t>(j) * p.ChromaWidth() + i;
            p.u[static_cast<size_t>(j) * p.chromaStride + i] = sample(full.plane[1][at]);
            p.v[static_cast<size_t>(j) * p.chromaStride + i] = sample(full.plane[2][at]);
        }
    }
    return p;
}

}  // namespace

int main() {
    using Range = JpegEncoder::Range;
    const I420Picture full = MakeNaturalPicture(1920, 1080);
    const I420Picture video = ToVideoRange(full);
    const I420Picture stretched = Stretched(video);
    const ReferencePlanes fullReference = Reference(full, Range::kFull);
    const ReferencePlanes videoReference = Reference(video, Range::kLimited);

    std::vector<Row> rows;
    rows.reserve(5);
    rows.push_back({"pallox", [&] { return EncodePallox(full, Range::kFull); }, &fullReference, nullptr, {}});
    rows.push_back({"libjpeg-turbo islow",
                    [&] { return EncodeLibjpeg(full, JDCT_ISLOW); },
                    &fullReference,
                    &rows[0],
                    {}});
    rows.push_back({"libjpeg-turbo ifast",
                    [&] { return EncodeLibjpeg(full, JDCT_IFAST); },
                    &fullReference,
                    &rows[0],
                    {}});
    rows.push_back(
        {"pallox", [&] { return EncodePallox(video, Range::kLimited); }, &videoReference, nullptr, {}});
    rows.push_back({"libjpeg-turbo islow",
                    [&] { return EncodeLibjpeg(stretched, JDCT_ISLOW); },
                    &videoReference,
                    &rows[3],
                    {}});

    // The encoders take turns, so that a change of machine load falls on all of them.
    for (int run = 0; run < kRuns; ++run) {
        for (Row& r : rows) {
            const auto start = std::chrono::steady_clock::now();
            r.encode();
            r.milliseconds.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };

    std::printf("JPEG encode, 1920x1080 natural picture, quality %d, 4:2:0, median of %d runs\n", kQuality,
                kRuns);
    std::printf("%-22s %10s %10s %10s %18s\n", "encoder", "ms/picture", "bytes", "PSNR dB",
                "pallox time ratio");
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (i == 0) std::printf("full-range picture:\n");
        if (i == 3)
            std::printf("video-range picture (libjpeg-turbo given it stretched to full range, untimed):\n");
        const Bytes file = r.encode();
        std::printf("%-22s %10.2f %10zu %10.2f", r.name.c_str(), median(r.milliseconds), file.size(),
                    PsnrOf(file, *r.reference, full.width, full.height));
        if (r.pallox) std::printf(" %18.2f", median(r.pallox->milliseconds) / median(r.milliseconds));
        std::printf("\n");
    }
    std::printf(
        "pallox time ratio = pallox's time / this encoder's time on the same picture (above 1: pallox is "
        "slower)\n");
    return 0;
}
