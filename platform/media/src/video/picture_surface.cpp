/*
 * Holds the current YUV picture for one fixed size. A picture with an owner is kept by reference,
 * while one without is copied into the surface's single buffer, laid out as luma, then U, then V.
 * In both cases m_held describes the result, and it starts out as a black picture.
 */
#include "picture_surface.h"

#include <cstring>

namespace px::media {
namespace {

constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kNeutralChroma = 128;

// Copies `rows` rows of `bytes` each, the source taken from its last row upwards when flipped.
void CopyPlane(uint8_t* target, int targetStride, const uint8_t* source, int sourceStride, int bytes,
               int rows, bool flip) {
    for (int row = 0; row < rows; ++row) {
        // With 3 flipped rows, target row 0 comes from source row 2.
        const int from = flip ? rows - 1 - row : row;
        std::memcpy(target + static_cast<size_t>(row) * targetStride,
                    source + static_cast<ptrdiff_t>(from) * sourceStride, static_cast<size_t>(bytes));
    }
}

// The plane read from its last row upwards.
const uint8_t* Flipped(const uint8_t* plane, int stride, int rows, int* flippedStride) {
    *flippedStride = -stride;
    // With 4 rows and a stride of 100, reading starts at byte 300 and steps by -100, so the flip
    // copies nothing.
    return plane + static_cast<ptrdiff_t>(rows - 1) * stride;
}

}  // namespace

// Chroma is halved and rounded up, so a 5x3 picture has 3x2 chroma planes and its odd edge keeps
// its colour.
PictureSurface::PictureSurface(int width, int height)
    : m_width(width), m_height(height), m_chromaWidth((width + 1) / 2), m_chromaHeight((height + 1) / 2) {
    m_planes.assign(LumaBytes() + 2 * ChromaBytes(), kNeutralChroma);
    std::memset(m_planes.data(), kBlackLuma, LumaBytes());
    m_held = Copied(false);
}

bool PictureSurface::Take(const YuvPicture& picture, bool flip) {
    // A refused picture leaves the one already held in place.
    if (picture.width != m_width || picture.height != m_height || !picture.y || !picture.u || !picture.v ||
        picture.lumaStride < m_width || picture.chromaStride < m_chromaWidth)
        return false;
    if (picture.owner) {
        // The copy carries the owner along with the plane pointers into it.
        m_held = picture;
        if (flip) {
            m_held.y = Flipped(picture.y, picture.lumaStride, m_height, &m_held.lumaStride);
            m_held.u = Flipped(picture.u, picture.chromaStride, m_chromaHeight, &m_held.chromaStride);
            m_held.v = Flipped(picture.v, picture.chromaStride, m_chromaHeight, &m_held.chromaStride);
        }
        return true;
    }
    uint8_t* y = m_planes.data();
    uint8_t* u = y + LumaBytes();
    uint8_t* v = u + ChromaBytes();
    CopyPlane(y, m_width, picture.y, picture.lumaStride, m_width, m_height, flip);
    CopyPlane(u, m_chromaWidth, picture.u, picture.chromaStride, m_chromaWidth, m_chromaHeight, flip);
    CopyPlane(v, m_chromaWidth, picture.v, picture.chromaStride, m_chromaWidth, m_chromaHeight, flip);
    // Replaces the whole description, including any owner held from an earlier picture.
    m_held = Copied(picture.fullRange);
    return true;
}

YuvPicture PictureSurface::Copied(bool fullRange) const {
    YuvPicture held;
    // The pointers lead into m_planes and hold only while that buffer keeps its storage.
    held.y = m_planes.data();
    held.u = held.y + LumaBytes();
    held.v = held.u + ChromaBytes();
    held.lumaStride = m_width;
    held.chromaStride = m_chromaWidth;
    held.width = m_width;
    held.height = m_height;
    held.fullRange = fullRange;
    return held;
}

}  // namespace px::media
