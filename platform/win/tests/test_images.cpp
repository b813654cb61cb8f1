/*
 * Encodes an in-memory picture as BMP, icon or cursor, JPEG or GIF bytes, and paints the
 * four-quadrant picture that can serve as input. The BMP and icon bytes are laid out by hand
 * through little-endian helpers and a shared 40-byte header writer, while JPEG and GIF go through
 * libjpeg and giflib. Pixels are 0xAARRGGBB words with the top row first, and each encoder
 * reorders rows or picks channels as its format needs. No state is kept between calls.
 */
#include "test_images.h"

#include <gif_lib.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

namespace px::win::test {
namespace {

// Low byte first whatever the host's byte order; bits above 16 are dropped, so 0x12345 gives 45
// 23.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(x & 0xFF);
    v.push_back((x >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// BITMAPINFOHEADER fields in order.
void InfoHeader(std::vector<uint8_t>& v, int w, int h, int bpp, uint32_t colours) {
    Put32(v, 40);
    Put32(v, static_cast<uint32_t>(w));
    // A negative height, the mark of top-down rows, goes out in two's complement: -2 becomes FE FF
    // FF FF.
    Put32(v, static_cast<uint32_t>(h));
    Put16(v, 1);
    Put16(v, static_cast<uint32_t>(bpp));
    Put32(v, 0);  // BI_RGB
    // The image size may stay 0 because the rows are uncompressed.
    Put32(v, 0);
    Put32(v, 2835);
    Put32(v, 2835);
    Put32(v, colours);
    Put32(v, 0);
}

}  // namespace

Image Quadrants(int w, int h, bool transparentCorner) {
    Image img;
    img.width = w;
    img.height = h;
    img.hasAlpha = transparentCorner;
    img.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With an odd size the right and bottom quadrants get the extra pixel: for w = 5 the
            // split is at 2, so columns 0-1 are left and 2-4 right.
            bool right = x >= w / 2, bottom = y >= h / 2;
            uint32_t c = !right && !bottom  ? 0xFF0000
                         : right && !bottom ? 0x00FF00
                         : !right           ? 0x0000FF
                                            : 0xFFFFFF;
            img.pixels[static_cast<size_t>(y) * w + x] = 0xFF000000u | c;
        }
    // Clears the colour along with the alpha, and needs a picture of at least one pixel.
    if (transparentCorner) img.pixels[0] = 0;
    return img;
}

std::vector<uint8_t> MakeBmp(const Image& img, int bpp, bool topDown) {
    std::vector<uint32_t> palette;
    if (bpp == 1) palette = {0x000000, 0xFFFFFF};
    // Colours are collected in order of first appearance with alpha ignored. The picture may hold
    // at most 256 of them, since a pixel's index is stored in one byte.
    if (bpp == 8)
        for (uint32_t p : img.pixels)
            if (std::find(palette.begin(), palette.end(), p & 0xFFFFFF) == palette.end())
                palette.push_back(p & 0xFFFFFF);
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bpp are 120 bits, (120 + 31) / 32 =
    // 4 words, so 16 bytes with one of padding.
    size_t stride = ((static_cast<size_t>(img.width) * bpp + 31) / 32) * 4;
    std::vector<uint8_t> v;
    v.push_back('B');
    v.push_back('M');
    // The pixels follow the 14-byte file header, the 40-byte info header and 4 bytes per palette
    // entry, so a two-colour palette puts them at 62.
    uint32_t offBits = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
    Put32(v, offBits + static_cast<uint32_t>(stride * img.height));
    Put32(v, 0);
    Put32(v, offBits);
    InfoHeader(v, img.width, topDown ? -img.height : img.height, bpp, static_cast<uint32_t>(palette.size()));
    for (uint32_t c : palette) Put32(v, c);
    for (int row = 0; row < img.height; ++row) {
        int y = topDown ? row : img.height - 1 - row;
        std::vector<uint8_t> line(stride, 0);
        for (int x = 0; x < img.width; ++x) {
            uint32_t p = img.At(x, y);
            switch (bpp) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Any
                    // colour but pure white stays 0, which is black in the palette.
                    if ((p & 0xFFFFFF) == 0xFFFFFF) line[x / 8] |= 0x80 >> (x % 8);
                    break;
                case 8:
                    line[x] = static_cast<uint8_t>(std::find(palette.begin(), palette.end(), p & 0xFFFFFF) -
                                                   palette.begin());
                    break;
                case 24:
                    line[3 * x] = p & 0xFF;
                    line[3 * x + 1] = (p >> 8) & 0xFF;
                    line[3 * x + 2] = (p >> 16) & 0xFF;
                    break;
                default:
                    for (int i = 0; i < 4; ++i) line[4 * x + i] = (p >> (8 * i)) & 0xFF;
            }
        }
        v.insert(v.end(), line.begin(), line.end());
    }
    return v;
}

std::vector<uint8_t> MakeIco(const Image& img, bool cursor, int hotX, int hotY) {
    std::vector<uint8_t> dib;
    // The height is doubled because it counts the colour rows and the mask rows stacked below
    // them.
    InfoHeader(dib, img.width, img.height * 2, 32, 0);
    for (int y = img.height - 1; y >= 0; --y)
        for (int x = 0; x < img.width; ++x) Put32(dib, img.At(x, y));
    size_t maskStride = ((static_cast<size_t>(img.width) + 31) / 32) * 4;
    for (int y = img.height - 1; y >= 0; --y) {
        std::vector<uint8_t> line(maskStride, 0);
        for (int x = 0; x < img.width; ++x)
            if ((img.At(x, y) >> 24) < 128) line[x / 8] |= 0x80 >> (x % 8);
        dib.insert(dib.end(), line.begin(), line.end());
    }
    std::vector<uint8_t> v;
    Put16(v, 0);
    Put16(v, cursor ? 2 : 1);
    Put16(v, 1);
    // The size fields are single bytes, so 256 is stored as 0, which the format reads as 256.
    v.push_back(static_cast<uint8_t>(img.width));
    v.push_back(static_cast<uint8_t>(img.height));
    v.push_back(0);
    v.push_back(0);
    // These two fields hold the hotspot in a cursor, but the plane count and bit depth in an icon.
    Put16(v, cursor ? static_cast<uint32_t>(hotX) : 1);
    Put16(v, cursor ? static_cast<uint32_t>(hotY) : 32);
    Put32(v, static_cast<uint32_t>(dib.size()));
    Put32(v, 6 + 16);
    v.insert(v.end(), dib.begin(), dib.end());
    return v;
}

std::vector<uint8_t> MakeJpeg(const Image& img, int quality) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes libjpeg allocate and grow its own, which the caller must
    // free.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(img.width);
    c.image_height = static_cast<JDIMENSION>(img.height);
    c.input_components = 4;
    // On a little-endian host a pixel word lies in memory as B, G, R, A, which this layout
    // matches; the alpha byte is skipped.
    c.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(img.pixels.data()) +
                                                  static_cast<size_t>(c.next_scanline) * img.width);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The buffer pointer and size are final only after jpeg_finish_compress.
    std::vector<uint8_t> v(out, out + size);
    std::free(out);
    return v;
}

namespace {
// The output callback giflib calls for each chunk; UserData is the vector given to EGifOpen.
// Returning less than len would count as a failed write.
int WriteToVector(GifFileType* gif, const GifByteType* data, int len) {
    auto* v = static_cast<std::vector<uint8_t>*>(gif->UserData);
    v->insert(v->end(), data, data + len);
    return len;
}
}  // namespace

std::vector<uint8_t> MakeGif(const Image& img) {
    std::vector<GifColorType> colours;
    std::map<uint32_t, int> index;
    int transparent = -1;
    std::vector<GifPixelType> raster(img.pixels.size());
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        uint32_t p = img.pixels[i];
        // Only alpha 0 is transparent; partly transparent pixels become opaque. The transparent
        // entry stays out of the index map, so opaque black gets an entry of its own.
        if ((p >> 24) == 0) {
            if (transparent < 0) {
                transparent = static_cast<int>(colours.size());
                colours.push_back(GifColorType{0, 0, 0});
            }
            raster[i] = static_cast<GifPixelType>(transparent);
            continue;
        }
        auto [it, added] = index.emplace(p & 0xFFFFFF, static_cast<int>(colours.size()));
        if (added)
            colours.push_back(GifColorType{static_cast<GifByteType>(p >> 16),
                                           static_cast<GifByteType>(p >> 8), static_cast<GifByteType>(p)});
        raster[i] = static_cast<GifPixelType>(it->second);
    }
    while (colours.size() < 4) colours.push_back(GifColorType{0, 0, 0});
    // A GIF colour table has a power-of-two size: 5 colours need 3 bits and are padded to 8
    // entries. One-byte raster indices limit the total to 256, the transparent entry included.
    int bits = 2;
    while ((1u << bits) < colours.size()) ++bits;
    colours.resize(1u << bits, GifColorType{0, 0, 0});
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, img.width, img.height, bits, 0, map);
    if (transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        // The extension applies to the image that follows it, so it must be written before the
        // image descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
    }
    EGifPutImageDesc(gif, 0, 0, img.width, img.height, false, nullptr);
    for (int y = 0; y < img.height; ++y)
        EGifPutLine(gif, raster.data() + static_cast<size_t>(y) * img.width, img.width);
    // Closing writes the trailer, so the bytes are complete only from here on. giflib keeps its
    // own copy of the colour map, and ours is freed separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

}  // namespace px::win::test
