// SIGTERM and SIGINT arrive as messages of a window of the test thread; without a window that
// takes them, they end the process as before.
#include "termination_signals.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>

#include "winmsg.h"

namespace {

constexpr UINT kExitMessage = 0x1789;

LRESULT QuietProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakeWindow() {
    static const ATOM atom = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = &QuietProc;
        wc.lpszClassName = L"pxsignaltarget";
        return RegisterClass(&wc);
    }();
    (void)atom;
    return CreateWindowEx(0, L"pxsignaltarget", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, 0, nullptr);
}

// The next message of the window; GetMessage blocks until the reader thread posted it.
MSG NextMessage(HWND window) {
    MSG msg;
    EXPECT_GT(GetMessage(&msg, window, 0, 0), 0);
    return msg;
}

TEST(TerminationSignals, EachSignalPostsTheMessageToTheNamedWindow) {
    const HWND first = MakeWindow();
    ASSERT_TRUE(px::PostTerminationSignals(first, kExitMessage));
    for (int signal : {SIGTERM, SIGINT, SIGTERM}) {
        ASSERT_EQ(kill(getpid(), signal), 0);
        const MSG msg = NextMessage(first);
        EXPECT_EQ(msg.message, kExitMessage);
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(signal));
        EXPECT_EQ(msg.lParam, 0);
    }

    // A later call names another window.
    const HWND second = MakeWindow();
    ASSERT_TRUE(px::PostTerminationSignals(second, WM_USER + 7));
    ASSERT_EQ(kill(getpid(), SIGINT), 0);
    EXPECT_EQ(NextMessage(second).message, WM_USER + 7);
    MSG stray;
    EXPECT_FALSE(PeekMessage(&stray, first, 0, 0, PM_REMOVE));

    px::StopPostingTerminationSignals();
    DestroyWindow(first);
    DestroyWindow(second);
}

TEST(TerminationSignalsDeathTest, ASignalThatNoWindowTakesEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const HWND window = MakeWindow();
            px::PostTerminationSignals(window, kExitMessage);
            DestroyWindow(window);
            kill(getpid(), SIGTERM);
            // The reader thread ends the process by the signal's default action.
            while (true) pause();
        },
        testing::KilledBySignal(SIGTERM), "");
}

TEST(TerminationSignalsDeathTest, AfterTheStopTheSignalsActAsBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const HWND window = MakeWindow();
            px::PostTerminationSignals(window, kExitMessage);
            px::StopPostingTerminationSignals();
            kill(getpid(), SIGINT);
            while (true) pause();
        },
        testing::KilledBySignal(SIGINT), "");
}

}  // namespace
