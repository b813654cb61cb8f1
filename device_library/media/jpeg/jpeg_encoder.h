// Snapshot encoder: one planar YUV 4:2:0 picture into a baseline JFIF file in memory.
//
// The file is sequential baseline (8-bit samples, Huffman coding) with the example tables of
// ITU-T T.81 Annex K, quantisation scaled by 30 (quality 85 on the usual scale) and all three
// components at full resolution: the chroma planes are enlarged to the luma size by nearest
// neighbour. Pictures of any size are accepted; the blocks beyond the right and bottom edges
// repeat the last column and row, so that decoders see no false edge when they crop.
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

    // Y has `height` rows `lumaStride` bytes apart; U (Cb) and V (Cr) have (height + 1) / 2
    // rows of (width + 1) / 2 samples, `chromaStride` bytes apart. On success *length is the
    // file size; on failure it is 0 and the output holds no usable file.
    static Result Encode(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height,
                         int lumaStride, int chromaStride, uint8_t* output, size_t capacity, size_t* length);
};
