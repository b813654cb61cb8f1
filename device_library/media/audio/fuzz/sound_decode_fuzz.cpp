// Live sound as the receivers hand it to a player's decoder: the first byte picks the codec, then
// frames follow, each a 2-byte length and its bytes (AAC frames with the device's 4-byte prefix
// before the raw block the decoder frames in ADTS). One decoder takes the whole stream; each
// frame is decoded into a buffer of exactly the room a player gives, so a write past it shows.
#include "audio_decoder.h"

#include <algorithm>
#include <cstdint>
#include <memory>

using namespace pallox;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static constexpr uint8_t kCodes[] = {kAudioPcm, kAudioAlaw, kAudioUlaw, kAudioAac, kAudioG722};
    if (size < 1) return 0;
    const uint8_t code = kCodes[data[0] % sizeof kCodes];
    CAudioDec decoder;
    if (!decoder.Init(code)) return 0;
    ++data;
    --size;
    const auto output = std::make_unique<uint8_t[]>(CAudioDec::kMaxFrameBytes);
    while (size >= 2) {
        const size_t length = std::min<size_t>(data[0] | data[1] << 8, size - 2);
        // Exactly the frame's bytes on the heap: a read past the frame shows.
        const auto frame = std::make_unique<uint8_t[]>(length);
        std::copy(data + 2, data + 2 + length, frame.get());
        data += 2 + length;
        size -= 2 + length;
        uint32_t written = 0xFFFFFFFF;
        const int result = decoder.Decode(code, frame.get(), static_cast<uint32_t>(length), output.get(),
                                          CAudioDec::kMaxFrameBytes, &written);
        if (written > CAudioDec::kMaxFrameBytes || (result != 0 && written != 0)) __builtin_trap();
    }
    return 0;
}
