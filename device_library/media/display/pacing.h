// Pacing of pictures: the jitter gate of live streams (hold pictures back after the queue ran dry
// until it holds the restore level again), the frame clock that spaces pictures at the stream's
// rate (times 2^speed in playback) and the frame filter of fast playback.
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

// Fast playback of a device's recording (speed 2 and more): the pictures cannot be decoded
// faster, so only the first 2 x (GOP length / 2^speed) + 1 frames of each GOP are shown.
class FastPlayFilter {
public:
    // True when the frame is to be dropped. keyUnit frames start a GOP, whose length the
    // previous one tells.
    bool Drop(bool keyUnit, int speed);

private:
    uint32_t sinceKey_ = 0;  // frames of the current GOP so far, the key unit included
    uint32_t gopLength_ = 30;
};

class PlayClock {
public:
    // A live frame's interval beyond this is a gap in the stream, not a time to hold a picture.
    static constexpr uint32_t kMaxIntervalMs = 1000;

    explicit PlayClock(px::Clock& clock) : clock_(clock) {}
    void Reset(float rate);
    // The next picture is due now.
    void Reanchor();
    // Sleeps until the next picture is due at rate x 2^speed.
    void Wait(int speed);
    // Live pictures follow the stream's own timestamps, not a rate estimate: the picture is due
    // its interval after the previous one. A picture that is already late is shown at once and
    // the clock restarts from it, so lateness is never carried over to the pictures behind it.
    void WaitInterval(uint32_t intervalMs);
    float Rate() const { return rate_; }

private:
    px::Clock& clock_;
    float rate_ = 30.0f;
    uint64_t start_ = 0;
    uint32_t count_ = 0;
    int lastSpeed_ = -1;
    uint64_t due_ = 0;  // of the previous live picture
};

}  // namespace pallox
