// The clock behind the time-outs of PPCS_Read and P2P_DeviceAccept; tests give a virtual one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace px::p2p {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint Now() = 0;
    // Waits on cv until it is notified or deadline (on this clock) has passed; may wake early.
    virtual void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                           TimePoint deadline) = 0;
    // Waits on cv until it is notified; may wake early.
    virtual void Wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock) = 0;
    // The steady system clock: a wait may then also be spent in the kernel (poll) instead of on
    // a condition variable, which only a virtual clock's advance could cut short.
    virtual bool Steady() const { return false; }
};

Clock& WaitClock();
// Replaces the clock (null: the steady system clock). Only while no call waits.
void SetWaitClock(Clock* clock);

}  // namespace px::p2p
