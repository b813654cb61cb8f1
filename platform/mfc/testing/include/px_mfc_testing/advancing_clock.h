// A virtual clock that moves on by itself to each deadline a thread waits for, so timers fire
// in order and only when the thread under test has nothing else to do. For tests that run a
// loop they do not step themselves (a modal dialog, a program's message loop).
#pragma once

#include <atomic>
#include <optional>
#include <thread>

#include "winclock.h"

namespace px::mfc::test {

class AdvancingClock {
public:
    // A clock of its own, made current for the threads started from now on.
    AdvancingClock() : scope_(std::in_place, own_), thread_([this] { Run(); }) {}
    // The clock the test already runs on, for threads that started on it while it stood still.
    explicit AdvancingClock(px::VirtualClock& clock) : clock_(clock), thread_([this] { Run(); }) {}
    ~AdvancingClock() {
        stop_ = true;
        thread_.join();
    }
    AdvancingClock(const AdvancingClock&) = delete;
    AdvancingClock& operator=(const AdvancingClock&) = delete;

private:
    void Run() {
        while (!stop_) {
            const uint64_t next = clock_.NextDeadline();
            if (next != px::Clock::kNever) clock_.Advance(next - clock_.Now());
            std::this_thread::yield();
        }
    }

    px::VirtualClock own_;
    px::VirtualClock& clock_ = own_;
    std::optional<px::ScopedClock> scope_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace px::mfc::test
