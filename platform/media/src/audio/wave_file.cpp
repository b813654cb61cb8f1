#include "wave_file.h"

#include <algorithm>
#include <cstring>

namespace px::media {
namespace {

constexpr size_t kRiffHeaderBytes = 12;
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kPcmFormatBytes = 16;
constexpr uint32_t kMaxDataBytes = 0xFFFFFFFFu - (kWaveHeaderBytes - 8);

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
bool isId(const uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

void putU16(uint8_t*& p, uint16_t v) {
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
}
void putU32(uint8_t*& p, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) *p++ = static_cast<uint8_t>(v >> shift);
}
void putId(uint8_t*& p, const char (&id)[5]) {
    std::memcpy(p, id, 4);
    p += 4;
}

// The fields of a "fmt " chunk, accepted only when they describe PCM the devices take and
// agree with each other.
std::optional<PcmFormat> readFormat(const uint8_t* body, size_t size) {
    if (size < kPcmFormatBytes || readU16(body) != 1) return std::nullopt;
    PcmFormat format;
    format.channels = readU16(body + 2);
    format.sampleRate = readU32(body + 4);
    format.bitsPerSample = readU16(body + 14);
    if (!format.playable() || readU16(body + 12) != format.frameBytes() ||
        readU32(body + 8) != format.bytesPerSecond())
        return std::nullopt;
    return format;
}

}  // namespace

size_t declaredWaveSize(const uint8_t* header) {
    if (!isId(header, "RIFF") || !isId(header + 8, "WAVE")) return 0;
    return size_t{8} + readU32(header + 4);
}

std::optional<WaveImage> parseWave(const uint8_t* image, size_t size) {
    if (!image || size < kRiffHeaderBytes) return std::nullopt;
    const size_t declared = declaredWaveSize(image);
    if (declared < kRiffHeaderBytes) return std::nullopt;
    const size_t end = std::min(size, declared);
    std::optional<PcmFormat> format;
    size_t at = kRiffHeaderBytes;
    while (end - at >= kChunkHeaderBytes) {
        const uint8_t* chunk = image + at;
        const size_t body = at + kChunkHeaderBytes;
        const size_t length = std::min<size_t>(readU32(chunk + 4), end - body);
        if (isId(chunk, "fmt ")) {
            format = readFormat(image + body, length);
            if (!format) return std::nullopt;
        } else if (isId(chunk, "data")) {
            if (!format) return std::nullopt;  // the samples cannot be read without their format
            return WaveImage{*format, image + body, length - length % format->frameBytes()};
        }
        at = body + length + (length & 1);
        if (at > end) break;
    }
    return std::nullopt;
}

std::array<uint8_t, kWaveHeaderBytes> waveHeader(const PcmFormat& format, uint32_t dataBytes) {
    dataBytes = std::min(dataBytes, kMaxDataBytes);
    std::array<uint8_t, kWaveHeaderBytes> header{};
    uint8_t* p = header.data();
    putId(p, "RIFF");
    putU32(p, static_cast<uint32_t>(kWaveHeaderBytes - 8) + dataBytes);
    putId(p, "WAVE");
    putId(p, "fmt ");
    putU32(p, kPcmFormatBytes);
    putU16(p, 1);
    putU16(p, format.channels);
    putU32(p, format.sampleRate);
    putU32(p, format.bytesPerSecond());
    putU16(p, static_cast<uint16_t>(format.frameBytes()));
    putU16(p, format.bitsPerSample);
    putId(p, "data");
    putU32(p, dataBytes);
    return header;
}

}  // namespace px::media
