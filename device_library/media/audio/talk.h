// Two-way talk: the PC's microphone to a device's loudspeaker, on a P2P session of its own
// (not the stream's). The device is asked with "talk_start"; a worker sends every captured
// block as G.711 A-law on channel 3 until the talk is stopped with "talk_stop".
#pragma once

#include <atomic>
#include <string>

#include "jthread.h"
#include "wave_in_recorder.h"

namespace pallox {

class CTalk2VS final : public JThread {
public:
    explicit CTalk2VS(std::string deviceId) : deviceId_(std::move(deviceId)) {}
    ~CTalk2VS() override { Stop(); }

    // Session, device's consent, capture, worker: true only when all of them work. Any failure
    // after the device has accepted tells it "talk_stop" and closes the session again.
    bool Begin();
    // Ends the worker, then tells the device and closes the session, then stops the capture.
    void Stop();
    bool IsTalking() const { return talking_.load(); }

private:
    void* Thread() override;
    // Sends a talk command on the session; the reply's "result" (-1 when none came).
    int Command(const char* name, int number);
    void EndSession();

    const std::string deviceId_;
    int session_ = -1;
    std::atomic<bool> talking_{false};
    WaveInRecorder recorder_;
};

}  // namespace pallox
