/*
 * Decides whether and when a picture is shown: a gate on queued milliseconds, a drop rule for fast
 * playback and a clock that sleeps until a picture is due. The three classes share no state.
 * PlayClock's two waits keep separate schedules, and Reanchor restarts both.
 */
#include "pacing.h"

#include <algorithm>
#include <cmath>

namespace pallox {

namespace {
// Re-anchoring every so many pictures keeps rounding from accumulating.
constexpr uint32_t kReanchorCount = 200;
}  // namespace

bool JitterGate::Admit(uint64_t bufferedMs, int restoreLevel) {
    const auto buffered = static_cast<int64_t>(bufferedMs);
    if (buffered > restoreLevel) {
        catchUp = true;
        lowMark_ = kFloor;
        return true;
    }
    if (buffered >= lowMark_) {
        lowMark_ = kFloor;
        return true;
    }
    // The raised mark is the holding state: at level 500, 499 is refused and 500 admitted, which
    // lowers the mark to 2 again.
    lowMark_ = restoreLevel;
    catchUp = true;
    return false;
}

void JitterGate::Reset() {
    catchUp = true;
    lowMark_ = kFloor;
}

bool FastPlayFilter::Drop(bool keyUnit, int speed) {
    if (keyUnit) {
        if (sinceKey_ > 0) gopLength_ = sinceKey_;
        sinceKey_ = 1;
        return false;
    }
    const uint32_t factor = 1u << std::min(speed, 16);  // a device replay's speed is the host's
    // The division truncates first: GOP 30 at speed 2 gives 2 * (30 / 4) = 14 frames after the key
    // unit.
    const bool drop = sinceKey_ > 2 * (gopLength_ / factor);
    ++sinceKey_;
    return drop;
}

void PlayClock::Reset(float rate) {
    if (rate > 0) rate_ = rate;
    Reanchor();
    lastSpeed_ = -1;
}

void PlayClock::Reanchor() {
    start_ = clock_.Now();
    due_ = start_;
    count_ = 0;
}

void PlayClock::Wait(int speed) {
    if (rate_ <= 0) return;
    if (speed != lastSpeed_) {
        lastSpeed_ = speed;
        Reanchor();
    }
    ++count_;
    // Counted from the anchor, so waits after a late picture shrink; picture 3 at rate 25, speed 1
    // is due near 60 ms.
    const auto due = static_cast<uint64_t>(count_ / rate_ * 1000.0 * std::pow(2.0, -speed));
    const uint64_t elapsed = clock_.Now() - start_;
    if (due > elapsed) clock_.Sleep(static_cast<DWORD>(due - elapsed));
    if (count_ >= kReanchorCount) Reanchor();
}

void PlayClock::WaitInterval(uint32_t intervalMs) {
    due_ += std::min(intervalMs, kMaxIntervalMs);
    const uint64_t now = clock_.Now();
    if (due_ <= now) {
        due_ = now;
        return;
    }
    clock_.Sleep(static_cast<DWORD>(due_ - now));
}

}  // namespace pallox
