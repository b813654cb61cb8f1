// Access units from devices: the key-unit scan must stay inside the unit for any bytes.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "key_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (uint8_t codec : {pallox::kCodecH264, pallox::kCodecHevc, pallox::kCodecMjpeg})
        pallox::IsKeyUnit(data, size, codec);
    return 0;
}
