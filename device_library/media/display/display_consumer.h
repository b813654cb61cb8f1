// The display side of a client as the video receiver sees it: it opens the consumer at the first
// frame of each connection, and the source stops it at every loss and at the stop.
#pragma once

#include <cstdint>

namespace pallox {

class DisplayConsumer {
public:
    virtual ~DisplayConsumer() = default;
    // Prepares for a stream of this codec (96 H.264, 128 HEVC, 26 MJPEG); false when it cannot.
    virtual bool OpenDecoder(uint8_t videoCodec) = 0;
    virtual void CloseDecoder() = 0;
    // The consumer thread; Start is a no-op while it runs.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // The receiver's frame-rate estimate.
    virtual void SetFrameRate(unsigned rate) = 0;
};

}  // namespace pallox
