// Writers of small test pictures in every format the decoders read, so that tests make
// their fixtures at run time.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image.h"

namespace px::win::test {

// A w x h picture with four coloured quadrants (red, green, blue, white), optionally with a
// transparent top-left pixel.
Image Quadrants(int w, int h, bool transparentCorner = false);

// bpp 1 (black/white palette), 8 (palette of the picture's colours), 24 or 32.
std::vector<uint8_t> MakeBmp(const Image& image, int bpp, bool topDown = false);
// One 32-bit image with an AND mask from the alpha (alpha < 128 = transparent).
std::vector<uint8_t> MakeIco(const Image& image, bool cursor = false, int hotX = 0, int hotY = 0);
std::vector<uint8_t> MakeJpeg(const Image& image, int quality);
// A paletted GIF; pixels with alpha 0 use a transparent index.
std::vector<uint8_t> MakeGif(const Image& image);

}  // namespace px::win::test
