#include "clock.h"

#include <atomic>

namespace px::p2p {
namespace {

class SteadyClock final : public Clock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                   TimePoint deadline) override {
        cv.wait_until(lock, deadline);
    }
    void Wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock) override { cv.wait(lock); }
    bool Steady() const override { return true; }
};

SteadyClock gSteadyClock;
std::atomic<Clock*> gClock{&gSteadyClock};

}  // namespace

Clock& WaitClock() { return *gClock.load(); }

void SetWaitClock(Clock* clock) { gClock.store(clock ? clock : &gSteadyClock); }

}  // namespace px::p2p
