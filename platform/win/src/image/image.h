// Decoded pictures and the decoders of the formats the suite reads (BMP, ICO/CUR, PNG, JPEG,
// GIF). Every decoder takes untrusted bytes: it checks every offset and size against the
// buffer, refuses pictures above the size limit, and reports failure with a reason instead of
// returning a partial picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace px::win {

// Largest picture a decoder accepts (either side, and in total), so that hostile headers
// cannot make us allocate gigabytes.
constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = 64LL * 1024 * 1024;

// Top-down pixels as 0xAARRGGBB words (straight alpha), the memory layout of a 32-bit DIB.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool hasAlpha = false;  // false: every alpha byte is 0xFF

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct DecodeResult {
    std::optional<Image> image;
    std::string error;  // why decoding failed; empty on success
};

bool ImageSizeAllowed(int64_t width, int64_t height);

// A device-independent bitmap: BITMAPINFOHEADER (or a later/earlier header) followed by the
// colour table and the pixels. `iconMode` reads it as an icon image: the height counts the
// colour and mask halves, and the AND mask after the pixels becomes transparency.
DecodeResult DecodeDib(std::span<const uint8_t> data, bool iconMode);
DecodeResult DecodeBmp(std::span<const uint8_t> data);  // a .bmp file (with BITMAPFILEHEADER)
DecodeResult DecodePng(std::span<const uint8_t> data);
DecodeResult DecodeJpeg(std::span<const uint8_t> data);
DecodeResult DecodeGif(std::span<const uint8_t> data);  // the first frame

// Icon and cursor files hold several images; Decode picks the one nearest to the wanted
// size (0 = the first image's own size), preferring more colours.
struct IconImage {
    Image image;
    int hotspotX = 0;  // cursors only
    int hotspotY = 0;
};
struct IconDecodeResult {
    std::optional<IconImage> icon;
    bool isCursor = false;
    std::string error;
};
IconDecodeResult DecodeIconFile(std::span<const uint8_t> data, int wantWidth, int wantHeight);

// The formats above, told apart by their signature.
enum class ImageFormat { kUnknown, kBmp, kPng, kJpeg, kGif, kIcon };
ImageFormat DetectImageFormat(std::span<const uint8_t> data);
DecodeResult DecodeImage(std::span<const uint8_t> data);

std::vector<uint8_t> EncodePng(const Image& image);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

}  // namespace px::win
