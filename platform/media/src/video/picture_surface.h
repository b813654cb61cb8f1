// The picture surface of a presenter: the last picture in planar YUV 4:2:0, kept so that it can
// be presented again (a repaint, a new window size) after the decoder has moved on. A picture
// whose planes have an owner is held by reference (a flip is a negative stride); others are
// copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "video_presenter.h"

namespace px::media {

class PictureSurface {
public:
    // Pictures larger than this on a side are refused.
    static constexpr int kMaxSide = 16384;

    // Black until the first copy.
    PictureSurface(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // False, keeping the held picture, unless the picture has this surface's size and whole
    // planes.
    bool Take(const YuvPicture& picture, bool flip);
    // The held picture.
    const YuvPicture& Picture() const { return m_held; }

private:
    // The copy in m_planes.
    YuvPicture Copied(bool fullRange) const;

    size_t LumaBytes() const { return static_cast<size_t>(m_width) * m_height; }
    size_t ChromaBytes() const { return static_cast<size_t>(m_chromaWidth) * m_chromaHeight; }

    int m_width;
    int m_height;
    int m_chromaWidth;
    int m_chromaHeight;
    std::vector<uint8_t> m_planes;  // the copies: Y, then U, then V, rows without padding
    YuvPicture m_held;              // into m_planes, or the owner's planes
};

}  // namespace px::media
