/*
 * Turns a YUV picture, or a part of a 32-bit picture, into 32-bit pixels of a given size through
 * libswscale. Both conversions go the same way: a Context hands out the libswscale context for the
 * sizes, pointers and byte strides are set up, and sws_scale does the work. Each conversion has
 * its own Context, so converting and stretching in turn rebuilds neither. The contexts change
 * without a lock, so calls on one Scaler must not overlap.
 */
#include "scaler.h"

#include <algorithm>

extern "C" {
#include <libswscale/swscale.h>
}

namespace px::media {
namespace {

// 0x00RRGGBB words in memory order on a little-endian machine.
constexpr AVPixelFormat kPixelFormat = AV_PIX_FMT_BGR0;

}  // namespace

int Scaler::FlagsFor(int sourceWidth, int sourceHeight, int width, int height) {
    // Beyond this reduction two taps skip whole source rows and the picture shimmers.
    constexpr int kMostForTwoTaps = 3;
    if (sourceWidth == width && sourceHeight == height) return SWS_POINT;  // colour conversion only
    if (width > sourceWidth || height > sourceHeight) return SWS_BILINEAR;
    // With the height within the limit, 1920 wide to 640 is exactly 3 to 1 and keeps the fast
    // filter; to 639, 1920 > 1917 and areas are averaged. One side over the limit is enough.
    if (sourceWidth > kMostForTwoTaps * width || sourceHeight > kMostForTwoTaps * height) return SWS_AREA;
    // Shrinking a little, the fast filter looks the same and costs a third less.
    return SWS_FAST_BILINEAR;
}

Scaler::Context::~Context() { sws_freeContext(m_context); }

SwsContext* Scaler::Context::Get(int sourceWidth, int sourceHeight, int sourceFormat, int width, int height,
                                 bool fullRange) {
    // The source format is not in the key because each Context is used with one format only; a
    // second format through the same Context would have to be added here.
    const int key[5] = {sourceWidth, sourceHeight, width, height, fullRange};
    if (m_context && std::equal(key, key + 5, m_key)) return m_context;
    sws_freeContext(m_context);
    m_context = sws_getContext(sourceWidth, sourceHeight, static_cast<AVPixelFormat>(sourceFormat), width,
                               height, kPixelFormat, FlagsFor(sourceWidth, sourceHeight, width, height),
                               nullptr, nullptr, nullptr);
    // libswscale takes the source's range from its pixel format alone unless told.
    int* inverse = nullptr;
    int* table = nullptr;
    int sourceFull = 0, targetFull = 0, brightness = 0, contrast = 0, saturation = 0;
    if (m_context && fullRange &&
        sws_getColorspaceDetails(m_context, &inverse, &sourceFull, &table, &targetFull, &brightness,
                                 &contrast, &saturation) >= 0)
        sws_setColorspaceDetails(m_context, inverse, 1, table, targetFull, brightness, contrast, saturation);
    // The key is stored after a failed set-up too, but the null context makes the next call try
    // again.
    std::copy(key, key + 5, m_key);
    return m_context;
}

bool Scaler::Convert(const YuvPicture& picture, uint32_t* pixels, int stride, int width, int height) {
    SwsContext* context =
        m_convert.Get(picture.width, picture.height, AV_PIX_FMT_YUV420P, width, height, picture.fullRange);
    if (!context) return false;
    const uint8_t* const planes[] = {picture.y, picture.u, picture.v};
    const int strides[] = {picture.lumaStride, picture.chromaStride, picture.chromaStride};
    uint8_t* const target[] = {reinterpret_cast<uint8_t*>(pixels)};
    // libswscale counts strides in bytes, the callers in pixels of 4 bytes.
    const int targetStride[] = {stride * 4};
    return sws_scale(context, planes, strides, 0, picture.height, target, targetStride) == height;
}

bool Scaler::Stretch(const uint32_t* source, int sourceStride, const RECT& part, uint32_t* pixels, int stride,
                     int width, int height) {
    const int partWidth = part.right - part.left;
    const int partHeight = part.bottom - part.top;
    SwsContext* context = m_stretch.Get(partWidth, partHeight, kPixelFormat, width, height, false);
    if (!context) return false;
    // Starting at the part's top left corner while keeping the full source stride makes libswscale
    // see the part as a whole picture.
    const uint8_t* const planes[] = {reinterpret_cast<const uint8_t*>(
        source + static_cast<ptrdiff_t>(part.top) * sourceStride + part.left)};
    const int strides[] = {sourceStride * 4};
    uint8_t* const target[] = {reinterpret_cast<uint8_t*>(pixels)};
    const int targetStride[] = {stride * 4};
    return sws_scale(context, planes, strides, 0, partHeight, target, targetStride) == height;
}

}  // namespace px::media
