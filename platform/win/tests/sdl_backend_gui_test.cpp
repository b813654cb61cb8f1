// The sdl display backend on a real X server (Xvfb in CI): the monitor list it reads from SDL,
// SDL's events turned into the messages of the window they happened on, on that window's
// thread, and what of a window's drawing reaches the screen. Events are pushed into SDL's queue
// as the X server would have them delivered.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "commctrl.h"
#include "px_ui_testing/pump.h"
#include "sdl_test_support.h"
#include "window_fixture.h"

#include <SDL_syswm.h>  // these two after GoogleTest, whose names X11's macros would replace
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

    // A press or release of a mouse button at a point of the SDL window, as the server reports it.
    static bool PushButton(Uint32 windowId, Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = windowId;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        return SDL_PushEvent(&e) == 1;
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

    ASSERT_TRUE(PushButton(id, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 130, 20));
    ASSERT_TRUE(PumpUntil([&] { return Find(child, WM_RBUTTONDOWN) != nullptr; }));
    const Logged* press = Find(child, WM_RBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(press->lParam), 30);  // in the child's client coordinates
    EXPECT_EQ(GET_Y_LPARAM(press->lParam), 20);

    SDL_Event e{};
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

// The X input focus, as another client of the server reads it.
class XFocus {
public:
    XFocus() : display_(XOpenDisplay(nullptr)) {}
    ~XFocus() {
        if (display_) XCloseDisplay(display_);
    }
    bool Open() const { return display_ != nullptr; }
    Window Now() const {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus;
    }
    void Give(Window window) const {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    Window Root() const { return DefaultRootWindow(display_); }

private:
    Display* display_;
};

// An active window and the X focus beside it.
class SdlFocusTest : public SdlBackendTest {
protected:
    void SetUp() override {
        SdlBackendTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(focus.Open());
        owner = ActivePopup(60, 80, 300, 200);
        ASSERT_TRUE(owner);
        ownerWindow = XWindowOf(owner);
    }
    void TearDown() override {
        if (owner) DestroyWindow(owner);
    }
    bool OwnerHasTheKeyboard() const { return focus.Now() == ownerWindow && GetActiveWindow() == owner; }

    XFocus focus;
    HWND owner = 0;
    Window ownerWindow = 0;
};

// A pop-up menu the server focused as it was mapped: when it closes, however soon, the server
// leaves the focus on the root, and the window the layer keeps active takes it back (it
// never lost the activation, so nothing else would give it the keyboard again).
TEST_F(SdlFocusTest, TheActiveWindowHasTheKeyboardBackWhenAPopupMenuCloses) {
    const std::function<void(HWND)> closings[] = {[](HWND menu) { ShowWindow(menu, SW_HIDE); },
                                                  [](HWND menu) { DestroyWindow(menu); }};
    for (int round = 0; round < 20; ++round) {
        HWND menu = CreateWindowEx(WS_EX_NOACTIVATE | WS_EX_TOPMOST, L"Recorder", L"", WS_POPUP | WS_VISIBLE,
                                   80, 100, 120, 80, owner, 0, 0, nullptr);
        ASSERT_TRUE(menu);
        px::win::FlushDisplay();
        focus.Give(XWindowOf(menu));
        closings[round % 2](menu);
        px::win::FlushDisplay();
        ASSERT_TRUE(PumpUntil([&] { return OwnerHasTheKeyboard(); }))
            << "round " << round << ": the focus is on " << focus.Now();
        if (IsWindow(menu)) DestroyWindow(menu);
    }
}

// Without a window manager nothing but the backend moves the focus: a click on a window whose
// keyboard went elsewhere (the root, after a window holding the focus went) brings it back,
// whether or not the layer saw the window lose the activation before the click came.
TEST_F(SdlFocusTest, AClickGivesTheWindowTheKeyboardBack) {
    const Uint32 id = SdlWindowAt(60, 80);
    ASSERT_NE(id, 0u);
    for (const bool deactivatedFirst : {false, true}) {
        focus.Give(focus.Root());
        if (deactivatedFirst) {
            ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == 0; }));
        }
        ASSERT_TRUE(PushButton(id, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 150, 100));
        ASSERT_TRUE(PushButton(id, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 150, 100));
        EXPECT_TRUE(PumpUntil([&] { return OwnerHasTheKeyboard(); }))
            << (deactivatedFirst ? "deactivated first" : "still active") << ": the focus is on "
            << focus.Now();
    }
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

// A wake-up as SDL sends it, to a window that is gone: the server answers with BadWindow, which
// reaches the connection's error handler here. Xlib's default handler would end the process.
void SendToAVanishedWindow(Display* x) {
    const Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(x, gone);
    XEvent wake{};
    wake.type = ClientMessage;
    wake.xclient.window = gone;
    wake.xclient.format = 32;
    XSendEvent(x, gone, False, NoEventMask, &wake);
    XSync(x, False);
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
    SendToAVanishedWindow(x);
    EXPECT_TRUE(IsWindow(hwnd));
    DestroyWindow(hwnd);
}

// SDL closes its connections when the backend stops and reads there what is still on its way,
// such as the error for a wake-up sent to a window that went; the handler it leaves behind is
// the one it found, which must let that error pass as well (Xlib's own ends the process).
TEST_F(SdlBackendTest, AnXErrorForAWindowThatIsGoneEndsNothingOnceTheBackendStopped) {
    HWND hwnd = ActivePopup(60, 80, 200, 100);
    ASSERT_TRUE(hwnd);
    DestroyWindow(hwnd);
    ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
    const XErrorHandler installed = XSetErrorHandler(nullptr);
    XSetErrorHandler(installed);
    XErrorEvent vanished{};
    vanished.type = 0;  // an error
    vanished.error_code = BadWindow;
    vanished.request_code = 25;  // X_SendEvent
    EXPECT_EQ(installed(nullptr, &vanished), 0);
    EXPECT_TRUE(px::win::SelectDisplayBackend("sdl"));
}

// What was drawn since the backend's last pass reaches the screen part by part: two corners
// drawn far apart are shown, and what lies between them on the screen is not sent again.
TEST_F(SdlBackendTest, PartsDrawnFarApartReachTheScreenEachByItself) {
    HWND hwnd = ActivePopup(40, 60, 300, 200);
    ASSERT_TRUE(hwnd);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);  // its first paint
    px::win::FlushDisplay();
    const Window window = XWindowOf(hwnd);
    ASSERT_NE(window, 0u);
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    // On the screen between the corners: a colour the window's backbuffer does not hold.
    GC gc = XCreateGC(x, window, 0, nullptr);
    XSetForeground(x, gc, 0x00FF00);
    XFillRectangle(x, window, gc, 100, 50, 100, 100);
    XSync(x, False);
    const auto pixel = [&](int px, int py) {
        XImage* image = XGetImage(x, window, px, py, 1, 1, AllPlanes, ZPixmap);
        const unsigned long value = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
        if (image) XDestroyImage(image);
        return value;
    };

    HDC dc = GetDC(hwnd);
    for (const auto& [corner, colour] : {std::pair{RECT{0, 0, 20, 20}, RGB(255, 0, 0)},
                                         std::pair{RECT{280, 180, 300, 200}, RGB(0, 0, 255)}}) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &corner, brush);
        DeleteObject(brush);
    }
    ReleaseDC(hwnd, dc);
    EXPECT_TRUE(px::ui_testing::RunMessagesUntil(
        [&] { return pixel(10, 10) == 0xFF0000 && pixel(290, 190) == 0x0000FF; }, 10000))
        << "both corners shown";
    EXPECT_EQ(pixel(150, 100), 0x00FF00u) << "what lies between was not sent again";
    XFreeGC(x, gc);
    XCloseDisplay(x);
    DestroyWindow(hwnd);
}

}  // namespace

// SDL without a display falls back to video drivers that show nothing; the backend refuses them,
// so a program can tell that no display is reachable.
TEST(SdlBackend, RefusesVideoDriversThatShowNothing) {
    for (const char* driver : {"offscreen", "dummy"}) {
        SCOPED_TRACE(driver);
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));  // a running sdl one is kept
        setenv("SDL_VIDEODRIVER", driver, 1);
        EXPECT_FALSE(px::win::SelectDisplayBackend("sdl"));
    }
}
