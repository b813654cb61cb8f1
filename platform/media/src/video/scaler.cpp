#include "scaler.h"

#include <algorithm>

extern "C" {
#include <libswscale/swscale.h>
}

namespace px::media {
namespace {

// Bilinear: smooth enough for the wall's downscaling, and libswscale's fast vector paths cover it.
constexpr int kScaleFlags = SWS_BILINEAR;
// 0x00RRGGBB words in memory order on a little-endian machine.
constexpr AVPixelFormat kPixelFormat = AV_PIX_FMT_BGR0;

}  // namespace

Scaler::Context::~Context() { sws_freeContext(m_context); }

SwsContext* Scaler::Context::get(int sourceWidth, int sourceHeight, int sourceFormat, int width, int height) {
    const int sizes[4] = {sourceWidth, sourceHeight, width, height};
    if (m_context && std::equal(sizes, sizes + 4, m_sizes)) return m_context;
    sws_freeContext(m_context);
    m_context = sws_getContext(sourceWidth, sourceHeight, static_cast<AVPixelFormat>(sourceFormat), width,
                               height, kPixelFormat, kScaleFlags, nullptr, nullptr, nullptr);
    std::copy(sizes, sizes + 4, m_sizes);
    return m_context;
}

bool Scaler::convert(const YuvPicture& picture, uint32_t* pixels, int stride, int width, int height) {
    SwsContext* context = m_convert.get(picture.width, picture.height, AV_PIX_FMT_YUV420P, width, height);
    if (!context) return false;
    const uint8_t* const planes[] = {picture.y, picture.u, picture.v};
    const int strides[] = {picture.lumaStride, picture.chromaStride, picture.chromaStride};
    uint8_t* const target[] = {reinterpret_cast<uint8_t*>(pixels)};
    const int targetStride[] = {stride * 4};
    return sws_scale(context, planes, strides, 0, picture.height, target, targetStride) == height;
}

bool Scaler::stretch(const uint32_t* source, int sourceStride, const RECT& part, uint32_t* pixels, int stride,
                     int width, int height) {
    const int partWidth = part.right - part.left;
    const int partHeight = part.bottom - part.top;
    SwsContext* context = m_stretch.get(partWidth, partHeight, kPixelFormat, width, height);
    if (!context) return false;
    const uint8_t* const planes[] = {reinterpret_cast<const uint8_t*>(
        source + static_cast<ptrdiff_t>(part.top) * sourceStride + part.left)};
    const int strides[] = {sourceStride * 4};
    uint8_t* const target[] = {reinterpret_cast<uint8_t*>(pixels)};
    const int targetStride[] = {stride * 4};
    return sws_scale(context, planes, strides, 0, partHeight, target, targetStride) == height;
}

}  // namespace px::media
