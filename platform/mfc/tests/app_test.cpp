// The application: its loop's idle work and pretranslation walk, the end of windows, worker
// threads, the wait cursor, profile values and message boxes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "px_mfc_testing/advancing_clock.h"
#include "px_mfc_testing/framework_test.h"
#include "px_modal_loop.h"
#include "px_ui_testing/message_boxes.h"
#include "registry.h"
#include "resources/resource.h"
#include "winsync.h"

namespace px::mfc::test {
namespace {

// Lets a test run code from inside the application's loop: CLoopWnd hands its WPARAM to onStep.
constexpr UINT WM_STEP = WM_USER + 2;

class CIdleApp : public CWinApp {
public:
    // Called each time the idle work has run to its end.
    std::function<void()> idleDone;

    // Logs before calling the base, so the updates that the base's idle work sends stand after
    // their "Idle" line. The base returns FALSE when it wants no further call. Here that is at
    // count 1, so one round logs "Idle 0", the updates and "Idle 1", and only then calls idleDone.
    BOOL OnIdle(LONG lCount) override {
        Calls().Add("Idle", lCount);
        const BOOL more = CWinApp::OnIdle(lCount);
        if (!more && idleDone) idleDone();
        return more;
    }
};

// Logs its idle updates, timers, mouse moves and steps, and runs what the test gives it.
class CLoopWnd : public CWnd {
public:
    // Keeps the pointer and copies nothing, so the name must outlive the window; the tests pass
    // string literals.
    explicit CLoopWnd(const char* name) : name_(name) {}
    std::function<void(UINT_PTR)> onTimer;
    std::function<void(WPARAM)> onStep;

protected:
    // The idle work sends this message to the main window and its descendants to have them refresh
    // their command states. Its place in the log shows in which idle call the updates ran.
    afx_msg LRESULT OnIdleUpdate(WPARAM, LPARAM) {
        Calls().Add("Update", name_);
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR id) {
        Calls().Add("Timer", id);
        if (onTimer) onTimer(id);
    }
    afx_msg void OnMouseMove(UINT, CPoint) { Calls().Add("Move"); }
    afx_msg LRESULT OnStep(WPARAM w, LPARAM) {
        Calls().Add("Step", w);
        if (onStep) onStep(w);
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    const char* name_;
};

BEGIN_MESSAGE_MAP(CLoopWnd, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CLoopWnd::OnIdleUpdate)
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_STEP, &CLoopWnd::OnStep)
END_MESSAGE_MAP()

using Lines = std::vector<std::string>;

// Drives a real Run() with timers and checks the whole log. Idle round one starts timer 1. Tick 1
// moves the mouse to a new point, which brings round two. Tick 2 repeats the point and brings
// none. Tick 3 posts the step, whose nested loop ends on timer 2, and round three then quits. The
// log therefore holds three idle rounds and none between "Step 1" and "Timer 2".
TEST_F(FrameworkTest, IdleWorkRunsWhenTheQueueEmptiesAndNeverInNestedLoops) {
    AdvancingClock time;
    CIdleApp app;
    CLoopWnd main("main");
    CLoopWnd child("child");
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, 0, 0));
    ASSERT_TRUE(child.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &main, 1));
    app.m_pMainWnd = &main;

    int idleEnds = 0;
    // Counts finished idle rounds. Starting the timer only after the first keeps ticks out of that
    // round, and the third posts the exit code 5 that Run() must return.
    app.idleDone = [&] {
        if (++idleEnds == 1) main.SetTimer(1, 100);
        if (idleEnds == 3) ::PostQuitMessage(5);
    };
    int ticks = 0;
    bool innerDone = false;
    main.onTimer = [&](UINT_PTR id) {
        // Timer 2 exists only to end the nested loop, so it returns before the tick count that
        // steers timer 1.
        if (id == 2) {
            innerDone = true;
            main.KillTimer(2);
            return;
        }
        ++ticks;
        if (ticks <= 2) px::win::InjectMouse(main.m_hWnd, 5, 5, WM_MOUSEMOVE);  // twice to one point
        // Timer 1 is stopped before the step, or its ticks would also fire in the nested loop and
        // add lines to the log. The step is posted, not sent, so it runs from the application's
        // loop after this handler has returned.
        if (ticks == 3) {
            main.KillTimer(1);
            main.PostMessage(WM_STEP, 1);
        }
    };
    main.onStep = [&](WPARAM) {
        // A nested loop waiting for a timer: the queue runs empty in it, the idle work must not run.
        main.SetTimer(2, 100);
        px::win::NestedLoop loop;
        // The flag is set by the timer 2 handler, which the nested loop itself dispatches.
        loop.done = [&] { return innerDone; };
        px::win::RunNestedLoop(loop);
    };

    EXPECT_EQ(app.Run(), 5);
    const Lines idle = {"Idle 0", "Update main", "Update child", "Idle 1"};
    Lines expected = idle;
    expected.insert(expected.end(), {"Timer 1", "Move"});
    expected.insert(expected.end(), idle.begin(), idle.end());
    expected.insert(expected.end(), {"Timer 1", "Move"});  // the same point again: no idle work
    expected.insert(expected.end(), {"Timer 1", "Step 1", "Timer 2"});
    expected.insert(expected.end(), idle.begin(), idle.end());
    EXPECT_EQ(Calls().Lines(), expected);
    main.DestroyWindow();
}

// ---- pretranslation ---------------------------------------------------------------------------

class CWalkWnd : public CWnd {
public:
    explicit CWalkWnd(const char* name) : name_(name) {}
    // When set, PreTranslateMessage returns TRUE: the message is used up, so windows further along
    // the walk do not see it and it is not dispatched, which leaves out the "Key" line.
    bool eat = false;

    BOOL PreTranslateMessage(MSG*) override {
        Calls().Add("Pre", name_);
        return eat;
    }

protected:
    afx_msg void OnKeyDown(UINT, UINT, UINT) { Calls().Add("Key", name_); }
    DECLARE_MESSAGE_MAP()

private:
    const char* name_;
};

BEGIN_MESSAGE_MAP(CWalkWnd, CWnd)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST_F(FrameworkTest, PreTranslateWalksFromTheTargetToTheMainWindow) {
    CWinApp app;
    // The container lies in main and the leaf in the container. The other two are popups: main
    // owns one, and the loose one has neither parent nor owner.
    CWalkWnd main("main"), container("container"), leaf("leaf"), owned("owned"), loose("loose");
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 200, 200, 0, 0));
    ASSERT_TRUE(container.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 100, 100), &main, 1));
    ASSERT_TRUE(leaf.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 50, 50), &container, 2));
    ASSERT_TRUE(owned.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 50, 50, main.m_hWnd, 0));
    ASSERT_TRUE(loose.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 50, 50, 0, 0));
    app.m_pMainWnd = &main;

    // Each row gives the window the key is posted to, the window that eats it, if one does, and
    // the log expected. With the leaf as target and the container eating, the walk stops after
    // "Pre leaf", "Pre container". With nobody eating, it goes on to main and ends with the
    // target's own "Key" line. For the owned popup, main has its turn once, not twice.
    const struct {
        CWalkWnd* target;
        CWalkWnd* eater;
        Lines calls;
    } cases[] = {
        {&leaf, nullptr, {"Pre leaf", "Pre container", "Pre main", "Key leaf"}},
        {&leaf, &container, {"Pre leaf", "Pre container"}},
        {&owned, nullptr, {"Pre owned", "Pre main", "Key owned"}},
        // Outside the main window's tree, the main window still has its turn, last.
        {&loose, nullptr, {"Pre loose", "Pre main", "Key loose"}},
        {&loose, &main, {"Pre loose", "Pre main"}},
    };
    for (const auto& c : cases) {
        Calls().Clear();
        // The flag is set for this one message and taken back below, since the rows share the same
        // windows.
        if (c.eater) c.eater->eat = true;
        ::PostMessage(c.target->m_hWnd, WM_KEYDOWN, 'A', 1);
        ASSERT_TRUE(app.PumpMessage());
        if (c.eater) c.eater->eat = false;
        EXPECT_EQ(Calls().Lines(), c.calls);
    }
    // Main goes last because its end would also take the popup it owns, as it takes the container
    // and the leaf.
    for (CWnd* wnd : {&loose, &owned, &main}) wnd->DestroyWindow();
}

// ---- the end of windows -----------------------------------------------------------------------

int g_deleted = 0;

// Must be made with new and not touched after its window has ended, since the object deletes
// itself then. The deletions are counted in g_deleted, which outlives the objects.
class CSelfDeletingWnd : public CWnd {
public:
    ~CSelfDeletingWnd() override { ++g_deleted; }

protected:
    void PostNcDestroy() override {
        Calls().Add("PostNcDestroy");
        // Nothing may use a member after this. WM_NCDESTROY is the last message a window gets, so
        // no later one needs the object.
        delete this;
    }
};

// Handles WM_NCDESTROY itself without calling the base's handler.
class CForgetfulWnd : public CSelfDeletingWnd {
protected:
    // The base's handler is what normally detaches the handle and calls PostNcDestroy. Leaving it
    // out tests that the framework does both after the handler returns.
    afx_msg void OnNcDestroy() { Calls().Add("own OnNcDestroy"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CForgetfulWnd, CSelfDeletingWnd)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

class CFailingWnd : public CSelfDeletingWnd {
protected:
    // Returning -1 from WM_CREATE makes the system destroy the window again, so WM_NCDESTROY
    // arrives while CreateEx is still running.
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFailingWnd, CSelfDeletingWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

class CLoggingEndWnd : public CWnd {
protected:
    void PostNcDestroy() override { Calls().Add("derived PostNcDestroy"); }
};

// Follows one running count of deletions: 1 after a plain window, 4 after a parent with two
// children, 5 after the forgetful window, 6 after the failed creation.
TEST_F(FrameworkTest, PostNcDestroyRunsOnceForEveryWayAWindowEnds) {
    // Returns the handle, not the object, because the object is gone once its window ends. It
    // reads m_hWnd after CreateEx, so it suits only windows whose creation succeeds; the failing
    // one below is made without it.
    const auto make = [](CSelfDeletingWnd* wnd, HWND parent) {
        EXPECT_TRUE(wnd->CreateEx(0, nullptr, L"", parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, 0));
        return wnd->m_hWnd;
    };
    g_deleted = 0;
    HWND own = make(new CSelfDeletingWnd, 0);
    ::DestroyWindow(own);
    EXPECT_EQ(g_deleted, 1);

    // Children ending with their parent.
    HWND parent = make(new CSelfDeletingWnd, 0);
    // This handle is kept to check later that a child ended by its parent has also left the handle
    // map.
    HWND first = make(new CSelfDeletingWnd, parent);
    make(new CSelfDeletingWnd, parent);
    CWnd::FromHandlePermanent(parent)->DestroyWindow();
    EXPECT_EQ(g_deleted, 4);
    EXPECT_EQ(CWnd::FromHandlePermanent(first), nullptr);

    // A WM_NCDESTROY handler that forgot the base's: the object is let go all the same.
    HWND forgetful = make(new CForgetfulWnd, 0);
    ::DestroyWindow(forgetful);
    EXPECT_EQ(g_deleted, 5);
    EXPECT_EQ(CWnd::FromHandlePermanent(forgetful), nullptr);

    // Creation failing in WM_CREATE: the object went with its window.
    auto* failing = new CFailingWnd;
    // From here on `failing` points to a deleted object; only the call's result and the counter
    // may be looked at.
    EXPECT_FALSE(failing->CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, 0, 0));
    EXPECT_EQ(g_deleted, 6);
    // Matches the six deletions: the forgetful and the failing window inherit the logging
    // PostNcDestroy, so they count too.
    EXPECT_EQ(std::count(Calls().Lines().begin(), Calls().Lines().end(), "PostNcDestroy"), 6);

    // Deleting the object of a live window destroys the window; the derived PostNcDestroy is
    // not called from the base's destructor.
    Calls().Clear();
    // Declared outside the block so that the handle can still be tested after the object's
    // destructor has run.
    HWND hwnd = 0;
    {
        // By the time the CWnd destructor destroys the window, the derived part no longer exists,
        // so a virtual call reaches CWnd's own PostNcDestroy and the log stays empty.
        CLoggingEndWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, 0, 0));
        hwnd = wnd.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_TRUE(Calls().Lines().empty());
}

TEST_F(FrameworkTest, TheMainWindowsEndEndsTheLoop) {
    CWinApp app;
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, 0, 0));
    app.m_pMainWnd = &main;
    main.DestroyWindow();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    MSG msg;
    // Besides proving that the quit message was posted, this removes it. Left in the queue, it
    // could end the Run() below by itself and hide what that call is meant to show.
    EXPECT_TRUE(::PeekMessage(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    // Without a main window the loop ends at once.
    EXPECT_EQ(app.Run(), 0);
}

// ---- worker threads ---------------------------------------------------------------------------

struct WorkerSeen {
    CWinThread* thread = nullptr;
    // Starts as a pointer that no window can have, so that a null afterwards proves the worker
    // stored it.
    CWnd* mainWnd = reinterpret_cast<CWnd*>(1);
    DWORD threadId = 0;
};

// Writes into the caller's WorkerSeen without a lock, so the caller must keep it alive and wait
// for the thread's end before reading it.
UINT RecordWorker(LPVOID param) {
    auto* seen = static_cast<WorkerSeen*>(param);
    seen->thread = AfxGetThread();
    seen->mainWnd = AfxGetMainWnd();
    seen->threadId = ::GetCurrentThreadId();
    return 7;
}

TEST_F(FrameworkTest, WorkerThreadsRunOnTheirOwnThreadWithoutTheMainWindow) {
    CWinApp app;
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, 0, 0));
    app.m_pMainWnd = &main;

    WorkerSeen seen;
    // Started suspended so that auto-deletion can be switched off before the thread runs.
    // Otherwise the object could be freed at the thread's end, while the checks below still read
    // its handle and id.
    CWinThread* thread = AfxBeginThread(&RecordWorker, &seen, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(seen.thread, thread);
    EXPECT_EQ(seen.mainWnd, nullptr) << "a worker gets no window object of the UI thread";
    EXPECT_EQ(seen.threadId, thread->m_nThreadID);
    EXPECT_NE(seen.threadId, ::GetCurrentThreadId());
    EXPECT_EQ(AfxGetMainWnd(), &main);
    // With auto-deletion off the object belongs to the test.
    delete thread;

    // Auto-deleting threads are freed once ended (the leak checker watches the rest).
    WorkerSeen first, second;
    const HANDLE ended = AfxBeginThread(&RecordWorker, &first)->m_hThread;
    ASSERT_EQ(::WaitForSingleObject(ended, INFINITE), WAIT_OBJECT_0);
    CWinThread* next = AfxBeginThread(&RecordWorker, &second);
    next->m_bAutoDelete = FALSE;  // racing its end is harmless: it is only read by the next start
    ::WaitForSingleObject(next->m_hThread, INFINITE);
    delete next;
    main.DestroyWindow();
}

// ---- the wait cursor --------------------------------------------------------------------------

TEST_F(FrameworkTest, TheWaitCursorStaysUntilTheLastOneEnds) {
    CWinApp app;
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0));
    const HCURSOR arrow = ::LoadCursor(0, IDC_ARROW);
    const HCURSOR wait = ::LoadCursor(0, IDC_WAIT);
    ::SetCursor(arrow);
    {
        // Wait cursors nest by count: this one makes it 1, BeginWaitCursor 2, EndWaitCursor 1
        // again. Leaving the block brings it to 0, and only then does the earlier arrow come back.
        CWaitCursor outer;
        EXPECT_EQ(::GetCursor(), wait);
        app.BeginWaitCursor();
        app.EndWaitCursor();
        EXPECT_EQ(::GetCursor(), wait) << "the outer one still holds it";
        // A window would set its class cursor; the framework's windows keep the wait cursor.
        EXPECT_TRUE(wnd.SendMessage(WM_SETCURSOR, wnd.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
        EXPECT_EQ(::GetCursor(), wait);
    }
    EXPECT_EQ(::GetCursor(), arrow);
    wnd.DestroyWindow();
}

// ---- profile and message boxes ----------------------------------------------------------------

TEST_F(FrameworkTest, ProfileValuesLiveUnderTheRegistryKey) {
    const auto home = std::filesystem::path(::testing::TempDir()) / "mfc_profile";
    // A value left by an earlier run would be found by the first read below, which expects the
    // default.
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);

    CWinApp app(L"Quillet");
    app.SetRegistryKey(L"应用程序向导生成的本地应用程序");
    // The count of recent files is kept; no list is read or written.
    app.LoadStdProfileSettings();
    EXPECT_EQ(app.MaxRecentFiles(), 4u);
    app.LoadStdProfileSettings(0);
    EXPECT_EQ(app.MaxRecentFiles(), 0u);
    // The result is unsigned, so the default -3 comes back as 4294967293 and has to be cast for
    // the comparison.
    EXPECT_EQ(app.GetProfileInt(L"Settings", L"Count", -3), static_cast<UINT>(-3));
    EXPECT_TRUE(app.WriteProfileInt(L"Settings", L"Count", 42));
    EXPECT_EQ(app.GetProfileInt(L"Settings", L"Count", -3), 42u);

    HKEY key = 0;
    // Reads the value back past the application object, to fix where it is stored: Software, then
    // the registry key, the application's name and the section.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, L"Software\\应用程序向导生成的本地应用程序\\Quillet\\Settings",
                           0, KEY_READ, &key),
              0);
    // The size goes in as the buffer's capacity, 4 bytes here, and comes out as the length of the
    // data.
    DWORD value = 0, size = sizeof(value), type = 0;
    EXPECT_EQ(RegQueryValueEx(key, L"Count", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), 0);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 42u);
    RegCloseKey(key);
}

TEST_F(FrameworkTest, MessageBoxesCarryTheApplicationsNameAndAnIcon) {
    CWinApp app(L"Quillo");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0));
    app.m_pMainWnd = &main;
    px::ui_testing::MessageBoxScript script;
    script.Answer(L"Saved.", IDOK).Answer(L"Really?", IDCANCEL);
    EXPECT_EQ(AfxMessageBox(IDS_SAVED), IDOK);
    EXPECT_EQ(AfxMessageBox(L"Really?", MB_OKCANCEL | MB_ICONINFORMATION), IDCANCEL);
    // Fatal on a wrong count, because the lines below index both boxes.
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[0].caption, L"Quillo");
    // The mask leaves only the icon bits, so the button flags, such as MB_OKCANCEL of the second
    // box, do not disturb the comparison.
    EXPECT_EQ(script.Boxes()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION) << "the default icon";
    EXPECT_EQ(script.Boxes()[1].type & MB_ICONMASK, MB_ICONINFORMATION);
    main.DestroyWindow();
}

}  // namespace
}  // namespace px::mfc::test
