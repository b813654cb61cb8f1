// Scaling and colour conversion with libswscale, into 32-bit 0x00RRGGBB pixels. The context
// of each kind of conversion is kept and reused while its sizes and range stay the same.
#pragma once

#include <cstdint>

#include "video_presenter.h"

struct SwsContext;

namespace px::media {

class Scaler {
public:
    Scaler() = default;
    Scaler(const Scaler&) = delete;
    Scaler& operator=(const Scaler&) = delete;

    // The filter for a change of size: none at the same size, two taps to enlarge or to shrink
    // a little, averaging over areas to shrink a lot.
    static int FlagsFor(int sourceWidth, int sourceHeight, int width, int height);

    // Words a conversion may write beyond the end of each row of `width` pixels: libswscale's
    // vector writers finish a row in whole blocks (of 8 pixels on this machine; 16 leaves room for
    // wider ones), except on the last rows.
    static int Spill(int width) { return (width + 15) / 16 * 16 - width; }

    // A YUV 4:2:0 picture, of its range, onto width x height pixels (and up to Spill(width)
    // words beyond each row). False when libswscale refuses the sizes.
    bool Convert(const YuvPicture& picture, uint32_t* pixels, int stride, int width, int height);
    // The `part` of 32-bit pixels onto width x height pixels.
    bool Stretch(const uint32_t* source, int sourceStride, const RECT& part, uint32_t* pixels, int stride,
                 int width, int height);

private:
    // One conversion and the sizes it was made for. libswscale's own cache compares settings
    // that its set-up changes, so it would build a new context for every picture.
    class Context {
    public:
        ~Context();
        SwsContext* Get(int sourceWidth, int sourceHeight, int sourceFormat, int width, int height,
                        bool fullRange);

    private:
        SwsContext* m_context = nullptr;
        int m_key[5] = {};  // the sizes and the range it was made for
    };

    Context m_convert;
    Context m_stretch;
};

}  // namespace px::media
