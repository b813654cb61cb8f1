// Time source of the simulator. Everything that paces (media, stalls, session drops) waits on a
// Clock, so tests replace real time with a VirtualClock they advance by hand.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <stop_token>

namespace camsim {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds.
    virtual int64_t NowMs() const = 0;
    // Blocks until NowMs() >= deadline_ms or a stop is requested; true when the deadline came.
    virtual bool WaitUntil(int64_t deadlineMs, std::stop_token stop) = 0;
};

class SteadyClock final : public Clock {
public:
    int64_t NowMs() const override;
    bool WaitUntil(int64_t deadlineMs, std::stop_token stop) override;

private:
    std::mutex mutex_;
    std::condition_variable_any wake_;
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(int64_t startMs = 0) : now_(startMs) {}

    int64_t NowMs() const override;
    bool WaitUntil(int64_t deadlineMs, std::stop_token stop) override;

    void Advance(int64_t ms);
    // Blocks (real time, bounded by timeout_ms) until at least `count` threads are parked on
    // this clock with a deadline still ahead, so a test advances time only once the paced
    // threads have caught up with the present.
    bool AwaitWaiters(int count, int timeoutMs);

private:
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    int64_t now_;
    std::multiset<int64_t> deadlines_;  // of the threads in WaitUntil
};

}  // namespace camsim
