// Fixed-point AAC decoder for the low-complexity profile (MPEG-2 AAC and MPEG-4 AAC-LC), at
// most two channels, ADTS or ADIF streams, 16-bit interleaved output. Each instance decodes one
// stream and keeps no global state.
#pragma once

#include <cstdint>

struct AacDecoder;

// Results of AacDecode.
enum AacResult : int {
    AAC_OK = 0,
    AAC_ERR_NEED_DATA = -1,  // not enough input, no sync word, or a frame cut short
    AAC_ERR_NULL_DECODER = -2,
    AAC_ERR_ADTS_HEADER = -3,
    AAC_ERR_ADIF_HEADER = -4,
    AAC_ERR_NO_CHANNELS = -7,  // an ADTS stream without channel configuration has no channel
    AAC_ERR_NO_WORKING_STATE = -8,
    AAC_ERR_DEQUANTISE = -9,
    AAC_ERR_STEREO = -10,
    AAC_ERR_PNS = -11,
    AAC_ERR_DEINTERLEAVE = -12,
    AAC_ERR_TNS = -13,
    AAC_ERR_IMDCT = -14,
    AAC_ERR_TOO_MANY_CHANNELS = -15,
    AAC_ERR_SYNTAX = -16,        // a syntax element holds a value the profile does not allow
    AAC_ERR_COUPLING = -17,      // coupling channel elements are not decoded
    AAC_ERR_OUTPUT_SPACE = -18,  // the output buffer cannot hold the frame
};

// Filled by AacGetFrameInfo; nine 32-bit fields in this order.
struct AacFrameInfo {
    int32_t bitRate;  // always 0
    int32_t channels;
    int32_t coreSampleRate;
    int32_t outputSampleRate;  // equal to the core rate
    int32_t bitsPerSample;     // 16
    int32_t outputSamples;     // channels * 1024
    int32_t profile;           // 1 = LC
    int32_t tnsUsed;           // in the last frame
    int32_t pnsUsed;
};
static_assert(sizeof(AacFrameInfo) == 36);

inline constexpr int kAacSamplesPerChannel = 1024;

// A new decoder, or nullptr when memory is short.
AacDecoder* AacInitDecoder();
// Frees the decoder; nullptr is allowed.
void AacFreeDecoder(AacDecoder* decoder);

// Index of the first 0xFF byte followed by a byte of at least 0xF0 (an ADTS sync word), or -1.
int AacFindSyncWord(const uint8_t* data, int length);

// Decodes one raw data block. On success *input moves past the bytes used (past the whole ADTS
// frame after its last block), *bytesLeft shrinks by as much, and channels * 1024 interleaved
// samples are written to output, which holds outputCapacity samples. On AAC_ERR_NEED_DATA and
// AAC_ERR_OUTPUT_SPACE nothing is consumed, so the call can be repeated with more input or more
// room; after any other error the damaged ADTS frame is skipped.
int AacDecode(AacDecoder* decoder, const uint8_t** input, int* bytesLeft, int16_t* output,
              int outputCapacity);

// The stream's format and the last frame's flags; zeros for a nullptr decoder.
void AacGetFrameInfo(const AacDecoder* decoder, AacFrameInfo* info);
