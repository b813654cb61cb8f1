// How the host plays a playback (a file, or a device's recording): set by the play exports and
// read by what paces the frames (the file source, the display) and by the sound. The position
// goes the other way: the player and the display set it, the exports read it.
#pragma once

#include <atomic>
#include <cstdint>

namespace pallox {

enum PlayState : int { kPlaying = 0, kPaused = 1, kStepping = 2 };

struct PlayControl {
    std::atomic<int> speed{0};  // -4..4: rate 2^speed
    std::atomic<int> playState{kPlaying};
    std::atomic<int> savedState{kPlaying};  // the play state before stepping began
    std::atomic<bool> stepRequest{false};   // show the next frame while stepping
    std::atomic<uint32_t> seekTarget{0};
    std::atomic<bool> seekPending{false};
    std::atomic<bool> seekWhilePaused{false};  // a seek while paused shows one picture

    std::atomic<uint32_t> totalSeconds{0};
    std::atomic<uint32_t> baseTimestamp{0};  // ms: a file's first key frame, a device playback's first frame
    std::atomic<uint32_t> currentSecond{0};
    std::atomic<bool> endOfFile{false};  // the end was reached and the display has taken all

    // The position at the picture with this timestamp: whole seconds from the base timestamp, 0
    // before it.
    void SetPositionAt(uint32_t timestampMs) {
        const uint32_t base = baseTimestamp.load();
        currentSecond.store(timestampMs >= base ? (timestampMs - base) / 1000 : 0);
    }
};

}  // namespace pallox
