// What a client knows about its stream: written by the receivers (and the file player), read by
// the recordings, the display and NET_GetClientParam on other threads.
#pragma once

#include <atomic>
#include <cstdint>

#include "record_format.h"

namespace pallox {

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

    // The stream information of a record file.
    record::StreamInfo ToStreamInfo() const {
        record::StreamInfo info;
        info.videoCodec = videoCodec.load();
        info.audioCodec = audioCodec.load();
        info.width = width.load();
        info.height = height.load();
        info.audioFormat = audioFormat.load();
        info.frameRate = record::ClampFrameRate(frameRate.load());
        return info;
    }
};

}  // namespace pallox
