// The sdl display backend on a real X server (Xvfb in CI): the monitor list it reads from SDL,
// and SDL's events turned into the messages of the window they happened on, on that window's
// thread. Events are pushed into SDL's queue as the X server would have them delivered.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "commctrl.h"
#include "sdl_test_support.h"
#include "window_fixture.h"

#include <SDL_syswm.h>  // these two after GoogleTest, whose names X11's macros would replace
#include <X11/Xlib.h>

using namespace px::win::test;

namespace {

// The X window that shows a top-level window.
Window XWindowOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    SDL_Window* window = SDL_GetWindowFromID(SdlWindowAt(r.left, r.top));
    return window && SDL_GetWindowWMInfo(window, &info) ? info.info.x11.window : 0;
}

class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
        WNDCLASS wc{};
        wc.lpfnWndProc = RecorderProc;
        wc.lpszClassName = L"Recorder";
        RegisterClass(&wc);
        Log().clear();
    }

    // Dispatches this thread's messages until `done` holds, at most 10 s: the backend delivers
    // from its own thread.
    static bool PumpUntil(const std::function<bool()>& done) {
        const UINT_PTR deadline = SetTimer(0, 0, 10000, nullptr);
        MSG msg;
        while (!done() && GetMessage(&msg, 0, 0, 0)) {
            if (msg.message == WM_TIMER && msg.hwnd == 0 && msg.wParam == deadline) break;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        KillTimer(0, deadline);
        return done();
    }

    // A shown pop-up made the active window, on the screen.
    static HWND ActivePopup(int x, int y, int cx, int cy) {
        HWND hwnd =
            CreateWindowEx(0, L"Recorder", L"", WS_POPUP | WS_VISIBLE, x, y, cx, cy, 0, 0, 0, nullptr);
        if (hwnd) SetActiveWindow(hwnd);
        px::win::FlushDisplay();
        return hwnd;
    }

    static const Logged* Find(HWND hwnd, UINT message) {
        for (const Logged& l : Log())
            if (l.hwnd == hwnd && l.message == message) return &l;
        return nullptr;
    }
};

TEST_F(SdlBackendTest, MonitorIsTheXScreen) {
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const int width = DisplayWidth(x, DefaultScreen(x)), height = DisplayHeight(x, DefaultScreen(x));
    XCloseDisplay(x);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), height);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
}

TEST_F(SdlBackendTest, EventsBecomeMessagesOfTheirWindow) {
    HWND top =
        CreateWindowEx(0, L"Recorder", L"", WS_POPUP | WS_VISIBLE, 120, 140, 200, 100, 0, 0, 0, nullptr);
    HWND child =
        CreateWindowEx(0, L"Recorder", L"", WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, top, 0, 0, nullptr);
    ASSERT_TRUE(top && child);
    SetFocus(top);
    px::win::FlushDisplay();
    const Uint32 id = SdlWindowAt(120, 140);
    ASSERT_NE(id, 0u);

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    e.button.x = 130;
    e.button.y = 20;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    ASSERT_TRUE(PumpUntil([&] { return Find(child, WM_RBUTTONDOWN) != nullptr; }));
    const Logged* press = Find(child, WM_RBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(press->lParam), 30);  // in the child's client coordinates
    EXPECT_EQ(GET_Y_LPARAM(press->lParam), 20);

    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_F1;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e = SDL_Event{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    std::strcpy(e.text.text, "a\xE4\xB8\xAD");  // "a中": one character each
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    std::vector<WPARAM> chars;
    ASSERT_TRUE(PumpUntil([&] {
        chars.clear();
        for (const Logged& l : Log())
            if (l.hwnd == top && l.message == WM_CHAR) chars.push_back(l.wParam);
        return chars.size() == 2;
    }));
    EXPECT_EQ(chars, (std::vector<WPARAM>{L'a', L'中'}));
    const Logged* key = Find(top, WM_KEYDOWN);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->wParam, WPARAM(VK_F1));

    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_TRUE(PumpUntil([&] { return Find(top, WM_CLOSE) != nullptr; }));
    EXPECT_FALSE(IsWindow(top));  // DefWindowProc destroys a window that is closed
}

// Another program's window covering ours, made through Xlib as that program would.
TEST_F(SdlBackendTest, SetForegroundWindowRaisesTheWindowAboveOtherPrograms) {
    HWND ours = ActivePopup(60, 80, 200, 100);
    ASSERT_TRUE(ours);
    const Window ourWindow = XWindowOf(ours);
    ASSERT_NE(ourWindow, 0u);

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 40, 60, 300, 200, 0, 0, 0xFF8800);
    XMapRaised(x, other);
    XSync(x, False);
    // Bottom to top, as the root's children are stacked.
    const auto stackedAbove = [x](Window upper, Window lower) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XSync(x, False);
        XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count);
        int upperAt = -1, lowerAt = -1;
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == upper) upperAt = static_cast<int>(i);
            if (children[i] == lower) lowerAt = static_cast<int>(i);
        }
        XFree(children);
        return upperAt > lowerAt && lowerAt >= 0;
    };
    ASSERT_TRUE(stackedAbove(other, ourWindow));

    ASSERT_EQ(GetActiveWindow(), ours) << "already this program's active window";
    EXPECT_TRUE(SetForegroundWindow(ours));
    px::win::FlushDisplay();
    EXPECT_TRUE(stackedAbove(ourWindow, other));
    XDestroyWindow(x, other);
    XCloseDisplay(x);
    DestroyWindow(ours);
}

// The keyboard follows the layer's activation: when a modal dialog ends, its owner, active
// again, has the X input focus back (the server gave it to the dialog's window when it was
// mapped, and lets it go nowhere when that window goes).
TEST_F(SdlBackendTest, TheKeyboardGoesBackToTheOwnerWhenADialogEnds) {
    HWND owner = ActivePopup(60, 80, 300, 200);
    ASSERT_TRUE(owner);
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const auto focused = [x] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(x, &focus, &revert);
        return focus;
    };
    const Window ownerWindow = XWindowOf(owner);
    EXPECT_EQ(focused(), ownerWindow);

    HWND dialog =
        CreateWindowEx(0, L"Recorder", L"Dialog", WS_POPUP, 100, 120, 150, 100, owner, 0, 0, nullptr);
    ShowWindow(dialog, SW_SHOW);
    EnableWindow(owner, FALSE);
    px::win::FlushDisplay();
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_EQ(focused(), XWindowOf(dialog));

    // The end of a modal loop: the owner enabled again, the dialog hidden and destroyed.
    EnableWindow(owner, TRUE);
    ShowWindow(dialog, SW_HIDE);
    DestroyWindow(dialog);
    px::win::FlushDisplay();
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(focused(), ownerWindow);
    XCloseDisplay(x);
    DestroyWindow(owner);
}

// A tip shows over the window the operator types into: the keyboard stays there.
TEST_F(SdlBackendTest, AToolTipShownLeavesTheKeyboardWithTheWindowUnderIt) {
    HWND owner = ActivePopup(60, 80, 300, 200);
    ASSERT_TRUE(owner);
    HWND bar = CreateWindowEx(0, TOOLBARCLASSNAME, L"", WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS, 0, 0, 300,
                              30, owner, 0, 0, nullptr);
    const HWND tip = static_cast<HWND>(SendMessage(bar, TB_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(tip);
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    SetWindowPos(tip, HWND_TOPMOST, 100, 120, 80, 20, SWP_NOACTIVATE | SWP_SHOWWINDOW);  // as a tip shows
    px::win::FlushDisplay();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    EXPECT_EQ(focus, XWindowOf(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    XCloseDisplay(x);
    DestroyWindow(owner);
}

// Another thread can name a window the backend's thread has just destroyed (SDL wakes its event
// wait with a message to the window it waits on): the X error for it ends nothing.
TEST_F(SdlBackendTest, AnXErrorForAWindowThatIsGoneEndsNothing) {
    HWND hwnd = ActivePopup(60, 80, 200, 100);
    ASSERT_TRUE(hwnd);
    RECT r;
    GetWindowRect(hwnd, &r);
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(SdlWindowAt(r.left, r.top)), &info));
    Display* x = info.info.x11.display;  // the backend's own connection, whose errors it handles
    const Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(x, gone);
    XEvent wake{};
    wake.type = ClientMessage;
    wake.xclient.window = gone;
    wake.xclient.format = 32;
    XSendEvent(x, gone, False, NoEventMask, &wake);
    XSync(x, False);  // the error arrives here; Xlib's default handler would end the process
    EXPECT_TRUE(IsWindow(hwnd));
    DestroyWindow(hwnd);
}

}  // namespace

// SDL without a display falls back to video drivers that show nothing; the backend refuses them,
// so a program can tell that no display is reachable.
TEST(SdlBackend, RefusesVideoDriversThatShowNothing) {
    for (const char* driver : {"offscreen", "dummy"}) {
        SCOPED_TRACE(driver);
        setenv("SDL_VIDEODRIVER", driver, 1);
        EXPECT_FALSE(px::win::SelectDisplayBackend("sdl"));
    }
}
