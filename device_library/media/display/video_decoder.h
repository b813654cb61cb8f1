// One FFmpeg video decoder (H.264, HEVC or MJPEG) that hands out pictures as 8-bit planar 4:2:0,
// converting other pixel formats (4:2:2 MJPEG, 10-bit streams) with libswscale. Decoders are
// opened and closed under one process-wide lock; decoding runs without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace pallox {

struct Picture {
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    int lumaStride = 0;
    int chromaStride = 0;
    int width = 0;
    int height = 0;
    bool fullRange = false;  // samples 0-255 (JPEG pictures), else video range 16-235
    // A reference to the decoder's frame that keeps the planes alive past the next decode (so a
    // presenter holds it instead of copying); empty for converted pictures, which the next
    // conversion overwrites.
    std::shared_ptr<const void> owner;
};

class VideoDecoder {
public:
    // The largest frame each codec takes (its packet buffer).
    static size_t MaxFrame(uint8_t codec);

    VideoDecoder() = default;
    ~VideoDecoder() { Close(); }
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // 96 H.264, 128 HEVC, 26 MJPEG; false for another code or when FFmpeg cannot open it.
    bool Open(uint8_t codec);
    void Close();
    bool IsOpen() const { return context_ != nullptr; }
    uint8_t Codec() const { return codec_; }

    // The packet buffer: copy a frame of at most MaxFrame(codec) bytes here, then Decode it.
    uint8_t* Packet();
    // Decodes one whole frame; false on a decode error. `picture` is set when one came out and
    // stays valid until the next call.
    bool Decode(size_t length, Picture* picture, bool* produced);
    // Forgets the references before a new key unit.
    void Flush();

private:
    bool Convert(Picture* picture);
    bool SendAndReceive(size_t length, Picture* picture, bool* produced);
    bool KeepPacketWritable();

    uint8_t codec_ = 0;
    // Reference-counted, so FFmpeg takes a reference to each frame instead of a copy.
    AVBufferRef* packet_ = nullptr;
    AVPacket* sending_ = nullptr;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* converted_ = nullptr;
    SwsContext* scaler_ = nullptr;
};

}  // namespace pallox
