// What a client knows about its stream: written by the receivers (and the file player), read by
// the recordings, the display and NET_GetClientParam on other threads.
#pragma once

#include <atomic>
#include <cstdint>

namespace pallox {

// What a client plays, fixed when it starts.
enum class ClientKind { kLive, kDeviceRecording, kFile };

// Codecs are the codes of record files: video 96 H.264, 128 HEVC, 26 MJPEG; sound 0 none or PCM,
// 1 A-law, 2 mu-law, 8 AAC, 9 G.722.
struct StreamDescription {
    // Until the stream tells: 720 x 576 at 25 fps for device clients.
    std::atomic<uint16_t> width{720};
    std::atomic<uint16_t> height{576};
    std::atomic<uint16_t> frameRate{25};
    std::atomic<uint32_t> streamRate{512};
    std::atomic<uint8_t> videoCodec{0};
    std::atomic<uint8_t> audioCodec{0};
    std::atomic<uint8_t> audioRateIndex{0};
    std::atomic<uint8_t> audioFormat{0};
};

}  // namespace pallox
