// GIF through giflib: the first frame, composed on the logical screen, with its transparent
// colour as alpha.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "image.h"

namespace px::win {
namespace {

// What giflib hands back through UserData. pos never passes data.size(), so the subtraction in
// ReadFromMemory cannot wrap.
struct Reader {
    std::span<const uint8_t> data;
    size_t pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buf, int len) {
    auto* r = static_cast<Reader*>(gif->UserData);
    // A negative length counts as zero, and near the end fewer bytes than asked are copied. giflib
    // sees the short count and reports a failed read.
    size_t n = std::min(static_cast<size_t>(std::max(len, 0)), r->data.size() - r->pos);
    std::memcpy(buf, r->data.data() + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

DecodeResult Fail(std::string why) { return DecodeResult{std::nullopt, "GIF: " + why}; }

}  // namespace

DecodeResult DecodeGif(std::span<const uint8_t> data) {
    if (data.size() < 6 || std::memcmp(data.data(), "GIF", 3) != 0) return Fail("not a GIF file");
    Reader reader{data, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    // GifErrorString returns null for codes it does not know, and a std::string must not be built
    // from null.
    if (!gif) return Fail(GifErrorString(error) ? GifErrorString(error) : "open failed");
    // Closes the decoder on every return below. It is declared after the null test and after
    // reader, so it holds a real handle and runs while reader still exists.
    struct Closer {
        GifFileType* g;
        ~Closer() { DGifCloseFile(g, nullptr); }
    } closer{gif};

    if (!ImageSizeAllowed(gif->SWidth, gif->SHeight)) return Fail("size out of range");
    // Records are read one by one (not slurped) so that a frame's size is checked before its
    // pixels are allocated.
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return Fail("truncated");
        if (type == TERMINATE_RECORD_TYPE) return Fail("no frame");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK) return Fail("bad extension");
            // ext[0] is the length of the block and the data starts at ext + 1; a graphics control
            // block has 4 bytes.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] == 4) {
                GraphicsControlBlock gcb{};
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
            }
            // The remaining sub-blocks must be read until giflib returns null, or the next record
            // type would be read from the middle of this extension.
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) != GIF_OK) return Fail("bad extension");
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        break;
    }
    if (DGifGetImageDesc(gif) != GIF_OK) return Fail("bad frame header");
    const GifImageDesc desc = gif->Image;
    if (!ImageSizeAllowed(desc.Width, desc.Height)) return Fail("frame size out of range");
    // A frame's own colour table takes precedence over the one of the screen.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map) return Fail("frame without colours");

    std::vector<GifPixelType> raster(static_cast<size_t>(desc.Width) * desc.Height);
    if (desc.Interlace) {
        // Interlaced rows arrive in four passes. For a height of 10 they are 0 and 8, then 4, then
        // 2 and 6, then 1, 3, 5, 7 and 9; each is written to its final place.
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < desc.Height; y += kStep[pass])
                if (DGifGetLine(gif, raster.data() + static_cast<size_t>(y) * desc.Width, desc.Width) !=
                    GIF_OK)
                    return Fail("truncated frame");
    } else {
        for (int y = 0; y < desc.Height; ++y)
            if (DGifGetLine(gif, raster.data() + static_cast<size_t>(y) * desc.Width, desc.Width) != GIF_OK)
                return Fail("truncated frame");
    }

    Image img;
    img.width = gif->SWidth;
    img.height = gif->SHeight;
    img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0);  // transparent screen
    for (int y = 0; y < desc.Height; ++y) {
        int sy = desc.Top + y;
        // A frame may reach past the logical screen; what lies outside is clipped here and in the
        // column loop.
        if (sy < 0 || sy >= img.height) continue;
        for (int x = 0; x < desc.Width; ++x) {
            int sx = desc.Left + x;
            if (sx < 0 || sx >= img.width) continue;
            int index = raster[static_cast<size_t>(y) * desc.Width + x];
            // NO_TRANSPARENT_COLOR is -1 and matches no index. Indices past the colour table are
            // skipped too, so those pixels stay transparent.
            if (index == transparent || index >= map->ColorCount) continue;
            const GifColorType& c = map->Colors[index];
            img.pixels[static_cast<size_t>(sy) * img.width + sx] =
                0xFF000000u | (c.Red << 16) | (c.Green << 8) | c.Blue;
        }
    }
    // Judged from the finished pixels, because a frame smaller than the screen leaves transparent
    // borders even without a transparent colour.
    img.hasAlpha =
        std::any_of(img.pixels.begin(), img.pixels.end(), [](uint32_t p) { return (p >> 24) != 0xFF; });
    return DecodeResult{std::move(img), {}};
}

}  // namespace px::win
