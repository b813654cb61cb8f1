#include "clock.h"

#include <atomic>

namespace px::p2p {
namespace {

class SteadyClock final : public Clock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                   TimePoint deadline) override {
        cv.wait_until(lock, deadline);
    }
    void wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock) override { cv.wait(lock); }
};

SteadyClock gSteadyClock;
std::atomic<Clock*> gClock{&gSteadyClock};

}  // namespace

Clock& waitClock() { return *gClock.load(); }

void setWaitClock(Clock* clock) { gClock.store(clock ? clock : &gSteadyClock); }

}  // namespace px::p2p
