// Runs in-process cameras on virtual time only as fast as the library takes their media: time
// moves a step once the cameras' streaming threads wait for their next frame and the library has
// read all that was sent (and `drained` holds), so what a test counts depends on what was
// delivered, never on how fast the machine runs. A clock of the library (or of a device it plays
// on), when given, moves with theirs.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "camsim/clock.h"
#include "camsim_transport.h"
#include "winclock.h"

namespace pallox::testing {

class CameraPacer {
public:
    // streams: the camera threads that wait on the clock while the media flow (a streaming
    // session, and its dropper when the camera drops sessions).
    CameraPacer(camsim::VirtualClock& cameras, CamsimTransport& transport, int streams,
                std::function<bool()> drained = {}, px::VirtualClock* library = nullptr)
        : cameras_(cameras),
          transport_(transport),
          streams_(streams),
          drained_(std::move(drained)),
          library_(library),
          thread_([this] { Run(); }) {}
    ~CameraPacer() {
        stop_ = true;
        thread_.join();
    }
    CameraPacer(const CameraPacer&) = delete;
    CameraPacer& operator=(const CameraPacer&) = delete;

    void SetStreams(int streams) { streams_ = streams; }
    // From now on the library's clock runs without waiting for media: for stops and clean-ups
    // that wait on it while no camera streams.
    void RunLibraryFreely() { free_ = true; }

private:
    static constexpr int kStepMs = 20;
    // A library on virtual time may itself wait for its clock before it reads on (a receiver
    // pacing its queue, a reconnection): after this long without a step its clock alone moves,
    // which brings no new media. A guard against a standstill, rare enough not to skew counts.
    static constexpr auto kStandstill = std::chrono::seconds(1);

    void Run() {
        auto lastStep = std::chrono::steady_clock::now();
        while (!stop_) {
            if (library_ && free_) {
                library_->Advance(kStepMs / 2);
                std::this_thread::yield();
                continue;
            }
            const bool caughtUp = cameras_.AwaitWaiters(streams_, 10) && transport_.UnreadMedia() == 0 &&
                                  (!drained_ || drained_());
            if (caughtUp) {
                if (library_) library_->Advance(kStepMs);
                cameras_.Advance(kStepMs);
                lastStep = std::chrono::steady_clock::now();
            } else if (library_ && std::chrono::steady_clock::now() - lastStep > kStandstill) {
                library_->Advance(kStepMs);
                lastStep = std::chrono::steady_clock::now();
            } else {
                std::this_thread::yield();
            }
        }
    }

    camsim::VirtualClock& cameras_;
    CamsimTransport& transport_;
    std::atomic<int> streams_;
    std::function<bool()> drained_;
    px::VirtualClock* library_;
    std::atomic<bool> free_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace pallox::testing
