/*
 * Encodes a run of flat-colour frames with a named FFmpeg encoder and returns the compressed
 * bytes, one vector per packet. Each colour is painted into the same reused frame and sent to the
 * encoder, and the packets ready so far are collected after every send. A final flush gathers
 * whatever the encoder still holds.
 */
#include "test_stream.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace pallox::test {

std::vector<std::vector<uint8_t>> Encode(const std::string& encoder, const std::string& pixelFormat,
                                         int width, int height, const std::vector<Colour>& colours, int gop) {
    std::vector<std::vector<uint8_t>> units;
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    // An empty result means the encoder is not in this FFmpeg build or, further down, refused to
    // open with these settings.
    if (!codec) return units;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    context->pix_fmt = av_get_pix_fmt(pixelFormat.c_str());
    context->time_base = AVRational{1, 25};
    context->gop_size = gop;
    // Without B-frames, packets come out in the order of the colours.
    context->max_b_frames = 0;
    context->thread_count = 1;
    if (encoder == "libx264") {
        av_opt_set(context->priv_data, "preset", "ultrafast", 0);
        av_opt_set(context->priv_data, "tune", "zerolatency", 0);
        av_opt_set(context->priv_data, "x264-params", "aud=1", 0);  // units start with an AUD
    } else if (encoder == "libx265") {
        av_opt_set(context->priv_data, "preset", "ultrafast", 0);
        av_opt_set(context->priv_data, "tune", "zerolatency", 0);
        av_opt_set(context->priv_data, "x265-params", "log-level=none", 0);
    }
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return units;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = context->pix_fmt;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(context->pix_fmt);
    // Negating around the shift rounds up, so an odd height keeps its last chroma row: 5 with a
    // shift of 1 gives 3, not 2.
    const int chromaHeight = -((-height) >> layout->log2_chroma_h);
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            // The bytes are copied because the unref below releases the packet's buffer.
            units.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    int64_t pts = 0;
    for (const Colour& colour : colours) {
        // The encoder may still hold a reference to the previous picture; this gives the frame its
        // own buffer before it is repainted.
        av_frame_make_writable(frame);
        for (int row = 0; row < height; ++row)
            std::memset(frame->data[0] + row * frame->linesize[0], colour.y, width);
        for (int row = 0; row < chromaHeight; ++row) {
            // Filling the whole stride, padding included, avoids working out the chroma width.
            std::memset(frame->data[1] + row * frame->linesize[1], colour.u, frame->linesize[1]);
            std::memset(frame->data[2] + row * frame->linesize[2], colour.v, frame->linesize[2]);
        }
        frame->pts = pts++;
        avcodec_send_frame(context, frame);
        drain();
    }
    // A null frame starts draining, after which no more frames can be sent.
    avcodec_send_frame(context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return units;
}

}  // namespace pallox::test
