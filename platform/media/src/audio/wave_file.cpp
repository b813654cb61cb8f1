/*
 * Reads and writes the RIFF/WAVE layout for PCM sound. Parsing checks the outer header, then walks
 * the chunks until it has a format followed by data, and returns a view into the caller's image
 * without copying samples. Writing produces only the fixed header, and the caller supplies the
 * samples after it.
 */
#include "wave_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "little_endian.h"

namespace px::media {
namespace {

constexpr size_t kRiffHeaderBytes = 12;
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kPcmFormatBytes = 16;
// The RIFF size field counts the header less its first 8 bytes plus the data, and that sum must
// fit in 32 bits.
constexpr uint32_t kMaxDataBytes = 0xFFFFFFFFu - (kWaveHeaderBytes - 8);

bool IsId(const uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

// The fields of a "fmt " chunk, accepted only when they describe PCM the devices take and
// agree with each other.
std::optional<PcmFormat> ReadFormat(const uint8_t* body, size_t size) {
    if (size < kPcmFormatBytes || px::GetLe16(body) != 1) return std::nullopt;
    PcmFormat format;
    format.channels = px::GetLe16(body + 2);
    format.sampleRate = px::GetLe32(body + 4);
    format.bitsPerSample = px::GetLe16(body + 14);
    // For example, 16-bit stereo at 44100 Hz must state 4-byte frames and 176400 bytes per second.
    if (!format.Playable() || px::GetLe16(body + 12) != format.FrameBytes() ||
        px::GetLe32(body + 8) != format.BytesPerSecond())
        return std::nullopt;
    return format;
}

}  // namespace

// Reads 12 bytes, which the caller must have. The stored size omits the first 8 bytes, so a stored
// 36 yields 44; 0 means this is not a wave header.
size_t DeclaredWaveSize(const uint8_t* header) {
    if (!IsId(header, "RIFF") || !IsId(header + 8, "WAVE")) return 0;
    return size_t{8} + px::GetLe32(header + 4);
}

std::optional<WaveImage> ParseWave(const uint8_t* image, size_t size) {
    if (!image || size < kRiffHeaderBytes) return std::nullopt;
    const size_t declared = DeclaredWaveSize(image);
    // Also catches the 0 for a foreign header, and keeps end from falling below the first chunk's
    // offset.
    if (declared < kRiffHeaderBytes) return std::nullopt;
    const size_t end = std::min(size, declared);
    std::optional<PcmFormat> format;
    size_t at = kRiffHeaderBytes;
    while (end - at >= kChunkHeaderBytes) {
        const uint8_t* chunk = image + at;
        const size_t body = at + kChunkHeaderBytes;
        // A chunk that claims more than is left is cut to what is there, so a truncated file still
        // yields its samples.
        const size_t length = std::min<size_t>(px::GetLe32(chunk + 4), end - body);
        if (IsId(chunk, "fmt ")) {
            format = ReadFormat(image + body, length);
            if (!format) return std::nullopt;
        } else if (IsId(chunk, "data")) {
            if (!format) return std::nullopt;  // the samples cannot be read without their format
            // A trailing partial frame is dropped: 10 bytes of 4-byte frames become 8.
            return WaveImage{*format, image + body, length - length % format->FrameBytes()};
        }
        // Chunks are padded to even length, so a 5-byte body moves on by 6.
        at = body + length + (length & 1);
        // A missing pad byte can put the offset one past the end, where the unsigned subtraction
        // in the loop condition would wrap.
        if (at > end) break;
    }
    return std::nullopt;
}

std::array<uint8_t, kWaveHeaderBytes> WaveHeader(const PcmFormat& format, uint32_t dataBytes) {
    dataBytes = std::min(dataBytes, kMaxDataBytes);
    std::vector<uint8_t> bytes;
    px::LeWriter(bytes)
        .Raw("RIFF", 4)
        .U32(static_cast<uint32_t>(kWaveHeaderBytes - 8) + dataBytes)
        .Raw("WAVE", 4)
        .Raw("fmt ", 4)
        .U32(kPcmFormatBytes)
        .U16(1)
        .U16(format.channels)
        .U32(format.sampleRate)
        .U32(format.BytesPerSecond())
        .U16(static_cast<uint16_t>(format.FrameBytes()))
        .U16(format.bitsPerSample)
        .Raw("data", 4)
        .U32(dataBytes);
    std::array<uint8_t, kWaveHeaderBytes> header{};
    std::copy(bytes.begin(), bytes.end(), header.begin());
    return header;
}

}  // namespace px::media
