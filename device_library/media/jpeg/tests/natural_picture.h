// A deterministic picture that compresses like camera footage: smooth gradients, soft shapes
// and mild sensor noise, as planar YUV 4:2:0 in full range (0-255), and the same picture in
// video range. Shared by the encoder's tests and its benchmark.
#pragma once

#include <cstdint>
#include <vector>

struct I420Picture {
    int width = 0;
    int height = 0;
    int lumaStride = 0;
    int chromaStride = 0;
    std::vector<uint8_t> y, u, v;

    int ChromaWidth() const { return (width + 1) / 2; }
    int ChromaHeight() const { return (height + 1) / 2; }
    // Samples at full resolution; chroma enlarged by nearest neighbour.
    uint8_t Y(int x, int y) const { return this->y[y * lumaStride + x]; }
    uint8_t U(int x, int y) const { return u[(y / 2) * chromaStride + x / 2]; }
    uint8_t V(int x, int y) const { return v[(y / 2) * chromaStride + x / 2]; }
};

// Padding bytes beyond each row hold garbage, so that a reader that strays into them shows.
I420Picture MakeNaturalPicture(int width, int height, int lumaPadding = 0, int chromaPadding = 0);

// The picture squeezed into video range (luma 16-235, chroma 16-240), as video decoders give it;
// the padding keeps its garbage.
I420Picture ToVideoRange(const I420Picture& full);

// Peak signal-to-noise ratio in dB of 8-bit samples from a sum of squared errors.
double Psnr(double squaredErrorSum, double sampleCount);
