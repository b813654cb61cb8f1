/*
 * Exercises the message layer from one test thread plus helper threads: windows are created with a
 * recording procedure, messages are posted, sent or timed, and the results and the recorded
 * traffic are compared. The record is thread-local, so where a message shows up also tells which
 * thread ran its procedure. Posts and timers reach the procedure only through a Peek/Get and
 * Dispatch loop, while sent calls run it directly on the owner's thread. The fixture replaces the
 * clock with a virtual one, so timers come due only when a test advances it. Helper threads report
 * through events or atomics, and a test waits for those before it relies on them.
 */
#include "winmsg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "winsync.h"

namespace {

constexpr UINT WM_TEST = WM_USER + 1;
constexpr UINT WM_ECHO = WM_USER + 2;
constexpr UINT WM_CALL_BACK = WM_USER + 3;

// Every test window records what it receives, per window, on its own thread.
struct Received {
    std::vector<MSG> messages;
    void Add(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        MSG m;
        m.hwnd = hwnd;
        m.message = msg;
        m.wParam = wParam;
        m.lParam = lParam;
        messages.push_back(m);
    }
    size_t Count(UINT msg) const {
        size_t n = 0;
        for (const auto& m : messages) n += m.message == msg;
        return n;
    }
};

// One record per thread, so no lock is needed, but a test sees only what its own thread dispatched
// or served.
thread_local Received t_received;
thread_local std::wstring t_createdName;
// Atomic because the test thread sets it and the thread that handles WM_CALL_BACK reads it.
std::atomic<HWND> g_callBackTarget{0};

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    t_received.Add(hwnd, msg, wParam, lParam);
    switch (msg) {
        // The result carries the parity of the thread that ran the procedure: 21 gives 42 on a
        // thread with an even id and 43 on one with an odd id. Callers compute the same value from
        // the thread they expect.
        case WM_ECHO: return static_cast<LRESULT>(wParam * 2 + GetCurrentThreadId() % 2);
        case WM_CALL_BACK:
            // Sends back to a window of the thread that is waiting in SendMessage to us.
            return SendMessage(g_callBackTarget, WM_ECHO, wParam, 0) + 1;
        case WM_CREATE: {
            const auto* create = reinterpret_cast<LPCREATESTRUCT>(lParam);
            t_createdName = create->lpszName ? create->lpszName : L"";
            // Any non-null creation parameter makes WM_CREATE answer -1, which is how a test asks
            // for a refused creation.
            return create->lpCreateParams ? -1 : 0;
        }
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void RegisterTestClass() {
    // A function-local static registers the class once even when several threads create their
    // first window together; a second registration of the same name would fail.
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = L"PxTestWindow";
        return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
}

HWND CreateTestWindow(LPVOID param = nullptr) {
    RegisterTestClass();
    // The class name is written in lower case although it was registered in mixed case, so each
    // window made here also depends on the lookup ignoring case.
    return CreateWindowEx(0, L"pxtestwindow", L"test", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, 0, param);
}

// Takes and dispatches until nothing is due. PeekMessage also returns TRUE for WM_QUIT, so a
// leftover quit is removed like the rest and does not end the loop early.
void DrainQueue() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

class MessageCore : public ::testing::Test {
protected:
    void SetUp() override {
        DrainQueue();
        // Cleared after the drain, because dispatching leftovers of an earlier test writes into
        // this same record.
        t_received = {};
    }
    px::VirtualClock clock_;
    // Declared after clock_ so that it is destroyed first and the clock is still alive while it is
    // being uninstalled.
    px::ScopedClock installed_{clock_};
};

TEST_F(MessageCore, CreationAndDestructionMessagesInOrder) {
    const HWND hwnd = CreateTestWindow();
    ASSERT_NE(hwnd, 0u);
    EXPECT_GE(hwnd, 0x10000u);
    EXPECT_TRUE(IsWindow(hwnd));
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), GetCurrentThreadId());
    EXPECT_NE(pid, 0u);
    // Both messages are already recorded although no loop has run: creation calls the procedure
    // directly instead of queueing.
    ASSERT_EQ(t_received.messages.size(), 2u);
    EXPECT_EQ(t_received.messages[0].message, WM_NCCREATE);
    EXPECT_EQ(t_received.messages[1].message, WM_CREATE);
    EXPECT_EQ(t_createdName, L"test");

    // A queued message and a running timer are left behind on purpose, to show below that
    // destruction drops both.
    EXPECT_TRUE(PostMessage(hwnd, WM_TEST, 1, 0));
    EXPECT_TRUE(SetTimer(hwnd, 5, 10, nullptr));
    t_received = {};
    EXPECT_TRUE(DestroyWindow(hwnd));
    ASSERT_EQ(t_received.messages.size(), 2u);
    EXPECT_EQ(t_received.messages[0].message, WM_DESTROY);
    EXPECT_EQ(t_received.messages[1].message, WM_NCDESTROY);

    // Gone: its queued message and timer went with it, and nothing reaches it any more.
    clock_.Advance(100);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessage(hwnd, WM_TEST, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // A live window would answer at least 2 here, so 0 shows that the procedure was not reached.
    EXPECT_EQ(SendMessage(hwnd, WM_ECHO, 1, 0), 0);
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_FALSE(KillTimer(hwnd, 5));
}

TEST_F(MessageCore, CreationFailsWhenWmCreateRefuses) {
    const HWND hwnd = CreateTestWindow(this);  // the test procedure returns -1 for a parameter
    EXPECT_EQ(hwnd, 0u);
    // A window refused in WM_CREATE still gets the full teardown, so a procedure may release in
    // WM_DESTROY or WM_NCDESTROY what it set up before refusing.
    EXPECT_EQ(t_received.Count(WM_DESTROY), 1u);
    EXPECT_EQ(t_received.Count(WM_NCDESTROY), 1u);
    EXPECT_EQ(CreateWindowEx(0, L"NoSuchClass", nullptr, 0, 0, 0, 0, 0, 0, 0, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    WNDCLASS again;
    again.lpfnWndProc = RecordingProc;
    again.lpszClassName = L"PXTESTWINDOW";
    // Differs from the registered name in case only and still counts as a duplicate.
    EXPECT_EQ(RegisterClass(&again), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
}

TEST_F(MessageCore, PeekFiltersAndKeepsOrder) {
    const HWND a = CreateTestWindow();
    const HWND b = CreateTestWindow();
    PostMessage(a, WM_TEST, 1, 0);
    PostMessage(b, WM_TEST, 2, 0);
    PostMessage(0, WM_APP, 3, 0);  // thread message
    PostMessage(a, WM_APP + 5, 4, 0);

    struct Case {
        HWND filter;
        UINT min, max;
        UINT remove;
        bool found;
        WPARAM wParam;
    };
    // The cases share one queue and depend on their order. It starts as 1, 2, 3, 4; the first two
    // only look, the next two take 3 and 4 by message range, the fifth finds that range empty, and
    // the unfiltered ones take 1 and 2 and then nothing. A filter of -1 matches thread messages
    // only, and a range of 0 to 0 means no range.
    const Case cases[] = {
        {b, 0, 0, PM_NOREMOVE, true, 2},
        {static_cast<HWND>(-1), 0, 0, PM_NOREMOVE, true, 3},
        {0, WM_APP, WM_APP + 10, PM_REMOVE, true, 3},
        {0, WM_APP, WM_APP + 10, PM_REMOVE, true, 4},
        {0, WM_APP, WM_APP + 10, PM_REMOVE, false, 0},
        {0, 0, 0, PM_REMOVE, true, 1},
        {0, 0, 0, PM_REMOVE, true, 2},
        {0, 0, 0, PM_REMOVE, false, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        MSG msg;
        ASSERT_EQ(PeekMessage(&msg, c.filter, c.min, c.max, c.remove) != FALSE, c.found) << "case " << i;
        if (c.found) {
            EXPECT_EQ(msg.wParam, c.wParam) << "case " << i;
        }
    }

    PostQuitMessage(7);
    // Lies outside the filter used next, so the quit is what that peek finds; the GetMessage after
    // it then shows that the quit was removed and this post kept.
    PostMessage(a, WM_TEST, 9, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_APP, WM_APP, PM_REMOVE));  // WM_QUIT passes any filter
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(GetMessage(&msg, 0, 0, 0), TRUE);
    EXPECT_EQ(msg.wParam, 9u);
    PostQuitMessage(8);
    // FALSE means WM_QUIT, with the exit code in wParam.
    EXPECT_EQ(GetMessage(&msg, 0, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 8u);
    // An invalid window handle gives -1 at once instead of blocking. As -1 counts as true, the
    // loops here test for a result above 0.
    EXPECT_EQ(GetMessage(&msg, 12345, 0, 0), -1);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(MessageCore, PostsFromManyThreadsArriveInOrderAndDeadWindowsDropThem) {
    const HWND live = CreateTestWindow();
    const HWND dead = CreateTestWindow();
    DestroyWindow(dead);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 300;
    std::atomic<int> refused{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                EXPECT_TRUE(PostMessage(live, WM_TEST, static_cast<WPARAM>(t), i));
                refused += !PostMessage(dead, WM_TEST, static_cast<WPARAM>(t), i);
            }
        });
    }
    // Drops the creation messages of both windows. No post is lost even though the producers
    // already run, since a post is recorded only when this thread dispatches it.
    t_received = {};
    MSG msg;
    // The count is tested first: once all 4 * 300 = 1200 posts are in, another GetMessage would
    // block for good.
    while (t_received.Count(WM_TEST) < kThreads * kPerThread && GetMessage(&msg, 0, 0, 0) > 0)
        DispatchMessage(&msg);
    for (auto& producer : producers) producer.join();
    EXPECT_EQ(refused, kThreads * kPerThread);
    // Order is checked per producer only, as the threads interleave freely. Each entry starts at 0
    // and rises by one, so a lost, doubled or swapped post breaks the sequence of its producer.
    std::map<WPARAM, LPARAM> next;
    for (const auto& m : t_received.messages) {
        ASSERT_EQ(m.hwnd, live);
        EXPECT_EQ(m.lParam, next[m.wParam]++) << "producer " << m.wParam;
    }
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    DestroyWindow(live);
}

TEST_F(MessageCore, PostThreadMessageNeedsTheThreadsQueue) {
    // Both events are manual-reset and start unsignalled; ready is used for two separate steps of
    // the worker.
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> threadId{0};
    std::atomic<WPARAM> got{0};
    std::thread worker([&] {
        threadId = GetCurrentThreadId();
        SetEvent(ready);
        WaitForSingleObject(go, INFINITE);
        MSG msg;
        PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);  // makes the queue
        SetEvent(ready);
        if (GetMessage(&msg, 0, 0, 0) > 0) got = msg.wParam;
    });
    WaitForSingleObject(ready, INFINITE);
    // The worker is held at go and has not touched its queue yet, so there is nothing to post to.
    EXPECT_FALSE(PostThreadMessage(threadId, WM_TEST, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    // Must come before go is set. Otherwise the second wait would pass on the old signal, and the
    // next post could arrive before the queue exists.
    ResetEvent(ready);
    SetEvent(go);
    WaitForSingleObject(ready, INFINITE);
    EXPECT_TRUE(PostThreadMessage(threadId, WM_TEST, 42, 0));
    worker.join();
    EXPECT_EQ(got, 42u);
    EXPECT_FALSE(PostThreadMessage(threadId, WM_TEST, 1, 0));  // ended
    CloseHandle(ready);
    CloseHandle(go);
}

TEST_F(MessageCore, QueueRefusesPostsBeyondItsLimit) {
    const HWND hwnd = CreateTestWindow();
    size_t accepted = 0;
    while (PostMessage(hwnd, WM_TEST, 0, 0)) ++accepted;
    // The loop above ends only through a refusal, so the count is exactly what the queue took
    // before it was full.
    EXPECT_EQ(accepted, 10000u);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    DestroyWindow(hwnd);
    // Would be refused as well if the destroyed window's 10000 messages still counted against this
    // thread's queue.
    EXPECT_TRUE(PostMessage(0, WM_TEST, 0, 0));  // the window's messages went with it
    DrainQueue();
}

// A thread that owns one window and runs a message loop until WM_QUIT.
class WindowThread {
public:
    WindowThread() {
        HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        // Started in the body, when m_hwnd and m_threadId already have their zeros. Starting it in
        // the initializer list would let those later initializers overwrite what the thread
        // stored, as m_thread is declared first.
        m_thread = std::thread([this, ready] {
            m_hwnd = CreateTestWindow();
            m_threadId = GetCurrentThreadId();
            SetEvent(ready);
            MSG msg;
            while (GetMessage(&msg, 0, 0, 0) > 0) DispatchMessage(&msg);
            // Runs on the thread that created the window, after the loop has ended.
            DestroyWindow(m_hwnd);
        });
        // Once this returns, the handle and the thread id are set and can be read from the
        // creating thread without a lock.
        WaitForSingleObject(ready, INFINITE);
        CloseHandle(ready);
    }
    ~WindowThread() { Stop(); }
    // Safe to repeat: after the first join the thread is no longer joinable, so the destructor
    // does nothing more.
    void Stop() {
        if (m_thread.joinable()) {
            // Makes GetMessage return 0 in the thread, which ends its loop; without it the join
            // would wait forever.
            PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
            m_thread.join();
        }
    }
    HWND Hwnd() const { return m_hwnd; }
    DWORD ThreadId() const { return m_threadId; }

private:
    std::thread m_thread;
    HWND m_hwnd = 0;
    DWORD m_threadId = 0;
};

TEST_F(MessageCore, SendMessageRunsOnTheOwnerThreadAndReturnsItsResult) {
    WindowThread owner;
    // Uses the owner's thread id, not the caller's: 42 or 43 by the parity of the thread that must
    // run the procedure.
    const LRESULT expected = static_cast<LRESULT>(21 * 2 + owner.ThreadId() % 2);
    EXPECT_EQ(SendMessage(owner.Hwnd(), WM_ECHO, 21, 0), expected);
    // Same thread: a direct call.
    const HWND mine = CreateTestWindow();
    EXPECT_EQ(SendMessage(mine, WM_ECHO, 5, 0), static_cast<LRESULT>(10 + GetCurrentThreadId() % 2));
    DestroyWindow(mine);
}

TEST_F(MessageCore, SendersServeCallsSentBackToThemWhileWaiting) {
    WindowThread owner;
    const HWND mine = CreateTestWindow();
    // Set before the send, because the owner's procedure reads it while this thread is blocked.
    g_callBackTarget = mine;
    // The owner's procedure sends to our window while we wait for it: we must serve that.
    const LRESULT result = SendMessage(owner.Hwnd(), WM_CALL_BACK, 4, 0);
    // The inner echo runs on this thread and gives 8 plus this thread's parity, and the owner adds
    // 1: 9 for an even id, 10 for an odd one.
    EXPECT_EQ(result, static_cast<LRESULT>(4 * 2 + GetCurrentThreadId() % 2 + 1));
    // The record belongs to this thread, so the count proves that the call back was served here
    // and exactly once.
    EXPECT_EQ(t_received.Count(WM_ECHO), 1u);
    DestroyWindow(mine);
}

TEST_F(MessageCore, ManyThreadsSendToOneWindow) {
    WindowThread owner;
    std::vector<std::thread> senders;
    std::atomic<int> right{0};
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // The ranges 0-49, 100-149, 200-249 and 300-349 do not overlap, so a reply handed
                // to the wrong sender gives a wrong value. Thread 2 at step 5 sends 205 and
                // expects 410 plus the owner's parity.
                const WPARAM value = static_cast<WPARAM>(t * 100 + i);
                right += SendMessage(owner.Hwnd(), WM_ECHO, value, 0) ==
                         static_cast<LRESULT>(value * 2 + owner.ThreadId() % 2);
            }
        });
    }
    for (auto& sender : senders) sender.join();
    EXPECT_EQ(right, 200);
}

TEST_F(MessageCore, SendToAWindowWhoseThreadEndsReturnsZero) {
    HANDLE created = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<HWND> hwnd{0};
    std::thread owner([&] {
        hwnd = CreateTestWindow();
        SetEvent(created);
        WaitForSingleObject(release, INFINITE);  // never runs its queue
    });
    WaitForSingleObject(created, INFINITE);
    // A separate thread has to release the owner, since this one may be blocked in SendMessage at
    // that moment. It also joins the owner, so joining the releaser means that both have ended.
    std::thread releaser([&] {
        SetEvent(release);
        owner.join();
    });
    EXPECT_EQ(SendMessage(hwnd, WM_ECHO, 1, 0), 0);  // whether queued before or after the end
    releaser.join();
    EXPECT_FALSE(IsWindow(hwnd));
    CloseHandle(created);
    CloseHandle(release);
}

// What an installed message observer was told, with the thread it was told on.
struct Observed {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    px::MessageDelivery delivery;
    DWORD senderProcess;
    DWORD thread;
    // Lets the test compare the whole list at once, order included.
    bool operator==(const Observed&) const = default;
};
// The observer runs on whichever thread handles the message, so the list is shared between the
// test thread and the window's owner.
std::mutex g_observedMutex;
std::vector<Observed> g_observed;
void Observe(const MSG& msg, px::MessageDelivery delivery, DWORD senderProcess) {
    std::lock_guard lock(g_observedMutex);
    g_observed.push_back(
        Observed{msg.hwnd, msg.message, msg.wParam, delivery, senderProcess, GetCurrentThreadId()});
}

TEST_F(MessageCore, AnObserverSeesSentCallsAsTheyRunAndPostsAsTheyAreTaken) {
    using enum px::MessageDelivery;
    const HWND mine = CreateTestWindow();
    WindowThread owner;
    const auto self = static_cast<DWORD>(getpid());
    const DWORD me = GetCurrentThreadId();
    g_observed.clear();
    // Installed after both windows exist, so their creation messages stay out of the list.
    px::SetMessageObserver(Observe);
    ASSERT_TRUE(PostMessage(mine, WM_TEST, 1, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));  // looked at, still queued: not yet
    SendMessage(mine, WM_ECHO, 2, 0);
    {
        // Delivered on behalf of another process, to this thread and across threads.
        px::ScopedSenderProcess peer(4242);
        // Taken only after the scope has closed, yet expected with 4242: the sender is fixed when
        // the message is posted, not when it is taken.
        ASSERT_TRUE(PostMessage(mine, WM_TEST, 3, 0));
        SendMessage(owner.Hwnd(), WM_ECHO, 4, 0);
    }
    ASSERT_TRUE(SetTimer(mine, 9, 10, nullptr));
    clock_.Advance(10);
    DrainQueue();  // the timer is the queue's own: not told
    px::SetMessageObserver(nullptr);
    // Absent from the expected list, which shows that removing the observer took effect.
    SendMessage(mine, WM_ECHO, 5, 0);

    // Sent calls come first because they ran at once; the posts of 1 and 3 follow in queue order,
    // as they were reported only when the drain took them.
    const std::vector<Observed> expected{
        {mine, WM_ECHO, 2, kSent, self, me},
        {owner.Hwnd(), WM_ECHO, 4, kSent, 4242, owner.ThreadId()},  // on the owner's thread
        {mine, WM_TEST, 1, kPosted, self, me},
        {mine, WM_TEST, 3, kPosted, 4242, me},
    };
    std::lock_guard lock(g_observedMutex);
    EXPECT_EQ(g_observed, expected);
    KillTimer(mine, 9);
    DestroyWindow(mine);
}

std::vector<std::pair<UINT_PTR, DWORD>> g_timerCalls;
void TimerProc(HWND, UINT, UINT_PTR id, DWORD time) { g_timerCalls.emplace_back(id, time); }

TEST_F(MessageCore, TimersFollowTheClockWithoutPilingUp) {
    const HWND hwnd = CreateTestWindow();
    ASSERT_EQ(SetTimer(hwnd, 5001, 100, nullptr), 5001u);
    MSG msg;
    // One millisecond short of the period, so nothing is due; the next step reaches exactly 100.
    clock_.Advance(99);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    clock_.Advance(1);
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 5001u);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    clock_.Advance(1000);  // ten periods pass unserved: one WM_TIMER, not ten
    EXPECT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));

    // Posted messages come before a due timer.
    clock_.Advance(100);
    PostMessage(hwnd, WM_TEST, 0, 0);
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TEST);
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);

    // Resetting restarts the period; killing stops it.
    clock_.Advance(50);
    // Without the restart the timer would come due after the next 50 ms, 100 ms after its last
    // period ended. With it, only 50 of the new 100 ms have passed by then.
    SetTimer(hwnd, 5001, 100, nullptr);
    clock_.Advance(50);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_TRUE(KillTimer(hwnd, 5001));
    // The first call removed the timer, so there is none left to kill.
    EXPECT_FALSE(KillTimer(hwnd, 5001));
    clock_.Advance(500);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    DestroyWindow(hwnd);
}

TEST_F(MessageCore, ThreadTimersCallTheirCallbackAndForgedOnesDoNot) {
    g_timerCalls.clear();
    // With no window and an id of 0 the queue picks the id, and the two timers must get different
    // ones.
    const UINT_PTR id = SetTimer(0, 0, 5, TimerProc);  // clamped to 10 ms
    ASSERT_NE(id, 0u);
    const UINT_PTR second = SetTimer(0, 0, 10, TimerProc);
    EXPECT_NE(second, id);
    clock_.Advance(10);
    DrainQueue();
    ASSERT_EQ(g_timerCalls.size(), 2u);
    // The callback is given the tick count; an exact comparison works because the virtual clock
    // stands still between the two readings.
    EXPECT_EQ(g_timerCalls[0].second, GetTickCount());

    // A WM_TIMER posted with a callback address that no timer carries calls nothing.
    PostMessage(0, WM_TIMER, 999, reinterpret_cast<LPARAM>(TimerProc));
    DrainQueue();
    EXPECT_EQ(g_timerCalls.size(), 2u);
    EXPECT_TRUE(KillTimer(0, id));
    EXPECT_TRUE(KillTimer(0, second));
}

TEST_F(MessageCore, GetMessageSleepsUntilVirtualTimeReachesATimer) {
    std::atomic<DWORD> firedAt{0};
    std::thread loop([&] {
        SetTimer(0, 0, 250, nullptr);
        MSG msg;
        if (GetMessage(&msg, 0, 0, 0) > 0 && msg.message == WM_TIMER) firedAt = GetTickCount();
    });
    // The thread must be asleep with its timer set before the clock moves. If 249 ms passed first,
    // the timer would start late, the last step would not reach it, and the join would hang.
    clock_.WaitForTimedWaiters(1);
    clock_.Advance(249);
    EXPECT_EQ(firedAt, 0u);
    clock_.Advance(1);
    loop.join();
    EXPECT_EQ(firedAt, 250u);
}

TEST_F(MessageCore, RegisteredMessagesAreSharedByName) {
    const UINT id = RegisterWindowMessage(L"CMenuBar::WM_GETMENU");
    EXPECT_GE(id, 0xC000u);
    EXPECT_LE(id, 0xFFFFu);
    // The same text in another case gives the same id.
    EXPECT_EQ(RegisterWindowMessage(L"cmenubar::wm_getmenu"), id);
    EXPECT_NE(RegisterWindowMessage(L"CMenuBar::MB_SET_MENU_NULL"), id);
    EXPECT_EQ(RegisterWindowMessage(L""), 0u);
}

LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The replaced procedure is kept in the window's user data, so that slot must be filled before
    // the next message arrives.
    const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    // Changes the argument before passing it on, so the result shows that both procedures took
    // part.
    if (msg == WM_ECHO) return CallWindowProc(previous, hwnd, msg, wParam + 1, lParam);
    return CallWindowProc(previous, hwnd, msg, wParam, lParam);
}

TEST_F(MessageCore, SubclassingThroughWindowLongs) {
    const HWND hwnd = CreateTestWindow();
    const LONG_PTR original = SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc));
    EXPECT_EQ(original, reinterpret_cast<LONG_PTR>(RecordingProc));
    // Stores the procedure that SubclassProc forwards to. Nothing may be sent to the window
    // between the two calls, as the slot still holds 0, which is what this call returns.
    EXPECT_EQ(SetWindowLongPtr(hwnd, GWLP_USERDATA, original), 0);
    // SubclassProc turns 1 into 2 and the original procedure doubles it to 4, plus the parity of
    // this thread.
    EXPECT_EQ(SendMessage(hwnd, WM_ECHO, 1, 0), static_cast<LRESULT>(4 + GetCurrentThreadId() % 2));
    // Clears an error left by an earlier call, so the code read below comes from this lookup.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtr(hwnd, -16), 0);  // styles belong to the window system
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    DestroyWindow(hwnd);
}

struct TestExtension : px::WindowExtension {
    int destroyed = 0;
};

// A window system of the test's own: refuses windows named "refuse", counts destructions,
// makes one message when asked and serves one window long.
class TestWindowSystem final : public px::WindowSystem {
public:
    int refusals = 0;
    // Atomic because the test thread sets it while the loop thread polls it.
    std::atomic<bool> paintDue{false};

    bool CreateState(px::Window& window, CREATESTRUCT& create) override {
        if (create.lpszName && std::wstring(create.lpszName) == L"refuse") {
            ++refusals;
            // Makes CreateWindowEx return 0, before an extension is attached.
            return false;
        }
        // The window owns the extension. Destroy casts to this type without a check, so each
        // window that is let through must get one here.
        window.SetExtension(std::make_unique<TestExtension>());
        return true;
    }
    void Created(px::Window&) override {}
    void Destroy(px::Window& window) override {
        ++static_cast<TestExtension&>(*window.Extension()).destroyed;
        DestroyWindow(window.Hwnd());  // re-entered: runs once only
        // The window system sends WM_DESTROY itself, while the handle still reaches the procedure.
        SendMessage(window.Hwnd(), WM_DESTROY, 0, 0);
        // Comes last: after the release the handle is no longer a window and the send above would
        // not arrive.
        px::ReleaseWindow(window);
    }
    // WM_NCCREATE must get a nonzero answer or creation stops; the recording procedure passes that
    // message on to here.
    LRESULT DefaultProc(HWND, UINT message, WPARAM, LPARAM) override { return message == WM_NCCREATE; }
    BOOL Translate(const MSG&) override { return FALSE; }
    bool Synthesize(MSG& msg, HWND, UINT, UINT, bool remove) override {
        if (!paintDue) return false;
        msg = MSG{};
        msg.message = WM_USER + 99;
        // A look without removal leaves the message due, so a later call can still take it.
        if (remove) paintDue = false;
        return true;
    }
    bool WindowLong(px::Window&, int index, LONG_PTR& value, bool set) override {
        // False means that this index is not served here.
        if (index != -16) return false;
        if (!set) value = 0x10000000;
        return true;
    }
    POINT CursorPos() override { return POINT{12, 34}; }
};

TEST_F(MessageCore, AnInstalledWindowSystemTakesOverCreationDestructionAndMessages) {
    TestWindowSystem system;
    // The object lives on this test's stack, so it has to be uninstalled before the test returns.
    px::InstallWindowSystem(&system);

    RegisterTestClass();
    EXPECT_EQ(CreateWindowEx(0, L"PxTestWindow", L"refuse", 0, 0, 0, 0, 0, 0, 0, 0, nullptr), 0u);
    EXPECT_EQ(system.refusals, 1);
    const HWND hwnd = CreateTestWindow();
    ASSERT_NE(hwnd, 0u);
    // Held across DestroyWindow so that the extension's counter can still be read afterwards.
    auto window = px::WindowFromHandle(hwnd);
    ASSERT_TRUE(window && window->Extension());
    EXPECT_EQ(GetWindowLongPtr(hwnd, -16), 0x10000000);

    // Every message is stamped with the cursor the window system reports, and the thread's
    // GetMessagePos tells where the last one it took was.
    PostMessage(hwnd, WM_TEST, 0, 0);
    MSG posted;
    ASSERT_TRUE(PeekMessage(&posted, hwnd, WM_TEST, WM_TEST, PM_REMOVE));
    EXPECT_EQ(posted.pt.x, 12);
    EXPECT_EQ(posted.pt.y, 34);
    // The position is packed with x in the low word and y in the high word: 34 * 65536 + 12 =
    // 2228236.
    EXPECT_EQ(GetMessagePos(), MAKELONG(12, 34));

    EXPECT_TRUE(DestroyWindow(hwnd));
    // One, although Destroy itself calls DestroyWindow again for the same handle.
    EXPECT_EQ(static_cast<TestExtension&>(*window->Extension()).destroyed, 1);
    EXPECT_FALSE(IsWindow(hwnd));

    // A message the window system makes due from another thread wakes the loop.
    std::atomic<UINT> got{0};
    std::atomic<DWORD> loopThread{0};
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::thread loop([&] {
        MSG msg;
        // Run before ready is signalled, while nothing is due yet, so the thread has its queue by
        // the time it is woken.
        PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);
        loopThread = GetCurrentThreadId();
        SetEvent(ready);
        if (GetMessage(&msg, 0, 0, 0) > 0) got = msg.message;
    });
    WaitForSingleObject(ready, INFINITE);
    // Set before the wake: a loop woken first could find nothing due and go back to sleep.
    system.paintDue = true;
    px::WakeMessageLoop(loopThread);
    loop.join();
    EXPECT_EQ(got, WM_USER + 99);
    CloseHandle(ready);
    px::InstallWindowSystem(nullptr);
}

}  // namespace
