// Decoding of the sound codes of clients and record files into 16-bit mono PCM: 0 PCM,
// 1 G.711 A-law, 2 G.711 mu-law, 8 AAC (the devices' frames: a 4-byte prefix, then one raw AAC
// block), 9 G.722. One decoder per player; a decoder keeps the state of one stream.
#pragma once

#include <cstdint>

#include "codecs/g711.h"

struct AacDecoder;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace pallox {

enum AudioCode : uint8_t { kAudioPcm = 0, kAudioAlaw = 1, kAudioUlaw = 2, kAudioAac = 8, kAudioG722 = 9 };

class CAudioDec {
public:
    // Room a decoded frame may need: an AAC frame gives 1024 samples per channel.
    static constexpr uint32_t kMaxFrameBytes = 2 * 2 * 1024;
    // The device's bytes in front of the raw AAC block.
    static constexpr uint32_t kAacPrefix = 4;

    CAudioDec() = default;
    virtual ~CAudioDec() { Free(); }
    CAudioDec(const CAudioDec&) = delete;
    CAudioDec& operator=(const CAudioDec&) = delete;

    // Prepares the decoder of code for a new stream; false for a failure or an unknown code.
    bool Init(uint8_t code);
    // Default sample rate of a code: 8000 for G.711 and PCM, 16000 for AAC and G.722.
    static uint32_t DefaultRate(uint8_t code);
    // Decodes one frame into output (capacity bytes); *outputLength gets the PCM bytes written.
    // 0 on success, -1 when the frame gives no sound (nothing written).
    int Decode(uint8_t code, const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity,
               uint32_t* outputLength);
    void Free();

    // The 7-byte ADTS header of one raw block of rawLength bytes: MPEG-2 AAC LC, 16000 Hz, mono.
    static void AdtsHeader(uint32_t rawLength, uint8_t header[7]);

private:
    bool OpenG722();
    int DecodeAac(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity,
                  uint32_t* outputLength);
    int DecodeG722(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity,
                   uint32_t* outputLength);

    G711State g711_{};
    AacDecoder* aac_ = nullptr;
    AVCodecContext* g722_ = nullptr;
    AVFrame* g722Frame_ = nullptr;
    AVPacket* g722Packet_ = nullptr;
};

}  // namespace pallox
