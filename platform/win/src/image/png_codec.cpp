// PNG through libpng's simplified interface, which reports errors in the image record instead
// of jumping out of our frames.
#include <png.h>

#include <cstring>

#include "image.h"

namespace px::win {

DecodeResult DecodePng(std::span<const uint8_t> data) {
    png_image png;
    // libpng expects the record zeroed, with the version set, before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.data(), data.size()))
        return DecodeResult{std::nullopt, std::string("PNG: ") + png.message};
    // Just the header has been read so far, so an oversized picture is refused before its pixels
    // are allocated.
    if (!ImageSizeAllowed(png.width, png.height)) {
        png_image_free(&png);
        return DecodeResult{std::nullopt, "PNG size out of range"};
    }
    // Must be read before the next line replaces the file's format with the one wanted for output.
    bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
    Image img;
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.pixels.resize(static_cast<size_t>(png.width) * png.height);
    // A row stride of 0 means tightly packed rows, which matches the width * height words
    // allocated above.
    if (!png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr)) {
        std::string why = std::string("PNG: ") + png.message;
        png_image_free(&png);
        return DecodeResult{std::nullopt, why};
    }
    img.hasAlpha = alpha;
    return DecodeResult{std::move(img), {}};
}

std::vector<uint8_t> EncodePng(const Image& img) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(img.width);
    png.height = static_cast<png_uint_32>(img.height);
    png.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels;
    const void* src = img.pixels.data();
    // Pictures with alpha are written straight from img; the others go through a copy, since img
    // is const.
    if (!img.hasAlpha) {
        // The alpha byte of an opaque picture may hold anything; write it opaque.
        pixels = img.pixels;
        for (uint32_t& p : pixels) p |= 0xFF000000u;
        src = pixels.data();
    }
    png_alloc_size_t size = 0;
    // With a null buffer this call just computes the size needed. The second call writes the data
    // and updates size, to which out is then trimmed. Either failure returns an empty vector.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, src, 0, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, src, 0, nullptr)) return {};
    out.resize(size);
    return out;
}

}  // namespace px::win
