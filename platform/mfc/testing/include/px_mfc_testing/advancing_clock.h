// A virtual clock that moves on by itself to each deadline a thread waits for, so timers fire
// in order and only when the thread under test has nothing else to do. For tests that run a
// loop they do not step themselves (a modal dialog, a program's message loop).
#pragma once

#include <atomic>
#include <thread>

#include "winclock.h"

namespace px::mfc::test {

class AdvancingClock {
public:
    AdvancingClock()
        : scope_(clock_), thread_([this] {
              while (!stop_) {
                  const uint64_t next = clock_.NextDeadline();
                  if (next != px::Clock::kNever) clock_.Advance(next - clock_.Now());
                  std::this_thread::yield();
              }
          }) {}
    ~AdvancingClock() {
        stop_ = true;
        thread_.join();
    }
    AdvancingClock(const AdvancingClock&) = delete;
    AdvancingClock& operator=(const AdvancingClock&) = delete;

private:
    px::VirtualClock clock_;
    px::ScopedClock scope_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace px::mfc::test
