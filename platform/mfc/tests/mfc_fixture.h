// Framework tests on the headless backend: the thread's queue drained around each test, and a
// call log the test objects write to.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "afxwin.h"
#include "win_display.h"
#include "winclock.h"

namespace px::mfc::test {

// What the objects under test did, one line per call: the name and its arguments.
class CallLog {
public:
    template <class... Args>
    void Add(const Args&... parts) {
        std::ostringstream line;
        const char* separator = "";
        ((line << separator << parts, separator = " "), ...);
        lines_.push_back(line.str());
    }
    const std::vector<std::string>& Lines() const { return lines_; }
    std::string Last() const { return lines_.empty() ? std::string() : lines_.back(); }
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

inline CallLog& Calls() {
    static CallLog log;
    return log;
}

// Installs a virtual clock and moves it on to each deadline a thread waits for, so timers fire
// in order and only when the thread under test has nothing else to do.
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

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        Calls().Clear();
        Pump();
    }
    void TearDown() override { Pump(); }

    // Runs what the thread's queue holds (posted and sent messages, input, paints); a WM_QUIT
    // left by a main window's end is dropped.
    static void Pump() {
        MSG msg;
        for (int i = 0; i < 10000 && ::PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
            if (msg.message == WM_QUIT) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
};

}  // namespace px::mfc::test
