/*
 * Offers real time and a clock that moves only when told, behind the same waiting call. A
 * VirtualClock waiter registers its deadline, so the controlling thread can use AwaitWaiters to
 * see that others are asleep before it calls Advance.
 */
#include "camsim/clock.h"

#include <chrono>
#include <iterator>

namespace camsim {

int64_t SteadyClock::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool SteadyClock::WaitUntil(int64_t deadlineMs, std::stop_token stop) {
    using namespace std::chrono;
    const auto deadline = steady_clock::time_point(milliseconds(deadlineMs));
    std::unique_lock lock(mutex_);
    // Nothing notifies wake_ except a stop request, so this is a stoppable sleep.
    wake_.wait_until(lock, stop, deadline, [] { return false; });
    // A stop request wins even if the deadline has passed too.
    return !stop.stop_requested() && NowMs() >= deadlineMs;
}

int64_t VirtualClock::NowMs() const {
    std::lock_guard lock(mutex_);
    return now_;
}

bool VirtualClock::WaitUntil(int64_t deadlineMs, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    const auto entry = deadlines_.insert(deadlineMs);
    changed_.notify_all();
    // Unlike SteadyClock, this reports true once the deadline is reached, stop requested or not.
    const bool reached = changed_.wait(lock, stop, [&] { return now_ >= deadlineMs; });
    deadlines_.erase(entry);
    return reached;
}

void VirtualClock::Advance(int64_t ms) {
    std::lock_guard lock(mutex_);
    now_ += ms;
    changed_.notify_all();
}

bool VirtualClock::AwaitWaiters(int count, int timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        // Counts only deadlines still ahead: at 1000, waiters for 1000 and 1500 count as one.
        const auto ahead = std::distance(deadlines_.upper_bound(now_), deadlines_.end());
        return ahead >= count;
    });
}

}  // namespace camsim
