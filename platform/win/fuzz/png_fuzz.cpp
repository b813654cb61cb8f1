// Fuzz target: the decoder of PNG pictures.
#include <cstddef>
#include <cstdint>
#include <span>

#include "image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    px::win::DecodePng(bytes);
    return 0;
}
