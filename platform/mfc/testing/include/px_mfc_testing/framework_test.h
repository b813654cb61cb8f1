// The fixture of tests of the framework's windows on the headless backend: the call log cleared
// and the thread's queue drained around each test.
#pragma once

#include <gtest/gtest.h>

#include "afxwin.h"
#include "px_mfc_testing/call_log.h"
#include "win_display.h"

namespace px::mfc::test {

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
