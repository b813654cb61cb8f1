// The picture surface of a presenter: a copy of the last picture in planar YUV 4:2:0, kept so
// that the picture can be presented again (a repaint, a new window size) after the decoder has
// moved on.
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

    int width() const { return m_width; }
    int height() const { return m_height; }

    // False, copying nothing, unless the picture has this surface's size and whole planes.
    bool copy(const YuvPicture& picture, bool flip);
    // The held picture.
    YuvPicture picture() const;

private:
    size_t lumaBytes() const { return static_cast<size_t>(m_width) * m_height; }
    size_t chromaBytes() const { return static_cast<size_t>(m_chromaWidth) * m_chromaHeight; }

    int m_width;
    int m_height;
    int m_chromaWidth;
    int m_chromaHeight;
    std::vector<uint8_t> m_planes;  // Y, then U, then V, rows without padding
};

}  // namespace px::media
