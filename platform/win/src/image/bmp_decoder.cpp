// BMP files and DIBs: the core (12-byte) header and the 40/52/56/108/124-byte info headers,
// 1/4/8/16/24/32 bits per pixel, uncompressed or with bit fields. Run-length encoded DIBs
// are refused (the suite never writes them).
#include <bit>

#include "image.h"
#include "little_endian.h"

namespace px::win {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

DecodeResult Fail(std::string why) { return DecodeResult{std::nullopt, std::move(why)}; }

// Scales a masked channel to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(uint32_t m) : mask(m) {
        if (m) {
            // A mask of 0x03E0 gives shift 5 and bits 5. An empty mask leaves both at 0, and Get
            // then returns 0 before using them.
            shift = std::countr_zero(m);
            bits = std::popcount(m);
        }
    }
    uint32_t Get(uint32_t v) const {
        if (!mask) return 0;
        uint32_t c = (v & mask) >> shift;
        // Wider channels keep their top 8 bits: a 10-bit 1023 becomes 255.
        if (bits >= 8) return c >> (bits - 8);
        // Replicate the high bits so that full scale maps to 255.
        uint32_t maxv = (1u << bits) - 1;
        // Rounded to nearest: for 5 bits maxv is 31, and 16 becomes (4080 + 15) / 31 = 132.
        return (c * 255 + maxv / 2) / maxv;
    }
};

}  // namespace

bool ImageSizeAllowed(int64_t w, int64_t h) {
    // The side limits are tested before the product, so w * h is at most 2^28 here and cannot
    // overflow. The total then binds: a picture 16384 wide may be at most 4096 high.
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

namespace {

// pixelOffset: where the pixels start (a file's bfOffBits); 0 = right after the colour table.
DecodeResult DecodeDib(std::span<const uint8_t> d, bool iconMode, size_t pixelOffset) {
    if (d.size() < 12) return Fail("DIB header truncated");
    uint32_t hdrSize = px::GetLe32(d.data());
    int64_t width, height;
    int bpp;
    uint32_t compression = kBiRgb, clrUsed = 0;
    size_t paletteEntry = 4;
    if (hdrSize == 12) {
        width = px::GetLe16(d.data() + 4);
        // Read as signed, so a core header can also describe a top-down image.
        height = static_cast<int16_t>(px::GetLe16(d.data() + 6));
        bpp = px::GetLe16(d.data() + 10);
        paletteEntry = 3;
    } else if (hdrSize >= 40 && hdrSize <= 124) {
        if (d.size() < hdrSize) return Fail("DIB header truncated");
        width = static_cast<int32_t>(px::GetLe32(d.data() + 4));
        height = static_cast<int32_t>(px::GetLe32(d.data() + 8));
        bpp = px::GetLe16(d.data() + 14);
        compression = px::GetLe32(d.data() + 16);
        clrUsed = px::GetLe32(d.data() + 32);
    } else {
        return Fail("unknown DIB header size");
    }
    bool topDown = height < 0;
    // The height is held in 64 bits, so negating even the lowest 32-bit value does not overflow.
    if (topDown) height = -height;
    if (iconMode) {
        if (topDown) return Fail("top-down icon image");
        // An icon image 32 pixels high stores 64 here. The size check comes after the halving, so
        // a stored height of 1 becomes 0 and is refused.
        height /= 2;
    }
    if (!ImageSizeAllowed(width, height)) return Fail("DIB size out of range");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Fail("unsupported bit count");
    if (compression != kBiRgb && compression != kBiBitfields && compression != kBiAlphaBitfields)
        return Fail("unsupported DIB compression");

    // From here pos marks the end of what has been consumed: the header, then separate masks, then
    // the colour table. The pixel offset is checked against it.
    size_t pos = hdrSize;
    uint32_t masks[4] = {0, 0, 0, 0};
    bool bitfields = compression == kBiBitfields || compression == kBiAlphaBitfields;
    if (bitfields) {
        if (bpp != 16 && bpp != 32) return Fail("bit fields need 16 or 32 bits");
        int count = compression == kBiAlphaBitfields ? 4 : 3;
        // Three masks fit inside a header of 52 bytes or more, four inside one of 56, both from
        // offset 40. After a 40-byte header they follow it instead, and pos must step over them by
        // 12 or 16 bytes.
        if (hdrSize >= 40 + 4 * static_cast<uint32_t>(count)) {
            for (int i = 0; i < count; ++i) masks[i] = px::GetLe32(d.data() + 40 + 4 * i);
        } else {
            if (d.size() < pos + 4 * static_cast<size_t>(count)) return Fail("bit fields truncated");
            for (int i = 0; i < count; ++i) masks[i] = px::GetLe32(d.data() + pos + 4 * i);
            pos += 4 * count;
        }
        // A header this long has an alpha mask of its own, which counts even when the compression
        // value names just three masks.
        if (hdrSize >= 56) masks[3] = px::GetLe32(d.data() + 52);
    } else if (bpp == 16) {
        // Five bits per channel with the top bit unused; masks[3] stays 0, which makes each pixel
        // opaque.
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bpp == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
        masks[3] = hdrSize >= 56 ? px::GetLe32(d.data() + 52) : 0;
    }

    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        uint32_t entries = clrUsed ? clrUsed : (1u << bpp);
        // Clamped before the size check and the loop, so a huge clrUsed can neither enlarge the
        // table nor inflate the product below.
        if (entries > (1u << bpp)) entries = 1u << bpp;
        if (d.size() < pos + entries * paletteEntry) return Fail("colour table truncated");
        for (uint32_t i = 0; i < entries; ++i) {
            size_t o = pos + i * paletteEntry;
            // Table entries are stored blue, green, red; the fourth byte of a 4-byte entry is
            // ignored.
            palette.push_back(0xFF000000u | (d[o + 2] << 16) | (d[o + 1] << 8) | d[o]);
        }
        pos += entries * paletteEntry;
        // The full 2, 16 or 256 entries are what lets the pixel loop index the table without a
        // check.
        palette.resize(1u << bpp, 0xFF000000u);  // indices past the table read black
    }

    if (pixelOffset) {
        // The offset counts from the start of the DIB header. A gap after the colour table is
        // allowed, an overlap with it is not.
        if (pixelOffset < pos) return Fail("pixel offset inside the header");
        pos = pixelOffset;
    }
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so (72 + 31) / 32 =
    // 3 words, or 12 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    const size_t pixelBytes = stride * static_cast<size_t>(height);
    // pos is compared first because the unsigned subtraction would wrap if it lay past the end.
    // This one check covers every row read below.
    if (d.size() < pos || d.size() - pos < pixelBytes) return Fail("pixel data truncated");

    Image img;
    img.width = static_cast<int>(width);
    img.height = static_cast<int>(height);
    img.pixels.resize(static_cast<size_t>(width) * height);
    Channel cr(masks[0]), cg(masks[1]), cb(masks[2]), ca(masks[3]);
    bool anyAlpha = false;
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* src = d.data() + pos + row * stride;
        // Bottom-up images store their last row first, so stored row 0 goes to height - 1.
        int64_t y = topDown ? row : height - 1 - row;
        uint32_t* dst = img.pixels.data() + y * width;
        for (int64_t x = 0; x < width; ++x) {
            uint32_t px;
            switch (bpp) {
                // The leftmost pixel sits in the highest bit of its byte, and for 4 bits in the
                // high half.
                case 1: px = palette[(src[x / 8] >> (7 - x % 8)) & 1]; break;
                case 4: px = palette[(src[x / 2] >> (x % 2 ? 0 : 4)) & 0xF]; break;
                case 8: px = palette[src[x]]; break;
                case 24:
                    px = 0xFF000000u | (src[3 * x + 2] << 16) | (src[3 * x + 1] << 8) | src[3 * x];
                    break;
                default: {
                    uint32_t v = bpp == 16
                                     ? static_cast<uint32_t>(src[2 * x] | (src[2 * x + 1] << 8))
                                     : static_cast<uint32_t>(src[4 * x] | (src[4 * x + 1] << 8) |
                                                             (src[4 * x + 2] << 16) |
                                                             (static_cast<uint32_t>(src[4 * x + 3]) << 24));
                    uint32_t a = masks[3] ? ca.Get(v) : 0xFF;
                    if (masks[3] && a) anyAlpha = true;
                    px = (a << 24) | (cr.Get(v) << 16) | (cg.Get(v) << 8) | cb.Get(v);
                }
            }
            dst[x] = px;
        }
    }
    // 32-bit images whose alpha is all zero were written without alpha.
    if (masks[3] && !anyAlpha)
        for (uint32_t& p : img.pixels) p |= 0xFF000000u;
    // Stays false for images whose alpha was just forced to opaque, which sends icons of that kind
    // to the AND mask below.
    img.hasAlpha = masks[3] && anyAlpha;

    if (iconMode) {
        pos += pixelBytes;
        // The mask has one bit per pixel and its own padding: a width of 48 gives (48 + 31) / 32 =
        // 2 words, or 8 bytes a row.
        const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
        const size_t maskBytes = maskStride * static_cast<size_t>(height);
        // pos cannot exceed the size here, since the pixel data was checked to fit. A missing mask
        // is an error just for images without alpha of their own.
        bool haveMask = d.size() - pos >= maskBytes;
        if (!img.hasAlpha) {
            if (!haveMask) return Fail("icon mask truncated");
            for (int64_t row = 0; row < height; ++row) {
                const uint8_t* m = d.data() + pos + row * maskStride;
                // Mask rows run bottom-up like the colour rows; top-down icons were refused
                // earlier.
                uint32_t* dst = img.pixels.data() + (height - 1 - row) * width;
                for (int64_t x = 0; x < width; ++x)
                    if ((m[x / 8] >> (7 - x % 8)) & 1) dst[x] &= 0x00FFFFFFu;
            }
            // Set even if no mask bit was on, so an icon image always reports alpha.
            img.hasAlpha = true;
        }
    }
    return DecodeResult{std::move(img), {}};
}

}  // namespace

DecodeResult DecodeDib(std::span<const uint8_t> d, bool iconMode) { return DecodeDib(d, iconMode, 0); }

DecodeResult DecodeBmp(std::span<const uint8_t> d) {
    if (d.size() < 14 || d[0] != 'B' || d[1] != 'M') return Fail("not a BMP file");
    uint32_t offBits = px::GetLe32(d.data() + 10);
    if (offBits < 14) return Fail("pixel offset inside the file header");
    // Rebases the offset from the file to the DIB: 54 becomes 40. An offset of exactly 14 becomes
    // 0, which DecodeDib takes as "right after the colour table".
    return DecodeDib(d.subspan(14), false, offBits - 14);
}

}  // namespace px::win
