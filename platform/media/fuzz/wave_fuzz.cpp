// WAV images as PlaySound meets them: whatever the bytes, the reader stays inside them and
// what it returns lies inside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto wave = px::media::ParseWave(data, size);
    if (wave) {
        if (wave->samples < data || wave->samples + wave->bytes > data + size ||
            wave->bytes % wave->format.FrameBytes() != 0 || !wave->format.Playable())
            std::abort();
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < wave->bytes; ++i) sum = static_cast<uint8_t>(sum + wave->samples[i]);
    }
    return 0;
}
