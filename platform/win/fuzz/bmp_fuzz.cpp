// Fuzz target: the decoder of BMP files and DIBs (also as icon images).
#include <cstddef>
#include <cstdint>
#include <span>

#include "image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    px::win::DecodeBmp(bytes);
    px::win::DecodeDib(bytes, true);
    return 0;
}
