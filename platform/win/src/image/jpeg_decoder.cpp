// JPEG through libjpeg-turbo. Its errors arrive through longjmp; only plain data lives in the
// frame that sets the jump point, and the pixel buffer is owned by the caller's frame.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "image.h"

namespace px::win {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr, int) {}  // warnings are not worth a log line per picture

// Progressive files with thousands of scans decode very slowly; no camera or skin needs many.
constexpr long kMaxScans = 256;

void OnProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "too many scans");
        longjmp(err->jump, 1);
    }
}

// Returns false with err.message set on failure. `pixels` is filled on success.
bool Decode(std::span<const uint8_t> data, Image& out, ErrorManager& err, std::vector<uint32_t>& pixels) {
    jpeg_decompress_struct cinfo;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = OnProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (!ImageSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        std::snprintf(err.message, sizeof err.message, "JPEG size out of range");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    pixels.resize(static_cast<size_t>(out.width) * out.height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.data() +
                                                  static_cast<size_t>(cinfo.output_scanline) * out.width);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

DecodeResult DecodeJpeg(std::span<const uint8_t> data) {
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return DecodeResult{std::nullopt, "not a JPEG file"};
    ErrorManager err{};
    Image img;
    std::vector<uint32_t> pixels;
    if (!Decode(data, img, err, pixels))
        return DecodeResult{std::nullopt, std::string("JPEG: ") + err.message};
    img.pixels = std::move(pixels);
    for (uint32_t& p : img.pixels) p |= 0xFF000000u;
    return DecodeResult{std::move(img), {}};
}

}  // namespace px::win
