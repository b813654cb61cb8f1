/*
 * Turns one encoded frame at a time into 16-bit PCM held in the caller's buffer. Init has to
 * succeed for a code before frames of that code are decoded, because it sets up the G.711 law, the
 * AAC decoder or the FFmpeg context that Decode then picks by the code passed with each frame.
 * These states sit side by side in members, so preparing one codec leaves the others as they were.
 * Output never exceeds the given capacity: PCM, G.711 and G.722 are cut to fit, while an AAC frame
 * that is too large is refused whole.
 */
#include "audio_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/aac_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace pallox {

bool CAudioDec::Init(uint8_t code) {
    switch (code) {
        case kAudioAlaw:
        // Both laws share one state, so changing from A-law to mu-law takes another Init.
        case kAudioUlaw: g711_.law = code == kAudioAlaw ? 'a' : 'u'; return G711InitDecoder(&g711_) == 0;
        case kAudioAac:
            // A new stream must not begin with the overlap of the previous one.
            AacFreeDecoder(aac_);
            aac_ = AacInitDecoder();
            return aac_ != nullptr;
        case kAudioG722:
            // The FFmpeg context is opened once and kept; a later stream only flushes what the
            // previous one left in it.
            if (!g722_) return OpenG722();
            avcodec_flush_buffers(g722_);
            return true;
        case kAudioPcm: return true;
        default: return false;
    }
}

uint32_t CAudioDec::DefaultRate(uint8_t code) {
    return code == kAudioAac || code == kAudioG722 ? 16000 : 8000;
}

bool CAudioDec::OpenG722() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_G722);
    if (!codec) return false;
    g722_ = avcodec_alloc_context3(codec);
    if (!g722_) return false;
    av_channel_layout_default(&g722_->ch_layout, 1);
    g722_->sample_rate = 16000;
    g722Frame_ = av_frame_alloc();
    g722Packet_ = av_packet_alloc();
    if (!g722Frame_ || !g722Packet_ || avcodec_open2(g722_, codec, nullptr) < 0) {
        // Clears whatever was allocated, so g722_ is null again and the next Init retries the
        // opening. An open AAC decoder is released too.
        Free();
        return false;
    }
    return true;
}

void CAudioDec::Free() {
    AacFreeDecoder(aac_);
    aac_ = nullptr;
    // The FFmpeg functions take the pointer's address and null it, whereas aac_ must be cleared by
    // hand.
    av_frame_free(&g722Frame_);
    av_packet_free(&g722Packet_);
    avcodec_free_context(&g722_);
}

void CAudioDec::AdtsHeader(uint32_t rawLength, uint8_t header[7]) {
    // The length counts the header itself and is spread over three bytes: 2 bits, 8 bits, 3 bits.
    // A raw block of 200 gives 207, so header[3] is 0x40, header[4] is 25 and header[5] is 7 << 5
    // | 0x1F = 0xFF.
    const uint32_t frameLength = rawLength + 7;
    header[0] = 0xFF;
    header[1] = 0xF9;  // MPEG-2, no CRC
    header[2] = 0x60;  // LC, 16000 Hz, channel configuration high bit 0
    header[3] = static_cast<uint8_t>(0x40 | ((frameLength >> 11) & 3));  // one channel
    header[4] = static_cast<uint8_t>(frameLength >> 3);
    header[5] = static_cast<uint8_t>((frameLength & 7) << 5 | 0x1F);  // buffer fullness 0x7FF
    header[6] = 0xFC;                                                 // one raw data block
}

int CAudioDec::Decode(uint8_t code, const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity,
                      uint32_t* outputLength) {
    *outputLength = 0;
    if (!input || length == 0) return -1;
    switch (code) {
        case kAudioPcm: {
            const uint32_t n = std::min(length, capacity);
            std::memcpy(output, input, n);
            *outputLength = n;
            return 0;
        }
        case kAudioAlaw:
        case kAudioUlaw: {
            // One encoded byte becomes one two-byte sample, so room for capacity / 2 samples
            // limits the input, and 0xFFFF keeps the count within 16 bits.
            const auto count = static_cast<uint16_t>(std::min<uint32_t>({length, capacity / 2, 0xFFFF}));
            std::vector<int16_t> samples(count);
            uint16_t decoded = 0;
            if (G711Decode(&g711_, input, count, samples.data(), &decoded) != 0) return -1;
            std::memcpy(output, samples.data(), decoded * 2u);
            *outputLength = decoded * 2u;
            return 0;
        }
        case kAudioAac: return DecodeAac(input, length, output, capacity, outputLength);
        case kAudioG722: return DecodeG722(input, length, output, capacity, outputLength);
        default: return -1;
    }
}

int CAudioDec::DecodeAac(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity,
                         uint32_t* outputLength) {
    // The ADTS frame length field holds 13 bits.
    if (!aac_ || length <= kAacPrefix || length - kAacPrefix + 7 > 0x1FFF) return -1;
    // At least 1 here: the check above has refused frames of only a prefix, which also keeps the
    // unsigned subtraction from wrapping.
    const uint32_t raw = length - kAacPrefix;
    std::vector<uint8_t> frame(raw + 7);
    AdtsHeader(raw, frame.data());
    std::memcpy(frame.data() + 7, input + kAacPrefix, raw);
    const uint8_t* in = frame.data();
    int left = static_cast<int>(frame.size());
    std::vector<int16_t> samples(2 * kAacSamplesPerChannel);
    if (AacDecode(aac_, &in, &left, samples.data(), static_cast<int>(samples.size())) != AAC_OK) return -1;
    AacFrameInfo info{};
    AacGetFrameInfo(aac_, &info);
    // A negative count becomes 0 before the unsigned conversion; 1024 samples give 2048 bytes.
    const uint32_t bytes = static_cast<uint32_t>(std::max(info.outputSamples, 0)) * 2;
    if (bytes == 0 || bytes > capacity) return -1;
    std::memcpy(output, samples.data(), bytes);
    *outputLength = bytes;
    return 0;
}

int CAudioDec::DecodeG722(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity,
                          uint32_t* outputLength) {
    // The packet's own buffer has the padding FFmpeg decoders may read past the data, which the
    // caller's input does not promise.
    if (!g722_ || av_new_packet(g722Packet_, static_cast<int>(length)) < 0) return -1;
    std::memcpy(g722Packet_->data, input, length);
    const int sent = avcodec_send_packet(g722_, g722Packet_);
    // Dropped before the result is checked, so a refused packet is freed as well.
    av_packet_unref(g722Packet_);
    if (sent < 0) return -1;
    uint32_t written = 0;
    // Drains every ready frame. Once the output is full, bytes is 0 and the loop goes on, so no
    // frame is left over for the next packet.
    while (avcodec_receive_frame(g722_, g722Frame_) == 0) {
        // Mono 16-bit: two bytes a sample, whatever the plane's padded line size.
        const uint32_t bytes =
            std::min(static_cast<uint32_t>(g722Frame_->nb_samples) * 2, capacity - written);
        std::memcpy(output + written, g722Frame_->data[0], bytes);
        written += bytes;
        av_frame_unref(g722Frame_);
    }
    *outputLength = written;
    return written > 0 ? 0 : -1;
}

}  // namespace pallox
