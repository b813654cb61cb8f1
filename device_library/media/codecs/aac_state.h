// The AAC decoder's instance and its working state: one heap block, zero-filled at creation,
// that every decoding step works in. Nothing is allocated after AacInitDecoder.
//
// From dequantisation on, spectra and time samples are floats in the standard's units (PCM at
// 16-bit scale). Spectral values are kept within +-kSpectrumLimit: no legal stream comes near it
// (a full-scale sine peaks near 2^23), larger values would clip the output anyway, and the bound
// keeps every later sum finite whatever scalefactors a stream sends.
#pragma once

#include "aac_bit_reader.h"
#include "codecs/aac_decoder.h"

#include <cstdint>

namespace aac {

inline constexpr int kMaxChannels = 2;
inline constexpr int kMaxWindows = 8;
inline constexpr int kMaxBands = 64;  // above the largest band count (51) of any table
inline constexpr int kMaxTnsFilters = 3;
inline constexpr int kMaxTnsOrderLong = 12;
inline constexpr int kMaxTnsOrderShort = 7;
inline constexpr float kSpectrumLimit = 33554432.0f;  // 2^25

inline float ClampSpectrum(float v) {
    v = v < kSpectrumLimit ? v : kSpectrumLimit;
    return v > -kSpectrumLimit ? v : -kSpectrumLimit;
}

enum WindowSequence : uint8_t { kOnlyLong = 0, kLongStart = 1, kEightShort = 2, kLongStop = 3 };
enum BandType : uint8_t {
    kZeroBand = 0,
    kEscapeBook = 11,
    kReservedBook = 12,
    kNoiseBand = 13,
    kIntensityOutOfPhase = 14,
    kIntensityInPhase = 15
};

struct IcsInfo {
    uint8_t windowSequence = kOnlyLong;
    uint8_t windowShape = 0;
    uint8_t maxSfb = 0;
    uint8_t numWindows = 1;
    uint8_t numGroups = 1;
    uint8_t groupLength[kMaxWindows] = {};
    uint8_t numSwb = 0;
    uint8_t tnsMaxBands = 0;
    const uint16_t* swbOffset = nullptr;  // offsets within one window
    int WindowLength() const { return windowSequence == kEightShort ? 128 : 1024; }
};

struct TnsFilter {
    uint8_t length = 0;
    uint8_t order = 0;
    bool downward = false;
    int8_t coef[kMaxTnsOrderLong] = {};  // sign-extended transmitted values
};

struct TnsData {
    bool present = false;
    uint8_t numFilters[kMaxWindows] = {};
    uint8_t resolution[kMaxWindows] = {};  // 0: 3 bits, 1: 4 bits
    TnsFilter filters[kMaxWindows][kMaxTnsFilters];
};

struct ChannelState {
    IcsInfo ics;
    uint8_t bandType[kMaxWindows][kMaxBands];     // per window group
    int16_t scalefactor[kMaxWindows][kMaxBands];  // gain, intensity position or noise energy
    TnsData tns;
    int16_t quantised[1024];           // Huffman-decoded values, pulses added, by window
    alignas(32) float spectrum[1024];  // dequantised, then noise, stereo and TNS; the transform's output
    alignas(32) float overlap[1024];   // second half of the last frame's windowed output
    int16_t pcm[1024];
    uint8_t previousWindowShape = 0;
    bool hasNoise = false;
};

struct WorkingState {
    ChannelState channels[kMaxChannels];
    int msMaskPresent = 0;
    uint8_t msUsed[kMaxWindows][kMaxBands];
    alignas(32) float shortBlocks[2048];  // a frame's eight windowed short blocks, overlapped
    alignas(32) float fft[4][512];        // the transform's real and imaginary parts, twice
    uint32_t noiseSeed = 0;
};

// Format of the stream, settled at the first call.
enum StreamFormat : uint8_t { kFormatUnknown = 0, kFormatAdts = 1, kFormatAdif = 2 };

struct AdtsHeader {
    int protectionAbsent = 1;
    int profile = 0;
    int sampleRateIndex = 0;
    int channelConfig = 0;
    int frameLength = 0;
    int rawBlocks = 0;  // raw data blocks in the frame
};

}  // namespace aac

struct AacDecoder {
    aac::WorkingState* state = nullptr;
    aac::StreamFormat format = aac::kFormatUnknown;
    int previousElement = -1;
    int currentElement = -1;
    int elementTag = 0;
    int rawBlocksLeft = 0;
    int channels = 0;
    int sampleRateIndex = 0;
    int sampleRate = 0;
    int profile = 0;
    long frameCount = 0;
    bool tnsUsed = false;
    bool pnsUsed = false;
    aac::AdtsHeader adts;
    // Where the current ADTS frame ends, counted from the cursor at its raw block.
    int frameBytesLeft = 0;
    uint8_t dataStream[512];
    int dataStreamLength = 0;
    uint8_t fill[270];
    int fillLength = 0;
};
