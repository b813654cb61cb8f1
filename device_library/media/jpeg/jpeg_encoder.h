// Snapshot encoder: one planar YUV 4:2:0 picture into a baseline JFIF file in memory.
//
// The file is sequential baseline (8-bit samples, Huffman coding) with the example tables of
// ITU-T T.81 Annex K, quantisation scaled by 30 (quality 85 on the usual scale) and the chroma
// at the picture's own 4:2:0 resolution (luma sampled 2x2, chroma 1x1). JFIF samples are full
// range, so video-range pictures are stretched to it on the way. Pictures of any size are
// accepted; the blocks beyond the right and bottom edges repeat the last column and row, so that
// decoders see no false edge when they crop.
#pragma once

#include <cstddef>
#include <cstdint>

class JpegEncoder {
public:
    enum Result : int {
        kOk = 0,
        kBadPicture = -1,      // missing plane or output, size 0 or above 65535, stride too small
        kOutputTooSmall = -2,  // the file does not fit the capacity; nothing beyond it is written
    };

    // What the samples mean: video range (luma 16-235, chroma 16-240, what H.264 and HEVC
    // decoders give unless the stream says otherwise) or full range 0-255 (JPEG pictures).
    enum class Range { kLimited, kFull };

    // Y has `height` rows `lumaStride` bytes apart; U (Cb) and V (Cr) have (height + 1) / 2
    // rows of (width + 1) / 2 samples, `chromaStride` bytes apart. On success *length is the
    // file size; on failure it is 0 and the output holds no usable file.
    static Result Encode(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height,
                         int lumaStride, int chromaStride, Range range, uint8_t* output, size_t capacity,
                         size_t* length);
};
