/*
 * Turns compressed frames into 4:2:0 pictures. After Open, the caller writes a frame where Packet
 * points and calls Decode, which sends it, passes what comes out through Convert and then makes
 * the packet buffer writable again. Convert points the picture straight at the decoder's planes
 * when the layout fits, otherwise at one reused conversion frame. Nothing guards a decoder's own
 * members, so calls on one object must not overlap.
 */
#include "video_decoder.h"

#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "key_frame.h"

namespace pallox {

namespace {

std::mutex& DecoderLock() {
    static std::mutex lock;
    return lock;
}

AVCodecID CodecId(uint8_t codec) {
    switch (codec) {
        case kCodecH264: return AV_CODEC_ID_H264;
        case kCodecHevc: return AV_CODEC_ID_HEVC;
        case kCodecMjpeg: return AV_CODEC_ID_MJPEG;
        default: return AV_CODEC_ID_NONE;
    }
}

// The two formats share a layout and differ only in sample range, which travels separately in
// Picture::fullRange.
bool Is420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

// JPEG pictures, and streams that say so, use the full 0-255 range; video is limited to 16-235.
bool IsFullRange(const AVFrame* frame) {
    return frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P ||
           frame->format == AV_PIX_FMT_YUVJ422P || frame->format == AV_PIX_FMT_YUVJ444P ||
           frame->format == AV_PIX_FMT_YUVJ440P || frame->format == AV_PIX_FMT_YUVJ411P;
}

}  // namespace

// Open sizes the buffer with this and Decode checks lengths against it, so both must use the same
// codec value.
size_t VideoDecoder::MaxFrame(uint8_t codec) { return codec == kCodecMjpeg ? 4u << 20 : 1u << 20; }

bool VideoDecoder::Open(uint8_t codec) {
    Close();
    const AVCodecID id = CodecId(codec);
    if (id == AV_CODEC_ID_NONE) return false;
    const AVCodec* decoder = avcodec_find_decoder(id);
    if (!decoder) return false;
    // Uninitialised: only the pages the largest frame so far filled become resident.
    packet_ = av_buffer_alloc(MaxFrame(codec) + AV_INPUT_BUFFER_PADDING_SIZE);
    sending_ = av_packet_alloc();
    context_ = avcodec_alloc_context3(decoder);
    frame_ = av_frame_alloc();
    if (!packet_ || !sending_ || !context_ || !frame_) {
        Close();
        return false;
    }
    int opened;
    {
        // The guard must end before the failure path below: Close takes the same non-recursive
        // mutex and would deadlock.
        std::lock_guard<std::mutex> guard(DecoderLock());
        opened = avcodec_open2(context_, decoder, nullptr);
    }
    if (opened < 0) {
        Close();
        return false;
    }
    codec_ = codec;
    return true;
}

void VideoDecoder::Close() {
    if (context_) {
        std::lock_guard<std::mutex> guard(DecoderLock());
        avcodec_free_context(&context_);
    }
    av_frame_free(&frame_);
    av_frame_free(&converted_);
    sws_freeContext(scaler_);
    // Unlike the av_ free functions here, sws_freeContext does not null the pointer, and a second
    // Close would free it again.
    scaler_ = nullptr;
    av_packet_free(&sending_);
    av_buffer_unref(&packet_);
    codec_ = 0;
}

// Ask again before each frame, because Decode may have replaced the buffer.
uint8_t* VideoDecoder::Packet() { return packet_ ? packet_->data : nullptr; }

void VideoDecoder::Flush() {
    if (context_) avcodec_flush_buffers(context_);
}

bool VideoDecoder::Decode(size_t length, Picture* picture, bool* produced) {
    *produced = false;
    if (!context_ || length == 0 || length > MaxFrame(codec_)) return false;
    const bool decoded = SendAndReceive(length, picture, produced);
    // KeepPacketWritable stands first so that it also runs after a failed decode; the other way
    // round, && would skip it.
    return KeepPacketWritable() && decoded;
}

bool VideoDecoder::SendAndReceive(size_t length, Picture* picture, bool* produced) {
    // FFmpeg's bit readers may run past the end of the data. A 1000-byte frame after a 5000-byte
    // one would otherwise be followed by old bytes. The padding added in Open leaves room even at
    // the maximum length.
    std::memset(packet_->data + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    sending_->buf = av_buffer_ref(packet_);
    if (!sending_->buf) return false;
    sending_->data = packet_->data;
    sending_->size = static_cast<int>(length);
    const int sent = avcodec_send_packet(context_, sending_);
    av_packet_unref(sending_);
    // EAGAIN means that pictures must be taken out first, which the loop below does, so it is not
    // an error.
    if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
    // Low-delay streams give at most one picture per unit; the last one that comes is shown.
    for (;;) {
        const int received = avcodec_receive_frame(context_, frame_);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
        if (received < 0) return false;
        if (frame_->width > 0 && frame_->height > 0 && frame_->data[0]) *produced = Convert(picture);
    }
    return true;
}

// The next frame is written where this one was: a decoder that still holds a reference to it
// keeps those bytes and the next frame goes into a new buffer.
bool VideoDecoder::KeepPacketWritable() {
    if (av_buffer_is_writable(packet_)) return true;
    AVBufferRef* fresh = av_buffer_alloc(packet_->size);
    if (!fresh) {
        avcodec_flush_buffers(context_);  // lets go of them instead; decoding restarts at a key unit
        return av_buffer_is_writable(packet_);
    }
    // Drops only this object's reference; the old bytes live on until the decoder releases its
    // own.
    av_buffer_unref(&packet_);
    packet_ = fresh;
    return true;
}

bool VideoDecoder::Convert(Picture* picture) {
    const AVFrame* source = frame_;
    const bool fullRange = IsFullRange(frame_);
    if (!Is420(frame_->format) || !frame_->data[1] || !frame_->data[2]) {
        // Returns the same context while size and format are unchanged, else frees it and makes
        // another, so the result must replace scaler_.
        scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height, AVPixelFormat(frame_->format),
                                       frame_->width, frame_->height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr,
                                       nullptr, nullptr);
        if (!scaler_) return false;
        // Converted pictures are video range whatever the source's, which libswscale only knows
        // from the pixel format unless it is told.
        int* inverse = nullptr;
        int* table = nullptr;
        int sourceFull = 0, targetFull = 0, brightness = 0, contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(scaler_, &inverse, &sourceFull, &table, &targetFull, &brightness,
                                     &contrast, &saturation) >= 0 &&
            (sourceFull != int(fullRange) || targetFull != 0)) {
            sws_setColorspaceDetails(scaler_, inverse, fullRange, table, 0, brightness, contrast, saturation);
        }
        if (!converted_ || converted_->width != frame_->width || converted_->height != frame_->height) {
            av_frame_free(&converted_);
            converted_ = av_frame_alloc();
            if (!converted_) return false;
            converted_->format = AV_PIX_FMT_YUV420P;
            converted_->width = frame_->width;
            converted_->height = frame_->height;
            if (av_frame_get_buffer(converted_, 0) < 0) {
                // Without this, the next call would find a frame of matching size that has no
                // planes.
                av_frame_free(&converted_);
                return false;
            }
        }
        if (sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, converted_->data,
                      converted_->linesize) <= 0)
            return false;
        source = converted_;
    }
    picture->y = source->data[0];
    picture->u = source->data[1];
    picture->v = source->data[2];
    picture->lumaStride = source->linesize[0];
    picture->chromaStride = source->linesize[1];
    picture->width = source->width;
    picture->height = source->height;
    picture->fullRange = source == frame_ && fullRange;
    // The caller may pass in a picture from an earlier call, and a converted one must not keep
    // that old owner.
    picture->owner.reset();
    if (source == frame_ && frame_->buf[0]) {
        // Cloning adds a reference without copying samples. If it fails, owner stays empty and the
        // planes last only until the next decode.
        if (AVFrame* reference = av_frame_clone(frame_))
            picture->owner.reset(reference, [](AVFrame* held) { av_frame_free(&held); });
    }
    return true;
}

}  // namespace pallox
