// JPEG snapshot encoding of one 1920 x 1080 picture: Pallox's encoder against libjpeg-turbo at
// the same quality (85, full-resolution chroma), side by side. Prints time per picture, bytes
// per picture and PSNR of each, and the time ratio. Build with the release preset.
//
// libjpeg-turbo gets the chroma already enlarged to full size and takes it as raw planes (its
// fastest input path, no colour conversion); Pallox's time includes enlarging the I420 chroma.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
constexpr int kRuns = 40;

struct Planes444 {
    int width, height;
    std::vector<uint8_t> plane[3];
};

Planes444 Enlarge(const I420Picture& p) {
    Planes444 out{p.width, p.height, {}};
    for (auto& plane : out.plane) plane.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const size_t i = static_cast<size_t>(y) * p.width + x;
            out.plane[0][i] = p.Y(x, y);
            out.plane[1][i] = p.U(x, y);
            out.plane[2][i] = p.V(x, y);
        }
    }
    return out;
}

// Into a buffer kept between calls, as the snapshot code keeps its output buffer per picture.
Bytes EncodePallox(const I420Picture& p) {
    static Bytes buffer(static_cast<size_t>(p.width) * p.height * 3);
    size_t length = 0;
    if (JpegEncoder::Encode(p.y.data(), p.u.data(), p.v.data(), p.width, p.height, p.lumaStride,
                            p.chromaStride, buffer.data(), buffer.size(), &length) != JpegEncoder::kOk) {
        std::fprintf(stderr, "pallox encoder failed\n");
        std::exit(1);
    }
    return Bytes(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(length));
}

Bytes EncodeLibjpeg(const Planes444& p, J_DCT_METHOD method) {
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
    for (int i = 0; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    c.dct_method = method;
    c.raw_data_in = TRUE;
    jpeg_start_compress(&c, TRUE);
    JSAMPROW rows[3][DCTSIZE];
    JSAMPARRAY planes[3] = {rows[0], rows[1], rows[2]};
    while (c.next_scanline < c.image_height) {
        for (int comp = 0; comp < 3; ++comp) {
            for (int r = 0; r < DCTSIZE; ++r) {
                const int y = std::min(static_cast<int>(c.next_scanline) + r, p.height - 1);
                rows[comp][r] = const_cast<JSAMPROW>(&p.plane[comp][static_cast<size_t>(y) * p.width]);
            }
        }
        jpeg_write_raw_data(&c, planes, DCTSIZE);
    }
    jpeg_finish_compress(&c);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

// Decodes with libjpeg-turbo (YCbCr out, no colour conversion) and measures all three planes
// against the source at full size.
double PsnrOf(const Bytes& jpeg, const Planes444& source) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr error{};
    d.err = jpeg_std_error(&error);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), jpeg.size());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_YCbCr;
    jpeg_start_decompress(&d);
    std::vector<uint8_t> row(static_cast<size_t>(d.output_width) * 3);
    double error2 = 0;
    while (d.output_scanline < d.output_height) {
        const int y = static_cast<int>(d.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&d, rows, 1);
        for (int x = 0; x < source.width; ++x) {
            for (int comp = 0; comp < 3; ++comp) {
                const double e =
                    row[x * 3 + comp] - source.plane[comp][static_cast<size_t>(y) * source.width + x];
                error2 += e * e;
            }
        }
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return Psnr(error2, 3.0 * source.width * source.height);
}

template <typename Encode>
double MedianMilliseconds(Encode encode) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        encode();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    return times[kRuns / 2];
}

}  // namespace

int main() {
    const I420Picture picture = MakeNaturalPicture(1920, 1080);
    const Planes444 full = Enlarge(picture);

    struct Row {
        std::string name;
        double milliseconds;
        Bytes file;
    };
    std::vector<Row> rows;
    rows.push_back({"pallox", MedianMilliseconds([&] { EncodePallox(picture); }), EncodePallox(picture)});
    rows.push_back({"libjpeg-turbo islow", MedianMilliseconds([&] { EncodeLibjpeg(full, JDCT_ISLOW); }),
                    EncodeLibjpeg(full, JDCT_ISLOW)});
    rows.push_back({"libjpeg-turbo float", MedianMilliseconds([&] { EncodeLibjpeg(full, JDCT_FLOAT); }),
                    EncodeLibjpeg(full, JDCT_FLOAT)});

    std::printf("JPEG encode, 1920x1080 natural picture, quality %d, 4:4:4, median of %d runs\n", kQuality,
                kRuns);
    std::printf("%-22s %10s %12s %10s %12s\n", "encoder", "ms/picture", "bytes", "PSNR dB", "time ratio");
    for (const Row& r : rows) {
        std::printf("%-22s %10.2f %12zu %10.2f %12.2f\n", r.name.c_str(), r.milliseconds, r.file.size(),
                    PsnrOf(r.file, full), rows[0].milliseconds / r.milliseconds);
    }
    std::printf("time ratio = pallox time / encoder time (above 1: pallox is slower)\n");
    return 0;
}
