// Input through the real path: hit testing (regions, WM_NCHITTEST), capture, double clicks, the
// wheel, focus and keys, cursors, mouse tracking on virtual time, thread hooks, modal loops.
#include "winclock.h"
#include "window_fixture.h"

using namespace px::win::test;
using px::win::InjectChar;
using px::win::InjectKey;
using px::win::InjectMouse;

namespace {

// Leave and hover messages have numbers outside the WM_MOUSEFIRST to WM_MOUSELAST range, so they
// are named separately. The result is a copy and stays usable after the log is cleared.
std::vector<Logged> MouseLog() {
    std::vector<Logged> out;
    for (const Logged& l : Log())
        if ((l.message >= WM_MOUSEFIRST && l.message <= WM_MOUSELAST) || l.message == WM_MOUSELEAVE ||
            l.message == WM_MOUSEHOVER)
            out.push_back(l);
    return out;
}

// GET_X_LPARAM and GET_Y_LPARAM extract signed values, so positions left of or above the origin
// come out negative and not as large numbers.
int X(LPARAM lp) { return GET_X_LPARAM(lp); }
int Y(LPARAM lp) { return GET_Y_LPARAM(lp); }

}  // namespace

TEST_F(WindowTest, MouseGoesToTheWindowUnderItInClientCoordinates) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 50, 50, 60, 60, top, 1);
    // A round child: its corners belong to the parent.
    SetWindowRgn(child, CreateEllipticRgn(0, 0, 60, 60), FALSE);
    Pump();
    // Drops the messages from creating and showing the windows, so that the counts below cover the
    // injected input alone.
    Log().clear();
    // InjectMouse takes client coordinates of the window it is given. The child starts at (50,
    // 50), so (80, 80) in the parent reaches it as (30, 30).
    InjectMouse(top, 80, 80, WM_LBUTTONDOWN);
    InjectMouse(top, 80, 80, WM_LBUTTONUP);
    // This is (1, 1) in the child: inside its rectangle but about 41 from the centre (30, 30) of a
    // circle with radius 30. The region has to be consulted, not just the rectangle.
    InjectMouse(top, 51, 51, WM_LBUTTONDOWN);  // a corner of the ellipse
    Pump();
    auto log = MouseLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].hwnd, child);
    EXPECT_EQ(log[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(X(log[0].lParam), 30);
    EXPECT_EQ(Y(log[0].lParam), 30);
    EXPECT_TRUE(log[0].wParam & MK_LBUTTON);
    EXPECT_EQ(log[1].message, WM_LBUTTONUP);
    EXPECT_EQ(log[2].hwnd, top);
    EXPECT_EQ(X(log[2].lParam), 51);
    EXPECT_GE(Count(child, WM_SETCURSOR), 1);

    // A child answering HTTRANSPARENT lets the click through to its parent.
    Handlers().push_back([child](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
        // A handler that returns true has answered the message with r. Returning false leaves the
        // message to its usual handling.
        if (h == child && m == WM_NCHITTEST) {
            r = HTTRANSPARENT;
            return true;
        }
        return false;
    });
    Log().clear();
    InjectMouse(top, 80, 80, WM_RBUTTONDOWN);
    Pump();
    log = MouseLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].hwnd, top);
}

TEST_F(WindowTest, CaptureKeepsTheMouseAndReleaseNotifies) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND a = Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
    HWND b = Make(WS_CHILD | WS_VISIBLE, 100, 100, 50, 50, top, 2);
    Pump();
    // SetCapture returns the window that held the capture before, here none.
    EXPECT_EQ(SetCapture(a), 0u);
    EXPECT_EQ(GetCapture(), a);
    Log().clear();
    InjectMouse(top, 120, 130, WM_MOUSEMOVE);  // over b, outside a
    Pump();
    auto log = MouseLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].hwnd, a);
    // Child a starts at the parent's origin, so it sees the position unchanged, although that lies
    // outside its 50 x 50 area. In b it would have been (20, 30).
    EXPECT_EQ(X(log[0].lParam), 120);
    EXPECT_EQ(Count(b, WM_SETCURSOR), 0);  // no cursor queries while captured

    // Capture moving to another window tells the first one who took it.
    SetCapture(b);
    const Logged* changed = Last(WM_CAPTURECHANGED);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->hwnd, a);
    // The lParam names the window that gains the capture. No Pump is needed before this check,
    // because the notice is sent during SetCapture and not queued.
    EXPECT_EQ(static_cast<HWND>(changed->lParam), b);
    ReleaseCapture();
    EXPECT_EQ(Last(WM_CAPTURECHANGED)->hwnd, b);
    EXPECT_EQ(GetCapture(), 0u);

    // Destroying the capture window releases the capture (and says so).
    SetCapture(a);
    Log().clear();
    // The notice has to arrive while the window is being destroyed, since there is no Pump before
    // the count.
    DestroyWindow(a);
    EXPECT_EQ(Count(a, WM_CAPTURECHANGED), 1);
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(WindowTest, DoubleClicksOnlyForClassesThatAskForThem) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    HWND plain = Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
    HWND dbl = Make(WS_CHILD | WS_VISIBLE, 100, 0, 50, 50, top, 2, L"RecorderDbl");
    Pump();
    Log().clear();
    // Each window gets two clicks on the same spot. For a class that asks for double clicks, the
    // second press arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN, so dbl counts one of
    // each while plain counts two presses. The first press on dbl must not pair with the last one
    // on plain.
    for (HWND h : {plain, plain, dbl, dbl}) {
        InjectMouse(h, 10, 10, WM_LBUTTONDOWN);
        InjectMouse(h, 10, 10, WM_LBUTTONUP);
    }
    Pump();
    EXPECT_EQ(Count(plain, WM_LBUTTONDOWN), 2);
    EXPECT_EQ(Count(plain, WM_LBUTTONDBLCLK), 0);
    EXPECT_EQ(Count(dbl, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Count(dbl, WM_LBUTTONDBLCLK), 1);
}

TEST_F(WindowTest, WheelGoesToTheFocusAndUpItsParentsInScreenCoordinates) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
    HWND focused = Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
    HWND under = Make(WS_CHILD | WS_VISIBLE, 100, 0, 50, 50, top, 2);
    Pump();
    SetFocus(focused);
    Log().clear();
    // The screen position is 100 + 100 + 10 = 210 across and 100 + 0 + 20 = 120 down. Unlike other
    // mouse messages, the wheel carries screen coordinates, so these numbers must stay the same
    // for each receiver.
    InjectMouse(under, 10, 20, WM_MOUSEWHEEL, -WHEEL_DELTA);
    Pump();
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 210);
    EXPECT_EQ(cursor.y, 120);
    EXPECT_EQ(Count(under, WM_MOUSEWHEEL), 0);
    // The focus window does not handle it: DefWindowProc hands it to the parent unchanged.
    std::vector<HWND> receivers;
    for (const Logged& l : Log()) {
        if (l.message != WM_MOUSEWHEEL) continue;
        receivers.push_back(l.hwnd);
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(l.wParam), -WHEEL_DELTA);
        EXPECT_EQ(X(l.lParam), 210);
        EXPECT_EQ(Y(l.lParam), 120);
    }
    // The order matters too: the focus window comes first, then its parent, and the window under
    // the mouse is left out.
    EXPECT_EQ(receivers, (std::vector<HWND>{focused, top}));
}

TEST_F(WindowTest, FocusKeysAndKeyState) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND a = Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
    HWND b = Make(WS_CHILD | WS_VISIBLE, 50, 0, 50, 50, top, 2);
    Pump();
    SetFocus(a);
    Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    std::vector<std::pair<HWND, UINT>> order;
    for (const Logged& l : Log())
        if (l.message == WM_KILLFOCUS || l.message == WM_SETFOCUS) order.emplace_back(l.hwnd, l.message);
    // The old window must lose the focus before the new one gains it.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
    EXPECT_EQ(GetFocus(), b);

    Log().clear();
    InjectKey(VK_SHIFT, true);
    InjectKey('A', true);
    InjectChar(L'A');
    InjectKey(VK_RETURN, true);
    // GetAsyncKeyState reflects the key as soon as it is injected, whereas GetKeyState follows the
    // messages the thread has taken out of its queue. The two differ until Pump runs.
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0x8000);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);  // not yet taken from the queue
    Pump();
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    // Shift, A and Return each count as a key press, and all of them go to the focus window.
    EXPECT_EQ(Count(b, WM_KEYDOWN), 3);
    std::vector<WPARAM> chars;
    for (const Logged& l : Log())
        if (l.message == WM_CHAR) chars.push_back(l.wParam);
    // The single A comes from InjectChar: injecting the key itself must not add a second one.
    EXPECT_EQ(chars, (std::vector<WPARAM>{L'A', L'\r'}));  // TranslateMessage adds the Return
    InjectKey(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(WindowTest, MouseMessagesCarryTheKeysOfTheirTimeNotOfTheirReading) {
    // Everything is queued before the thread reads any of it: each mouse message must still
    // report the buttons, Shift and Ctrl as they were when it happened (a copy drop decided by
    // Ctrl depends on it).
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    Log().clear();
    struct Step {
        UINT vk;  // a key going down or up first (0: none)
        bool down;
        UINT mouse;
        WPARAM expected;
    };
    // The expected value is the whole wParam, with the button state after the event. At the fourth
    // step Ctrl has gone up and the left button is just being released, so Shift alone remains;
    // the right press that follows comes after Shift has gone up as well.
    const Step steps[] = {
        {0, false, WM_LBUTTONDOWN, MK_LBUTTON},
        {VK_CONTROL, true, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL},
        {VK_SHIFT, true, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL | MK_SHIFT},
        {VK_CONTROL, false, WM_LBUTTONUP, MK_SHIFT},
        {VK_SHIFT, false, WM_RBUTTONDOWN, MK_RBUTTON},
        {0, false, WM_RBUTTONUP, 0},
    };
    int column = 10;  // moves must move to be told apart
    for (const Step& s : steps) {
        if (s.vk) InjectKey(s.vk, s.down);
        InjectMouse(top, column++, 10, s.mouse);
    }
    Pump();
    const auto log = MouseLog();
    // Stops here on a different count, since the loop uses the log's indexes on the steps.
    ASSERT_EQ(log.size(), std::size(steps));
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].message, steps[i].mouse) << i;
        EXPECT_EQ(log[i].wParam, steps[i].expected) << i;
    }
}

TEST_F(WindowTest, ThreadHooksSeeAndDropInput) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    SetFocus(top);
    // Hook procedures are plain function pointers, so these lambdas cannot capture anything, and
    // what they share has to be static. Statics outlive the test body, hence the clear before use.
    static std::vector<std::string> calls;
    static HHOOK first, second;
    calls.clear();
    first = SetWindowsHookEx(
        WH_MOUSE,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            calls.push_back("first");
            return CallNextHookEx(first, code, w, l);
        },
        0, GetCurrentThreadId());
    second = SetWindowsHookEx(
        WH_MOUSE,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            auto* info = reinterpret_cast<MOUSEHOOKSTRUCT*>(l);
            calls.push_back("second " + std::to_string(w) + " " + std::to_string(info->pt.x));
            // A return value other than 0 drops the message, and without CallNextHookEx the older
            // hook does not hear of it either.
            if (w == WM_RBUTTONDOWN) return 1;  // swallowed
            return CallNextHookEx(second, code, w, l);
        },
        0, 0);
    Log().clear();
    InjectMouse(top, 7, 8, WM_LBUTTONDOWN);
    InjectMouse(top, 7, 8, WM_RBUTTONDOWN);
    Pump();
    // 513 is WM_LBUTTONDOWN and 516 is WM_RBUTTONDOWN. The left press runs through both hooks,
    // while the right one stops at the newer.
    EXPECT_EQ(calls, (std::vector<std::string>{"second 513 7", "first", "second 516 7"}));  // newest first
    EXPECT_EQ(Count(top, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Count(top, WM_RBUTTONDOWN), 0);
    EXPECT_TRUE(UnhookWindowsHookEx(second));
    EXPECT_TRUE(UnhookWindowsHookEx(first));
    EXPECT_FALSE(UnhookWindowsHookEx(first));

    static int keys;
    keys = 0;
    HHOOK kb = SetWindowsHookEx(
        WH_KEYBOARD,
        [](int, WPARAM vk, LPARAM) -> LRESULT {
            ++keys;
            // The comparison yields 1 for Escape, which drops it, and 0 for other keys, which lets
            // them through. Both keys are counted by the hook, but the window gets B alone.
            return vk == VK_ESCAPE;  // Escape never reaches the window
        },
        0, 0);
    Log().clear();
    InjectKey(VK_ESCAPE, true);
    InjectKey('B', true);
    Pump();
    EXPECT_EQ(keys, 2);
    EXPECT_EQ(Count(top, WM_KEYDOWN), 1);
    UnhookWindowsHookEx(kb);

    static int filtered;
    filtered = 0;
    HHOOK filter = SetWindowsHookEx(
        WH_MSGFILTER,
        [](int code, WPARAM, LPARAM l) -> LRESULT {
            filtered += code == MSGF_MENU && reinterpret_cast<MSG*>(l)->message == WM_KEYDOWN;
            return 1;
        },
        0, 0);
    MSG msg{};
    msg.message = WM_KEYDOWN;
    // CallMsgFilter returns what the hook decided. Once the hook is removed, nothing claims the
    // message and the same call returns false.
    EXPECT_TRUE(CallMsgFilter(&msg, MSGF_MENU));
    EXPECT_EQ(filtered, 1);
    UnhookWindowsHookEx(filter);
    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_MENU));
}

TEST_F(WindowTest, MouseLeaveAndHoverOnVirtualTime) {
    px::VirtualClock clock;
    // Replaces the clock for this scope. It is declared after the clock it refers to, so it is
    // destroyed first.
    px::ScopedClock useIt(clock);
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    HWND a = Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
    Pump();
    // The mouse has to be inside a before tracking starts, otherwise the request would be answered
    // at once with a leave, as at the end of this test.
    InjectMouse(a, 10, 10, WM_MOUSEMOVE);
    Pump();
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE | TME_HOVER;
    tme.hwndTrack = a;
    tme.dwHoverTime = 100;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    Log().clear();
    // 99 ms is one short of the hover time, and the next millisecond completes the 100.
    clock.Advance(99);
    Pump();
    EXPECT_EQ(Count(a, WM_MOUSEHOVER), 0);
    clock.Advance(1);
    Pump();
    ASSERT_EQ(Count(a, WM_MOUSEHOVER), 1);
    EXPECT_EQ(X(Last(WM_MOUSEHOVER)->lParam), 10);
    clock.Advance(500);
    Pump();
    EXPECT_EQ(Count(a, WM_MOUSEHOVER), 1);  // one hover per request

    // The position is in the parent's coordinates, and a covers just the first 50 x 50 of them.
    InjectMouse(top, 150, 50, WM_MOUSEMOVE);  // leaves a
    Pump();
    EXPECT_EQ(Count(a, WM_MOUSELEAVE), 1);
    InjectMouse(top, 160, 50, WM_MOUSEMOVE);
    Pump();
    EXPECT_EQ(Count(a, WM_MOUSELEAVE), 1);  // tracking ended with the leave

    // Asking while the mouse is already outside answers at once.
    ASSERT_TRUE(TrackMouseEvent(&tme));
    Pump();
    // The log has not been cleared since the first leave, so the second one brings the count to 2.
    EXPECT_EQ(Count(a, WM_MOUSELEAVE), 2);
}

TEST_F(WindowTest, NestedModalLoopAndTimersOnVirtualTime) {
    px::VirtualClock clock;
    px::ScopedClock useIt(clock);
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    std::vector<std::string> events;
    bool done = false;
    // WM_USER runs a modal loop of its own until WM_USER + 2 arrives, as a dialog would.
    Handlers().push_back([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        // The inner DispatchMessage calls this same handler again while the WM_USER call is still
        // waiting in its loop. Setting the shared flag from that nested call is what ends the
        // loop.
        if (m == WM_USER + 2) done = true;
        if (m == WM_USER) {
            events.push_back("modal start");
            // Idle time passes only when the loop has nothing to do, so every tick is seen.
            MSG msg;
            while (!done) {
                // Queued messages go first. When there are none, the clock moves by 50 ms, so the
                // 100 ms timer fires after every second idle step.
                if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                    DispatchMessage(&msg);
                else
                    clock.Advance(50);
            }
            events.push_back("modal end");
            return true;
        }
        if (m == WM_USER + 1) events.push_back("inner");
        if (m == WM_TIMER) {
            events.push_back("timer " + std::to_string(clock.Now()));
            // The third tick, at 300, stops the timer and posts the message that ends the modal
            // loop. Without it the loop would run forever.
            if (clock.Now() >= 300) {
                KillTimer(h, 5);
                PostMessage(h, WM_USER + 2, 0, 0);
            }
        }
        return false;
    });
    SetTimer(w, 5, 100, nullptr);
    PostMessage(w, WM_USER, 0, 0);
    PostMessage(w, WM_USER + 1, 0, 0);
    MSG msg;
    // Takes WM_USER alone. WM_USER + 1 stays queued and is delivered by the modal loop, which is
    // why "inner" appears after "modal start" and before the first tick.
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    DispatchMessage(&msg);  // WM_USER: runs the modal loop to its end
    EXPECT_EQ(events, (std::vector<std::string>{"modal start", "inner", "timer 100", "timer 200", "timer 300",
                                                "modal end"}));
}

TEST_F(WindowTest, CaptionDragMovesFrameDragSizesAndEscapeCancels) {
    HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Pump();
    RECT before;
    GetWindowRect(top, &before);
    const auto [captionX, captionY] = CaptionPoint(top);
    // All three events are injected before Pump, while the window is still in its starting place,
    // so the move by (30, 20) is measured from there.
    InjectMouse(top, captionX, captionY, WM_LBUTTONDOWN);
    InjectMouse(top, captionX + 30, captionY + 20, WM_MOUSEMOVE);
    InjectMouse(top, captionX + 30, captionY + 20, WM_LBUTTONUP);
    Pump();
    RECT after;
    GetWindowRect(top, &after);
    EXPECT_EQ(after.left, before.left + 30);
    EXPECT_EQ(after.top, before.top + 20);
    // A drag by the caption must move the window without changing its width.
    EXPECT_EQ(after.right - after.left, 300);
    EXPECT_EQ(GetCapture(), 0u);

    RECT client2;
    GetClientRect(top, &client2);
    // client2.right is the first column past the client area, so adding 1 gives the second column
    // of the frame.
    int rightEdge = client2.right + 1;  // inside the thick frame on the right
    InjectMouse(top, rightEdge, 50, WM_LBUTTONDOWN);
    InjectMouse(top, rightEdge + 40, 50, WM_MOUSEMOVE);
    InjectMouse(top, rightEdge + 40, 50, WM_LBUTTONUP);
    Pump();
    GetWindowRect(top, &after);
    // The right edge follows the mouse by 40, from 300 to 340.
    EXPECT_EQ(after.right - after.left, 340);
    EXPECT_GE(Count(top, WM_SIZE), 1);

    // Esc ends a drag where it started.
    GetWindowRect(top, &before);
    // The caption point is relative to the client area, so it still fits after the window has
    // moved and grown.
    InjectMouse(top, captionX, captionY, WM_LBUTTONDOWN);
    InjectMouse(top, captionX + 30, captionY + 20, WM_MOUSEMOVE);
    InjectKey(VK_ESCAPE, true);
    // This move comes after Esc and must have no effect. No button release is injected, so the
    // capture has to be given up by the cancellation itself.
    InjectMouse(top, captionX + 50, captionY + 20, WM_MOUSEMOVE);
    Pump();
    GetWindowRect(top, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(GetCapture(), 0u);
}
