/*
 * Turns sound frames one at a time into little-endian 16-bit PCM that piles up in pcm_ until the
 * caller has written it and calls Clear. Decode drops the device prefix and picks the decoder by
 * the frame's own codec; the decoders are created on first use and kept, so their state runs on
 * from frame to frame. Rate and channels are set only after a frame has decoded.
 */
#include "clip_sound.h"

#include "audio_decoder.h"
#include "codecs/aac_decoder.h"
#include "little_endian.h"
#include "record_format.h"

#include <algorithm>

namespace pallox {

namespace {

// An ADTS frame can state at most 8191 bytes, its 7-byte header included.
constexpr size_t kMaxAdtsFrame = 8191;
constexpr size_t kAdtsHeaderSize = 7;

void AppendSamples(std::vector<uint8_t>& pcm, const int16_t* samples, size_t count) {
    size_t at = pcm.size();
    pcm.resize(at + count * 2);
    for (size_t i = 0; i < count; ++i)
        px::PutLe16(pcm.data() + at + 2 * i, static_cast<uint16_t>(samples[i]));
}

}  // namespace

ClipSound::~ClipSound() { AacFreeDecoder(aac_); }

bool ClipSound::Supported(uint8_t audioCodec) {
    return audioCodec == record::kAudioNone || audioCodec == 0xFF || audioCodec == record::kAudioAlaw ||
           audioCodec == record::kAudioMulaw || audioCodec == record::kAudioAac;
}

bool ClipSound::Decode(uint8_t frameCodec, const uint8_t* data, size_t length) {
    // A frame of 4 bytes or fewer is refused, since nothing is left behind the prefix.
    if (length <= kDevicePrefixSize) return false;
    data += kDevicePrefixSize;
    length -= kDevicePrefixSize;
    switch (frameCodec) {
        case record::kAudioAlaw: return DecodeG711(true, data, length);
        case record::kAudioMulaw: return DecodeG711(false, data, length);
        case record::kAudioAac: return DecodeAac(data, length);
        default: return false;
    }
}

bool ClipSound::DecodeG711(bool alaw, const uint8_t* data, size_t length) {
    G711State& state = alaw ? alaw_ : mulaw_;
    if (!state.expand && G711InitDecoder(&state) != 0) return false;
    int16_t samples[4096];
    // The decoder counts in uint16_t and samples holds 4096, so long frames go through in pieces:
    // 10000 bytes become 4096, 4096 and 1808.
    for (size_t done = 0; done < length;) {
        uint16_t piece = static_cast<uint16_t>(std::min<size_t>(length - done, std::size(samples)));
        uint16_t count = 0;
        if (G711Decode(&state, data + done, piece, samples, &count) != 0) return false;
        AppendSamples(pcm_, samples, count);
        done += piece;
    }
    sampleRate_ = 8000;
    channels_ = 1;
    return true;
}

bool ClipSound::DecodeAac(const uint8_t* data, size_t length) {
    // The payload may be at most 8191 - 7 = 8184 bytes; more would not fit the length field of the
    // ADTS header built below.
    if (length + kAdtsHeaderSize > kMaxAdtsFrame) return false;
    if (!aac_ && !(aac_ = AacInitDecoder())) return false;
    adts_.resize(kAdtsHeaderSize + length);
    CAudioDec::AdtsHeader(static_cast<uint32_t>(length), adts_.data());
    std::copy_n(data, length, adts_.data() + kAdtsHeaderSize);
    const uint8_t* cursor = adts_.data();
    int left = static_cast<int>(adts_.size());
    int16_t samples[2 * kAacSamplesPerChannel];
    if (AacDecode(aac_, &cursor, &left, samples, static_cast<int>(std::size(samples))) != AAC_OK)
        return false;
    AacFrameInfo info;
    AacGetFrameInfo(aac_, &info);
    if (info.outputSamples <= 0 || info.channels <= 0) return false;
    // outputSamples covers the channels together, so it is not multiplied by channels.
    AppendSamples(pcm_, samples, static_cast<size_t>(info.outputSamples));
    sampleRate_ = static_cast<uint32_t>(info.outputSampleRate);
    channels_ = static_cast<uint16_t>(info.channels);
    return true;
}

}  // namespace pallox
