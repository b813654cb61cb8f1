/*
 * Feeds whole buffers of samples or codes through libavcodec and collects the output for tests to
 * compare against. Each encode or decode call opens its own Codec, so no state survives between
 * calls. The AAC pair meets in the ADTS format: EncodeAdts puts a header before each packet, and
 * DecodeAdtsWithFfmpeg cuts the stream at those headers through SplitAdts. Both finish by sending
 * null, because the codec may still hold output. Failures caught by Check leave as
 * std::runtime_error.
 */
#include "ffmpeg_aac.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <stdexcept>

namespace codec_test {
namespace {

// The position in this table is the ADTS sampling frequency index, so the order must not change:
// 48000 is index 3, 44100 is index 4.
constexpr int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};

void Check(int result, const char* what) {
    if (result < 0)
        throw std::runtime_error(std::string("FFmpeg: ") + what + " failed: " + std::to_string(result));
}

// Frees the context, frame and packet on every way out, a throw from Check included.
struct Codec {
    AVCodecContext* ctx = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    ~Codec() {
        avcodec_free_context(&ctx);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

// The 13-bit length counts the 7 header bytes and is split 2, 8 and 3 bits over bytes 3 to 5. A
// 200-byte stereo payload at 48000 gives length 207: byte 2 is 0x4C, byte 3 is 0x80, byte 4 is
// 0x19 and byte 5 is 0xFF.
void AppendAdtsFrame(Bytes& out, const uint8_t* payload, int size, int rateIndex, int channels) {
    const int length = size + 7;
    const uint8_t header[7] = {0xFF,
                               0xF1,
                               static_cast<uint8_t>(0x40 | rateIndex << 2 | channels >> 2),
                               static_cast<uint8_t>((channels & 3) << 6 | length >> 11),
                               static_cast<uint8_t>(length >> 3),
                               static_cast<uint8_t>((length & 7) << 5 | 0x1F),
                               0xFC};
    out.insert(out.end(), header, header + 7);
    out.insert(out.end(), payload, payload + size);
}

// The inverse of the division by 32768 in EncodeAdts. 1.0 becomes 32768, one past the range, and
// is clamped to 32767.
int16_t ToS16(float v) {
    const long s = std::lrint(v * 32768.0f);
    return static_cast<int16_t>(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
}

}  // namespace

Bytes EncodeAdts(const Samples& pcm, int channels, int sampleRate, int bitRate,
                 const std::map<std::string, std::string>& options) {
    int rateIndex = 0;
    while (rateIndex < 12 && kRates[rateIndex] != sampleRate) ++rateIndex;
    Codec c;
    const AVCodec* encoder = avcodec_find_encoder_by_name("aac");
    if (!encoder) throw std::runtime_error("no aac encoder");
    c.ctx = avcodec_alloc_context3(encoder);
    c.ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c.ctx->sample_rate = sampleRate;
    c.ctx->bit_rate = bitRate;
    c.ctx->profile = FF_PROFILE_AAC_LOW;
    c.ctx->thread_count = 1;
    av_channel_layout_default(&c.ctx->ch_layout, channels);
    AVDictionary* dict = nullptr;
    for (const auto& [key, value] : options) av_dict_set(&dict, key.c_str(), value.c_str(), 0);
    const int opened = avcodec_open2(c.ctx, encoder, &dict);
    // Freed before Check, which may throw.
    av_dict_free(&dict);
    Check(opened, "opening the encoder");

    Bytes out;
    // A sent frame may yield no packet yet, so the loop takes what is ready and stops at the first
    // non-zero result.
    auto drain = [&] {
        while (avcodec_receive_packet(c.ctx, c.packet) == 0) {
            AppendAdtsFrame(out, c.packet->data, c.packet->size, rateIndex, channels);
            av_packet_unref(c.packet);
        }
    };
    const int frameSize = c.ctx->frame_size;
    const size_t total = pcm.size() / channels;
    for (size_t pos = 0; pos < total; pos += frameSize) {
        // The last frame may be short: 2500 samples per channel at a frame size of 1024 go in as
        // 1024, 1024 and 452.
        const int n = static_cast<int>(std::min<size_t>(frameSize, total - pos));
        // av_frame_get_buffer sizes the planes from these fields, and av_frame_unref below resets
        // them, so they are set on each pass.
        c.frame->nb_samples = n;
        c.frame->format = AV_SAMPLE_FMT_FLTP;
        c.frame->sample_rate = sampleRate;
        Check(av_channel_layout_copy(&c.frame->ch_layout, &c.ctx->ch_layout), "layout");
        Check(av_frame_get_buffer(c.frame, 0), "frame buffer");
        for (int ch = 0; ch < channels; ++ch) {
            float* plane = reinterpret_cast<float*>(c.frame->data[ch]);
            for (int i = 0; i < n; ++i) plane[i] = pcm[(pos + i) * channels + ch] / 32768.0f;
        }
        Check(avcodec_send_frame(c.ctx, c.frame), "encoding");
        av_frame_unref(c.frame);
        drain();
    }
    Check(avcodec_send_frame(c.ctx, nullptr), "flushing");
    drain();
    return out;
}

std::vector<Bytes> SplitAdts(const Bytes& adts) {
    std::vector<Bytes> frames;
    size_t pos = 0;
    while (pos + 7 <= adts.size()) {
        // Joins the length that AppendAdtsFrame split: bytes 0x80, 0x19, 0xFF give 0 + 200 + 7 =
        // 207.
        const size_t length = (adts[pos + 3] & 3u) << 11 | adts[pos + 4] << 3 | adts[pos + 5] >> 5;
        // A length of zero would loop forever; a frame cut off at the end is left out.
        if (length < 7 || pos + length > adts.size()) break;
        frames.emplace_back(adts.begin() + pos, adts.begin() + pos + length);
        pos += length;
    }
    return frames;
}

Samples DecodeAdtsWithFfmpeg(const Bytes& adts) {
    Codec c;
    const AVCodec* decoder = avcodec_find_decoder_by_name("aac");
    c.ctx = avcodec_alloc_context3(decoder);
    c.ctx->thread_count = 1;
    Check(avcodec_open2(c.ctx, decoder, nullptr), "opening the decoder");
    Samples out;
    auto drain = [&] {
        while (avcodec_receive_frame(c.ctx, c.frame) == 0) {
            const int channels = c.frame->ch_layout.nb_channels;
            // The decoder's planar floats are interleaved here: stereo comes out as left 0, right
            // 0, left 1, right 1.
            for (int i = 0; i < c.frame->nb_samples; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    out.push_back(ToS16(reinterpret_cast<const float*>(c.frame->extended_data[ch])[i]));
            av_frame_unref(c.frame);
        }
    };
    for (const Bytes& frame : SplitAdts(adts)) {
        Check(av_new_packet(c.packet, static_cast<int>(frame.size())), "packet");
        std::copy(frame.begin(), frame.end(), c.packet->data);
        Check(avcodec_send_packet(c.ctx, c.packet), "decoding");
        av_packet_unref(c.packet);
        drain();
    }
    avcodec_send_packet(c.ctx, nullptr);
    drain();
    return out;
}

Samples FfmpegG711Decode(const std::string& codec, const Bytes& codes) {
    Codec c;
    const AVCodec* decoder = avcodec_find_decoder_by_name(codec.c_str());
    c.ctx = avcodec_alloc_context3(decoder);
    // Raw G.711 codes carry no header, so the decoder is told the rate and channel count before it
    // opens.
    c.ctx->sample_rate = 8000;
    av_channel_layout_default(&c.ctx->ch_layout, 1);
    Check(avcodec_open2(c.ctx, decoder, nullptr), "opening the G.711 decoder");
    Check(av_new_packet(c.packet, static_cast<int>(codes.size())), "packet");
    std::copy(codes.begin(), codes.end(), c.packet->data);
    Check(avcodec_send_packet(c.ctx, c.packet), "decoding");
    Check(avcodec_receive_frame(c.ctx, c.frame), "receiving");
    const int16_t* samples = reinterpret_cast<const int16_t*>(c.frame->data[0]);
    return Samples(samples, samples + c.frame->nb_samples);
}

Bytes FfmpegG711Encode(const std::string& codec, const Samples& pcm) {
    Codec c;
    const AVCodec* encoder = avcodec_find_encoder_by_name(codec.c_str());
    c.ctx = avcodec_alloc_context3(encoder);
    c.ctx->sample_rate = 8000;
    c.ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&c.ctx->ch_layout, 1);
    Check(avcodec_open2(c.ctx, encoder, nullptr), "opening the G.711 encoder");
    // All of pcm goes in as one frame, so a single receive below collects all the codes.
    c.frame->nb_samples = static_cast<int>(pcm.size());
    c.frame->format = AV_SAMPLE_FMT_S16;
    Check(av_channel_layout_copy(&c.frame->ch_layout, &c.ctx->ch_layout), "layout");
    Check(av_frame_get_buffer(c.frame, 0), "frame buffer");
    std::copy(pcm.begin(), pcm.end(), reinterpret_cast<int16_t*>(c.frame->data[0]));
    Check(avcodec_send_frame(c.ctx, c.frame), "encoding");
    Check(avcodec_receive_packet(c.ctx, c.packet), "receiving");
    return Bytes(c.packet->data, c.packet->data + c.packet->size);
}

}  // namespace codec_test
