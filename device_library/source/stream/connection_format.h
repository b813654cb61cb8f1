// The stream format of each connection, taken from its first frames (video codec and picture
// size at the first key frame, audio codec at the first sound frame), so that a reconnection is
// compared with what the previous connection really carried.
#pragma once

#include <cstdint>
#include <mutex>

namespace pallox {

class ConnectionFormat {
public:
    // A connection begins: what the last one carried becomes the reference.
    void NewConnection();
    // True when the reference knew the same property and it differs.
    bool VideoDiffers(uint8_t codec, uint16_t width, uint16_t height);
    bool AudioDiffers(uint8_t codec);

private:
    struct Format {
        uint8_t video = 0;
        uint16_t width = 0;
        uint16_t height = 0;
        uint8_t audio = 0;
    };
    std::mutex lock_;
    Format reference_;
    Format current_;
};

}  // namespace pallox
