// Icon (.ico) and cursor (.cur) files: a directory of images, each a DIB with an AND mask or
// an embedded PNG.
#include <cstdlib>

#include "image.h"
#include "little_endian.h"

namespace px::win {
namespace {

struct Entry {
    int width;
    int height;
    int bitCount;
    int hotX;
    int hotY;
    uint32_t size;
    uint32_t offset;
};

}  // namespace

IconDecodeResult DecodeIconFile(std::span<const uint8_t> d, int wantW, int wantH) {
    IconDecodeResult out;
    if (d.size() < 6 || px::GetLe16(d.data()) != 0 ||
        (px::GetLe16(d.data() + 2) != 1 && px::GetLe16(d.data() + 2) != 2)) {
        out.error = "not an icon or cursor file";
        return out;
    }
    out.isCursor = px::GetLe16(d.data() + 2) == 2;
    size_t count = px::GetLe16(d.data() + 4);
    if (count == 0 || d.size() < 6 + 16 * count) {
        out.error = "icon directory truncated";
        return out;
    }
    std::vector<Entry> entries;
    for (size_t i = 0; i < count; ++i) {
        size_t o = 6 + 16 * i;
        // Sizes are stored in one byte, where 0 stands for 256.
        Entry e{d[o] ? d[o] : 256,
                d[o + 1] ? d[o + 1] : 256,
                0,
                0,
                0,
                px::GetLe32(d.data() + o + 8),
                px::GetLe32(d.data() + o + 12)};
        // The same four bytes hold the hotspot in a cursor and, in an icon, end with the bit
        // count. Cursors keep bitCount 0, so their depth plays no part in the choice.
        if (out.isCursor) {
            e.hotX = px::GetLe16(d.data() + o + 4);
            e.hotY = px::GetLe16(d.data() + o + 6);
        } else {
            e.bitCount = px::GetLe16(d.data() + o + 6);
        }
        // Comparing with the space left avoids overflow in offset + size. A bad entry is dropped
        // and the others stay usable.
        if (e.offset > d.size() || e.size > d.size() - e.offset || e.size == 0) continue;
        entries.push_back(e);
    }
    if (entries.empty()) {
        out.error = "no icon image inside the file";
        return out;
    }
    if (wantW <= 0) wantW = entries[0].width;
    if (wantH <= 0) wantH = entries[0].height;
    const Entry* best = nullptr;
    long bestScore = 0;
    for (const Entry& e : entries) {
        // The lowest score wins. One pixel of size difference costs 64, more than a depth of 32
        // can make up: wanting 32x32, a 32-bit match scores -32, an 8-bit match -8 and a 32-bit
        // 48x48 image 2016. On a tie the earlier entry stays.
        long score = (std::labs(e.width - wantW) + std::labs(e.height - wantH)) * 64 - e.bitCount;
        if (!best || score < bestScore) {
            best = &e;
            bestScore = score;
        }
    }
    auto bytes = d.subspan(best->offset, best->size);
    static const uint8_t kPngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // An embedded PNG is a complete file; other entries start directly at the DIB header.
    DecodeResult r = bytes.size() >= 8 && std::equal(kPngSig, kPngSig + 8, bytes.begin())
                         ? DecodePng(bytes)
                         : DecodeDib(bytes, true);
    if (!r.image) {
        out.error = r.error;
        return out;
    }
    out.icon = IconImage{std::move(*r.image), best->hotX, best->hotY};
    return out;
}

}  // namespace px::win
