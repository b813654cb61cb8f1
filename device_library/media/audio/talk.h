// Two-way talk: the PC's microphone to a device's loudspeaker, through the device's talk channel
// (a P2P session of its own). A worker encodes every captured block as G.711 A-law and sends it
// until the talk is stopped.
#pragma once

#include <atomic>
#include <string>

#include "jthread.h"
#include "talk_channel.h"
#include "wave_in_recorder.h"

namespace pallox {

class CTalk2VS final : public JThread {
public:
    explicit CTalk2VS(std::string deviceId) : deviceId_(std::move(deviceId)) {}
    ~CTalk2VS() override { Stop(); }

    // Channel (the device's consent), capture, worker: true only when all of them work. Any
    // failure after the device has accepted closes the channel again.
    bool Begin();
    // Ends the worker, then closes the channel (the device told to stop), then stops the capture.
    void Stop();
    bool IsTalking() const { return talking_.load(); }

private:
    void* Thread() override;

    const std::string deviceId_;
    TalkChannel channel_;
    std::atomic<bool> talking_{false};
    WaveInRecorder recorder_;
};

}  // namespace pallox
