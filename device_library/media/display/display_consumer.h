// The display side of a client: takes the video frames out of the client's conduit. The video
// receiver opens it at the first frame of each connection and the source stops it at every loss
// and at the stop. Until video decoding is built, the consumer is a drain that takes each frame
// out at the pace it comes; the decoder replaces CreateDisplayConsumer's product.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "buffer_conduit.h"
#include "jthread.h"

namespace pallox {

class DisplayConsumer {
public:
    virtual ~DisplayConsumer() = default;
    // Prepares for a stream of this codec (96 H.264, 128 HEVC); false when it cannot.
    virtual bool OpenDecoder(uint8_t videoCodec) = 0;
    virtual void CloseDecoder() = 0;
    // The consumer thread; Start is a no-op while it runs.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // The receiver's frame-rate estimate.
    virtual void SetFrameRate(unsigned rate) = 0;
};

std::unique_ptr<DisplayConsumer> CreateDisplayConsumer(CIConduit& conduit);

// Takes frames out of the conduit and drops them.
class FrameDrain final : public DisplayConsumer, private JThread {
public:
    explicit FrameDrain(CIConduit& conduit) : conduit_(conduit) {}
    ~FrameDrain() override { Stop(); }

    bool OpenDecoder(uint8_t) override { return true; }
    void CloseDecoder() override {}
    bool Start() override;
    void Stop() override;
    void SetFrameRate(unsigned rate) override { rate_.store(rate); }

    uint64_t framesTaken() const { return taken_.load(); }

private:
    void* Thread() override;

    CIConduit& conduit_;
    std::atomic<unsigned> rate_{25};
    std::atomic<uint64_t> taken_{0};
};

}  // namespace pallox
