// Fuzz target: the decoder of icon and cursor files.
#include <cstddef>
#include <cstdint>
#include <span>

#include "image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    px::win::DecodeIconFile(bytes, 0, 0);
    px::win::DecodeIconFile(bytes, 48, 48);
    return 0;
}
