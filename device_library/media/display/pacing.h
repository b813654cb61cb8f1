// Pacing of live pictures: the jitter gate (hold pictures back after the queue ran dry until it
// holds the restore level again) and the frame clock that spaces pictures at the stream's rate.
#pragma once

#include <cstdint>

#include "winclock.h"

namespace pallox {

class JitterGate {
public:
    // True when a frame may be taken with this much queued (ms) and this threshold (ms, >= 1).
    bool Admit(uint64_t bufferedMs, int restoreLevel);
    void Reset();
    // Set when the queue held more than the threshold: the next picture is shown at once.
    bool catchUp = true;

private:
    int64_t lowMark_ = kFloor;
    static constexpr int64_t kFloor = 2;
};

class PlayClock {
public:
    explicit PlayClock(px::Clock& clock) : clock_(clock) {}
    void Reset(float rate);
    // The next picture is due now.
    void Reanchor();
    // Sleeps until the next picture is due at rate x 2^speed.
    void Wait(int speed);
    float rate() const { return rate_; }

private:
    px::Clock& clock_;
    float rate_ = 30.0f;
    uint64_t start_ = 0;
    uint32_t count_ = 0;
    int lastSpeed_ = -1;
};

}  // namespace pallox
