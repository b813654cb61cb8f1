/*
 * Turns encoded camera output back into facts a test can compare: picture size and overlay text
 * for video, sample count and loudness for sound. VideoDecoder keeps one libavcodec context, frame
 * and packet for its lifetime, and each Decode call fills and empties them again.
 * DecodeAudioSamples keeps nothing between calls; it builds a decoder for a single frame and frees
 * it before returning.
 */
#include "support/decoder.h"

#include <cmath>

#include "camsim/overlay.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace camsim::testing {

struct VideoDecoder::State {
    AVCodecContext* context = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    ~State() {
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

VideoDecoder::VideoDecoder(VideoCodec codec) : state_(std::make_unique<State>()) {
    const AVCodec* decoder =
        avcodec_find_decoder(codec == VideoCodec::kHevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    state_->context = avcodec_alloc_context3(decoder);
    state_->context->thread_count = 1;  // one picture out per access unit in
    avcodec_open2(state_->context, decoder, nullptr);
}

// Defined here, where State is complete, because unique_ptr has to be able to delete it.
VideoDecoder::~VideoDecoder() = default;

// The context remembers earlier pictures, so units that refer to them must be passed in stream
// order to the same decoder.
std::optional<DecodedPicture> VideoDecoder::Decode(const std::vector<uint8_t>& accessUnit) {
    av_new_packet(state_->packet, static_cast<int>(accessUnit.size()));
    std::copy(accessUnit.begin(), accessUnit.end(), state_->packet->data);
    const int sent = avcodec_send_packet(state_->context, state_->packet);
    // The decoder has taken what it needs by now, and the packet must be empty before the next
    // call allocates into it.
    av_packet_unref(state_->packet);
    if (sent < 0 || avcodec_receive_frame(state_->context, state_->frame) < 0) return std::nullopt;
    DecodedPicture picture{state_->frame->width, state_->frame->height, std::nullopt};
    const LumaPlane luma{state_->frame->data[0], state_->frame->linesize[0], state_->frame->width,
                         state_->frame->height};
    // The plane only borrows the frame's memory, so the overlay has to be read before the frame is
    // released.
    picture.frame_number = ReadOverlayLine(luma, kOverlayLineFrame, 6);
    av_frame_unref(state_->frame);
    return picture;
}

int DecodeAudioSamples(AudioCodec codec, const std::vector<uint8_t>& frame, double* rms) {
    const AVCodecID id = codec == AudioCodec::kAac    ? AV_CODEC_ID_AAC
                         : codec == AudioCodec::kAlaw ? AV_CODEC_ID_PCM_ALAW
                                                      : AV_CODEC_ID_PCM_MULAW;
    const AVCodec* decoder = avcodec_find_decoder(id);
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    context->sample_rate = codec == AudioCodec::kAac ? 16000 : 8000;
    av_channel_layout_default(&context->ch_layout, 1);
    if (codec == AudioCodec::kAac) {
        static const uint8_t kConfig[2] = {0x14, 0x08};
        // Raw AAC frames carry no stream setup, so the decoder gets it through extradata. The
        // buffer must come from libavutil's allocator because avcodec_free_context frees it, and
        // the zeroed padding is there because libavcodec may read past the end.
        context->extradata = static_cast<uint8_t*>(av_mallocz(2 + AV_INPUT_BUFFER_PADDING_SIZE));
        std::copy(kConfig, kConfig + 2, context->extradata);
        context->extradata_size = 2;
    }
    // Stays -1 when opening, sending or receiving fails; *rms is then left as the caller set it.
    int samples = -1;
    AVPacket* packet = av_packet_alloc();
    AVFrame* decoded = av_frame_alloc();
    if (avcodec_open2(context, decoder, nullptr) == 0 &&
        av_new_packet(packet, static_cast<int>(frame.size())) == 0) {
        std::copy(frame.begin(), frame.end(), packet->data);
        if (avcodec_send_packet(context, packet) == 0 && avcodec_receive_frame(context, decoded) == 0) {
            samples = decoded->nb_samples;
            if (rms != nullptr) {
                double sum = 0;
                for (int i = 0; i < samples; ++i) {
                    // Planar float is used as it is, and 16-bit samples are scaled to match: 16384
                    // becomes 0.5. For the two samples 0.5 and -0.5 the squares sum to 0.5, their
                    // mean is 0.25 and the result is 0.5.
                    const double value = decoded->format == AV_SAMPLE_FMT_FLTP
                                             ? reinterpret_cast<float*>(decoded->data[0])[i]
                                             : reinterpret_cast<int16_t*>(decoded->data[0])[i] / 32768.0;
                    sum += value * value;
                }
                *rms = samples > 0 ? std::sqrt(sum / samples) : 0;
            }
        }
    }
    av_frame_free(&decoded);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return samples;
}

}  // namespace camsim::testing
