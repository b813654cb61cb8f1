/*
 * Builds the test picture sample by sample from smooth formulas plus a seeded noise sequence,
 * derives the video-range variant from a copy, and turns error sums into decibels. Each plane is
 * first filled with its own padding byte and then overwritten within the picture's width, so the
 * fill survives past the end of the rows. All three planes draw from one noise sequence, so
 * changing the loop order changes the picture.
 */
#include "natural_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Clamping before the cast keeps an overshoot from wrapping: 260.2 gives 255 and -3.4 gives 0.
uint8_t ToSample(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// A soft shape: a Gaussian bump centred at (cx, cy) in picture-relative coordinates.
double Bump(double x, double y, double cx, double cy, double radius) {
    const double dx = x - cx, dy = y - cy;
    return std::exp(-(dx * dx + dy * dy) / (2 * radius * radius));
}

}  // namespace

I420Picture MakeNaturalPicture(int width, int height, int lumaPadding, int chromaPadding) {
    I420Picture p;
    p.width = width;
    p.height = height;
    p.lumaStride = width + lumaPadding;
    p.chromaStride = p.ChromaWidth() + chromaPadding;
    p.y.assign(static_cast<size_t>(p.lumaStride) * height, 0xA5);
    p.u.assign(static_cast<size_t>(p.chromaStride) * p.ChromaHeight(), 0x5A);
    p.v.assign(static_cast<size_t>(p.chromaStride) * p.ChromaHeight(), 0xC3);

    uint32_t noise = 12345;  // a fixed linear congruential sequence: the same picture every run
    // The multiplication wraps in 32 bits by design. Dropping the low 8 bits leaves 24, so
    // dividing by 2^24 gives 0 up to just below 1 before the shift to centre it on zero.
    auto nextNoise = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<double>(noise >> 8) / (1 << 24) - 0.5;  // -0.5 .. 0.5
    };
    // The scene spans at least 64 samples, so that a small picture is a crop of it, with the
    // smoothness of real footage, rather than the whole scene squeezed into a few samples.
    const double scene = std::max({width, height, 64});
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            const double x = (i + 0.5) / scene, y = (j + 0.5) / scene;
            const double luma = 50 + 110 * x + 50 * y + 45 * Bump(x, y, 0.3, 0.4, 0.15) -
                                35 * Bump(x, y, 0.7, 0.6, 0.2) + 20 * std::sin(6 * x + 4 * y) +
                                3 * (nextNoise() + nextNoise());
            p.y[j * p.lumaStride + i] = ToSample(luma);
        }
    }
    for (int j = 0; j < p.ChromaHeight(); ++j) {
        for (int i = 0; i < p.ChromaWidth(); ++i) {
            // A chroma sample sits between two luma samples: for i = 0 the numerator is 1, midway
            // between the luma centres 0.5 and 1.5, which keeps the planes aligned.
            const double x = (2 * i + 1) / scene, y = (2 * j + 1) / scene;
            p.u[j * p.chromaStride + i] =
                ToSample(128 + 25 * std::cos(3 * x - 2 * y) - 20 * Bump(x, y, 0.3, 0.4, 0.15) + nextNoise());
            p.v[j * p.chromaStride + i] =
                ToSample(128 + 20 * std::sin(2 * x + 3 * y) + 25 * Bump(x, y, 0.7, 0.6, 0.2) + nextNoise());
        }
    }
    return p;
}

I420Picture ToVideoRange(const I420Picture& full) {
    I420Picture p = full;
    for (int j = 0; j < p.height; ++j) {
        for (int i = 0; i < p.width; ++i) {
            uint8_t& y = p.y[j * p.lumaStride + i];
            // 0 maps to 16 and 255 to 235.
            y = ToSample(16 + y * 219.0 / 255);
        }
    }
    for (std::vector<uint8_t>* plane : {&p.u, &p.v}) {
        for (int j = 0; j < p.ChromaHeight(); ++j) {
            for (int i = 0; i < p.ChromaWidth(); ++i) {
                uint8_t& c = (*plane)[j * p.chromaStride + i];
                // Scaling around 128 leaves neutral grey unchanged; 0 becomes 15.56, rounded to
                // 16, and 255 becomes 239.56, rounded to 240.
                c = ToSample(128 + (c - 128) * 224.0 / 255);
            }
        }
    }
    return p;
}

double Psnr(double squaredErrorSum, double sampleCount) {
    // Identical pictures have no error, and the formula below would divide by zero.
    if (squaredErrorSum == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 * sampleCount / squaredErrorSum);
}
