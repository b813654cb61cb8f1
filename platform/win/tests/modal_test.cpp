// Modal state: disabled windows take no input, activation or focus; nested loops disable their
// owners, send WM_KICKIDLE, pass every message through WH_MSGFILTER and end on WM_QUIT, which
// reaches every enclosing loop; the move loop of a caption drag does the same.
#include "px_modal_loop.h"
#include "window_fixture.h"

using namespace px::win::test;
using px::win::InjectKey;
using px::win::InjectMouse;
using px::win::LoopEnd;
using px::win::NestedLoop;
using px::win::RunNestedLoop;

namespace {

// A modal window of a test: shown for its loop, hidden after it.
struct Modal {
    HWND window = 0;
    HWND owner = 0;
    bool dialog = true;  // dialogs get WM_KICKIDLE, message boxes do not
    bool ended = false;

    LoopEnd Run() {
        ShowWindow(window, SW_SHOW);
        NestedLoop loop;
        loop.owner = owner;
        loop.idleWindow = dialog ? window : 0;
        loop.done = [this] { return ended; };
        const LoopEnd end = RunNestedLoop(loop);
        ShowWindow(window, SW_HIDE);
        return end;
    }
};

}  // namespace

TEST_F(WindowTest, DisabledOwnerGetsNoClickActivationOrFocus) {
    HWND owner = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, owner, 1);
    HWND dialog = Make(WS_POPUP | WS_VISIBLE, 400, 0, 100, 100, owner);
    HWND other = Make(WS_POPUP | WS_VISIBLE, 600, 0, 100, 100);
    Pump();
    SetFocus(child);
    SetCapture(child);
    Log().clear();
    EnableWindow(owner, FALSE);
    // Disabling ends what the window was tracking and takes the focus out of it.
    EXPECT_EQ(Count(child, WM_CANCELMODE), 1);
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(GetFocus(), 0u);

    SetActiveWindow(other);
    Log().clear();
    InjectMouse(child, 20, 20, WM_LBUTTONDOWN);
    InjectMouse(child, 20, 20, WM_LBUTTONUP);
    Pump();
    EXPECT_EQ(Count(child, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(Count(owner, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(Count(owner, WM_MOUSEACTIVATE), 0);
    const Logged* cursor = Last(WM_SETCURSOR);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->hwnd, owner);
    EXPECT_EQ(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(cursor->lParam))), HTERROR);
    // The click brings the enabled pop-up the owner waits for to the front instead.
    EXPECT_EQ(GetActiveWindow(), dialog);

    EXPECT_EQ(GetFocus(), dialog);
    EXPECT_EQ(SetFocus(child), 0u);
    EXPECT_EQ(GetFocus(), dialog);
    EXPECT_EQ(SetActiveWindow(owner), 0u);
    EXPECT_EQ(GetActiveWindow(), dialog);
    SetFocus(dialog);
    Log().clear();
    InjectKey('A', true);
    Pump();
    EXPECT_EQ(Count(dialog, WM_KEYDOWN), 1);

    EnableWindow(owner, TRUE);
    Log().clear();
    InjectMouse(child, 20, 20, WM_LBUTTONDOWN);
    Pump();
    EXPECT_EQ(Count(child, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(WindowTest, NestedModalLoopsTwoDeepWithAMessageBoxOnTopOnVirtualTime) {
    px::VirtualClock clock;
    px::ScopedClock useIt(clock);
    HWND main = Make(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    Modal first{Make(WS_POPUP, 50, 50, 200, 150, main), main};
    Modal second{Make(WS_POPUP, 60, 60, 150, 100, first.window), first.window};
    Modal box{Make(WS_POPUP, 70, 70, 100, 60, second.window), second.window, false};
    static std::vector<int> filterCodes;
    filterCodes.clear();
    HHOOK filter = SetWindowsHookEx(
        WH_MSGFILTER,
        [](int code, WPARAM, LPARAM l) -> LRESULT {
            filterCodes.push_back(code);
            return reinterpret_cast<MSG*>(l)->message == WM_USER + 9;  // swallowed
        },
        0, 0);

    std::vector<std::string> events;
    auto note = [&](const char* what) {
        events.push_back(what + std::string(" ") + std::to_string(clock.Now()));
    };
    // Each window's first tick opens the next level inside its loop; its second tick, once that
    // level is over, ends it. The box ends at its first tick.
    Handlers().push_back([&](HWND h, UINT m, WPARAM id, LPARAM, LRESULT&) {
        if (m == WM_USER && h == main) {
            note("first");
            SetTimer(first.window, 1, 100, nullptr);
            PostMessage(main, WM_USER + 9, 0, 0);
            EXPECT_EQ(first.Run(), LoopEnd::kDone);
            note("first ended");
            return true;
        }
        if (m != WM_TIMER) return false;
        KillTimer(h, id);
        Modal* self = h == first.window ? &first : h == second.window ? &second : &box;
        Modal* next = self == &first ? &second : self == &second ? &box : nullptr;
        if (!next) {
            // While the box is up, everything under it is disabled and it alone is active.
            EXPECT_FALSE(IsWindowEnabled(main) || IsWindowEnabled(first.window) ||
                         IsWindowEnabled(second.window));
            EXPECT_EQ(GetActiveWindow(), box.window);
        }
        if (id == 2 || !next) {
            self->ended = true;
            return true;
        }
        note(next == &box ? "box" : "second");
        SetTimer(next->window, 1, 100, nullptr);
        EXPECT_EQ(next->Run(), LoopEnd::kDone);
        note(next == &box ? "box ended" : "second ended");
        SetTimer(h, 2, 100, nullptr);
        return true;
    });
    {
        IdleTime idle(clock);
        PostMessage(main, WM_USER, 0, 0);
        MSG msg;
        ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
        DispatchMessage(&msg);
    }
    UnhookWindowsHookEx(filter);
    EXPECT_EQ(events, (std::vector<std::string>{"first 0", "second 100", "box 200", "box ended 300",
                                                "second ended 400", "first ended 500"}));
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(IsWindowEnabled(first.window));
    EXPECT_TRUE(IsWindowEnabled(second.window));
    EXPECT_EQ(GetActiveWindow(), main);  // activation came back down the chain of owners
    EXPECT_GT(Count(first.window, WM_KICKIDLE), 0);
    EXPECT_GT(Count(second.window, WM_KICKIDLE), 0);
    EXPECT_EQ(Count(box.window, WM_KICKIDLE), 0);
    EXPECT_EQ(Count(main, WM_USER + 9), 0);
    ASSERT_FALSE(filterCodes.empty());
    EXPECT_EQ(std::count(filterCodes.begin(), filterCodes.end(), MSGF_DIALOGBOX),
              static_cast<long>(filterCodes.size()));
}

TEST_F(WindowTest, QuitInsideNestedLoopsEndsEachAndReachesTheThreadsLoop) {
    HWND main = Make(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    Modal dialog{Make(WS_POPUP, 50, 50, 200, 150, main), main};
    Modal box{Make(WS_POPUP, 70, 70, 100, 60, dialog.window), dialog.window, false};
    std::vector<std::pair<HWND, LoopEnd>> ends;
    Handlers().push_back([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m != WM_USER) return false;
        Modal& modal = h == main ? dialog : box;
        if (&modal == &dialog) PostMessage(dialog.window, WM_USER, 0, 0);
        if (&modal == &box) PostMessage(box.window, WM_USER + 1, 0, 0);
        ends.emplace_back(modal.window, modal.Run());
        return true;
    });
    Handlers().push_back([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == WM_USER + 1 && h == box.window) PostQuitMessage(9);
        return false;
    });
    PostMessage(main, WM_USER, 0, 0);
    MSG msg;
    int dispatched = 0;
    while (GetMessage(&msg, 0, 0, 0) > 0) {
        DispatchMessage(&msg);
        ASSERT_LT(++dispatched, 1000);
    }
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 9u);
    EXPECT_EQ(ends, (std::vector<std::pair<HWND, LoopEnd>>{{box.window, LoopEnd::kQuit},
                                                           {dialog.window, LoopEnd::kQuit}}));
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(IsWindowEnabled(dialog.window));
    MSG none;
    EXPECT_FALSE(PeekMessage(&none, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));  // taken once, by the outermost loop
}

TEST_F(WindowTest, QuitDuringACaptionDragEndsTheDragAndTheOuterLoop) {
    HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Pump();
    RECT before;
    GetWindowRect(top, &before);
    const POINT caption = CaptionPoint(top);
    // The first move of the drag quits, with more of the drag still to come.
    Handlers().push_back([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (h == top && m == WM_MOVE && GetCapture() == top) {
            PostQuitMessage(4);
            InjectMouse(top, caption.x, caption.y, WM_MOUSEMOVE);
        }
        return false;
    });
    InjectMouse(top, caption.x, caption.y, WM_LBUTTONDOWN);
    InjectMouse(top, caption.x + 30, caption.y + 20, WM_MOUSEMOVE);
    MSG msg;
    int dispatched = 0;
    while (GetMessage(&msg, 0, 0, 0) > 0) {
        DispatchMessage(&msg);
        ASSERT_LT(++dispatched, 1000);
    }
    EXPECT_EQ(msg.wParam, 4u);
    EXPECT_EQ(GetCapture(), 0u);
    RECT after;
    GetWindowRect(top, &after);
    EXPECT_EQ(after.left, before.left + 30);  // where the first move put it, the drag over
    Pump();                                   // the rest of the input, outside any drag
    GetWindowRect(top, &after);
    EXPECT_EQ(after.left, before.left + 30);
}
