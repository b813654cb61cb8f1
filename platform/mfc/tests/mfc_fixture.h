// Framework tests on the headless backend: the thread's queue drained around each test, and a
// call log the test objects write to.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "afxwin.h"
#include "win_display.h"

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

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        Calls().Clear();
        Drain();
    }
    void TearDown() override { Drain(); }

    // Runs what the thread's queue holds (posted and sent messages, input, paints).
    static void Pump() {
        MSG msg;
        for (int i = 0; i < 10000 && ::PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
            if (msg.message == WM_QUIT) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }

    // Pump, also taking out a WM_QUIT a destroyed main window left behind.
    static void Drain() { Pump(); }
};

}  // namespace px::mfc::test
