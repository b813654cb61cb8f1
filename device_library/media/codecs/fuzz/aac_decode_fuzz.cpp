// Feeds arbitrary bytes to the AAC decoder as one stream, frame by frame, with an exact-size
// copy so that any read past the input is caught.
#include "codecs/aac_decoder.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
    std::memcpy(copy.get(), data, size);
    AacDecoder* decoder = AacInitDecoder();
    if (!decoder) return 0;
    static int16_t output[2 * kAacSamplesPerChannel];
    const uint8_t* cursor = copy.get();
    int left = static_cast<int>(size);
    // A call that fails without consuming anything would fail the same way again.
    for (int calls = 0; calls < 4096 && left > 0; ++calls) {
        const uint8_t* before = cursor;
        const int result = AacDecode(decoder, &cursor, &left, output, 2 * kAacSamplesPerChannel);
        if (result != AAC_OK && cursor == before) break;
    }
    AacFrameInfo info;
    AacGetFrameInfo(decoder, &info);
    AacFreeDecoder(decoder);
    return 0;
}
