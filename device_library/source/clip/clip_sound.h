// Sound of clip export: record-file audio frames (G.711 or AAC behind the device's 4-byte
// prefix) decoded to 16-bit PCM and gathered into chunks for the AVI writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/g711.h"

struct AacDecoder;

namespace pallox {

class ClipSound {
public:
    // Bytes the device puts in front of every encoded sound frame.
    static constexpr size_t kDevicePrefixSize = 4;
    // PCM is written in chunks of at least this many bytes.
    static constexpr size_t kChunkBytes = 1280;

    ClipSound() = default;
    ~ClipSound();
    ClipSound(const ClipSound&) = delete;
    ClipSound& operator=(const ClipSound&) = delete;

    // Codecs of the stream information that can be exported: none (0, 0xFF), G.711, AAC.
    static bool Supported(uint8_t audioCodec);

    // Decodes one frame of the codec in its frame header and appends the PCM. False when nothing
    // came out (an unsupported codec or undecodable data; that sound is left out).
    bool Decode(uint8_t frameCodec, const uint8_t* data, size_t length);

    // Rate and channels of the PCM decoded so far (8000 Hz mono until a codec says otherwise).
    uint32_t SampleRate() const { return sampleRate_; }
    uint16_t Channels() const { return channels_; }

    // PCM waiting to be written, and emptying it once written.
    const std::vector<uint8_t>& Gathered() const { return pcm_; }
    bool ChunkReady() const { return pcm_.size() >= kChunkBytes; }
    void Clear() { pcm_.clear(); }

private:
    bool DecodeG711(bool alaw, const uint8_t* data, size_t length);
    bool DecodeAac(const uint8_t* data, size_t length);

    std::vector<uint8_t> pcm_;
    G711State alaw_{'a'};
    G711State mulaw_{'u'};
    AacDecoder* aac_ = nullptr;
    std::vector<uint8_t> adts_;
    uint32_t sampleRate_ = 8000;
    uint16_t channels_ = 1;
};

}  // namespace pallox
