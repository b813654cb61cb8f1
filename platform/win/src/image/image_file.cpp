/*
 * Tells picture formats apart by their first bytes, passes the bytes to the matching decoder, and
 * reads files into memory. DecodeImage switches on the answer of DetectImageFormat and reduces an
 * icon result to a plain picture. ReadWholeFile is independent of both.
 */
#include <cstdio>
#include <cstring>
#include <memory>

#include "image.h"

namespace px::win {

ImageFormat DetectImageFormat(std::span<const uint8_t> d) {
    if (d.size() >= 2 && d[0] == 'B' && d[1] == 'M') return ImageFormat::kBmp;
    if (d.size() >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return ImageFormat::kPng;
    if (d.size() >= 2 && d[0] == 0xFF && d[1] == 0xD8) return ImageFormat::kJpeg;
    if (d.size() >= 3 && std::memcmp(d.data(), "GIF", 3) == 0) return ImageFormat::kGif;
    if (d.size() >= 4 && d[0] == 0 && d[1] == 0 && (d[2] == 1 || d[2] == 2) && d[3] == 0)
        return ImageFormat::kIcon;
    return ImageFormat::kUnknown;
}

DecodeResult DecodeImage(std::span<const uint8_t> d) {
    switch (DetectImageFormat(d)) {
        case ImageFormat::kBmp: return DecodeBmp(d);
        case ImageFormat::kPng: return DecodePng(d);
        case ImageFormat::kJpeg: return DecodeJpeg(d);
        case ImageFormat::kGif: return DecodeGif(d);
        case ImageFormat::kIcon: {
            // The zero sizes ask for the first usable entry's size; the hotspot and the cursor
            // flag are dropped.
            IconDecodeResult r = DecodeIconFile(d, 0, 0);
            if (!r.icon) return DecodeResult{std::nullopt, r.error};
            return DecodeResult{std::move(r.icon->image), {}};
        }
        case ImageFormat::kUnknown: break;
    }
    return DecodeResult{std::nullopt, "unknown picture format"};
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return false;
    // A file that cannot be opened leaves out untouched. After a read error it holds the bytes
    // read so far and the result is false.
    out.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.insert(out.end(), buf, buf + n);
    return !std::ferror(f.get());
}

}  // namespace px::win
