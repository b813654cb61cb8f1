// Icon (.ico) and cursor (.cur) files: a directory of images, each a DIB with an AND mask or
// an embedded PNG.
#include <cstdlib>

#include "image.h"

namespace px::win {
namespace {

uint16_t rd16(std::span<const uint8_t> d, size_t o) { return static_cast<uint16_t>(d[o] | (d[o + 1] << 8)); }
uint32_t rd32(std::span<const uint8_t> d, size_t o) {
    return static_cast<uint32_t>(d[o]) | (static_cast<uint32_t>(d[o + 1]) << 8) |
           (static_cast<uint32_t>(d[o + 2]) << 16) | (static_cast<uint32_t>(d[o + 3]) << 24);
}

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
    if (d.size() < 6 || rd16(d, 0) != 0 || (rd16(d, 2) != 1 && rd16(d, 2) != 2)) {
        out.error = "not an icon or cursor file";
        return out;
    }
    out.isCursor = rd16(d, 2) == 2;
    size_t count = rd16(d, 4);
    if (count == 0 || d.size() < 6 + 16 * count) {
        out.error = "icon directory truncated";
        return out;
    }
    std::vector<Entry> entries;
    for (size_t i = 0; i < count; ++i) {
        size_t o = 6 + 16 * i;
        Entry e{d[o] ? d[o] : 256, d[o + 1] ? d[o + 1] : 256, 0, 0, 0, rd32(d, o + 8), rd32(d, o + 12)};
        if (out.isCursor) {
            e.hotX = rd16(d, o + 4);
            e.hotY = rd16(d, o + 6);
        } else {
            e.bitCount = rd16(d, o + 6);
        }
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
        long score = (std::labs(e.width - wantW) + std::labs(e.height - wantH)) * 64 - e.bitCount;
        if (!best || score < bestScore) {
            best = &e;
            bestScore = score;
        }
    }
    auto bytes = d.subspan(best->offset, best->size);
    static const uint8_t kPngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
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
