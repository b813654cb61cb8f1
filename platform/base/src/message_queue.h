// The per-thread message queue behind winmsg.h (private to platform/base).
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "winclock.h"
#include "winmsg.h"

namespace px {

// A call made with SendMessage from another thread, waiting for the owner to process it.
struct SentCall {
    MSG msg;
    Waiter* sender;
    DWORD senderProcess = 0;
    std::mutex mutex;
    bool done = false;
    LRESULT result = 0;

    // Publishes the result and wakes the sender; the sender reads `done` under the mutex,
    // so it cannot leave (and take its waiter with it) before the poke is over.
    void Complete(LRESULT value);
    bool IsDone();
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    TIMERPROC proc;
    uint64_t due;
};

// A posted message with the process it came from (another one when the window layer delivers a
// peer's request).
struct PostedMessage {
    MSG msg;
    DWORD senderProcess = 0;
};

class MessageQueue {
public:
    static constexpr size_t kPostLimit = 10000;

    MessageQueue(DWORD threadId, Waiter& owner) : m_threadId(threadId), m_owner(&owner) {}

    DWORD ThreadId() const { return m_threadId; }

    // False when the queue is closed or full (GetLastError tells which). Stamped with the
    // calling thread's sender process.
    bool Post(const MSG& msg);
    // Queues a call for the owner; false when the owner thread has ended.
    bool Send(const std::shared_ptr<SentCall>& call);
    void PostQuit(int exitCode);
    void Wake();

    // Owner thread only: runs every pending sent call; true when there was one.
    bool ProcessSentCalls();
    // Owner thread only: the next message that matches, by the system's order (posted,
    // WM_QUIT, synthesized, timers); false when there is none.
    bool Retrieve(MSG& msg, HWND filterWindow, UINT filterMin, UINT filterMax, bool remove);
    // When the next timer matching the filter falls due (Clock::kNever if none).
    uint64_t NextTimerDue(HWND filterWindow, UINT filterMin, UINT filterMax);

    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT period, TIMERPROC proc);
    bool KillTimer(HWND hwnd, UINT_PTR id);
    bool HasTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc);

    // Drops the posted messages and timers of a window that is gone.
    void ForgetWindow(HWND hwnd);
    // At the owner's exit: refuses further posts and answers pending sent calls with 0.
    void Close();

private:
    const DWORD m_threadId;
    std::mutex m_mutex;
    Waiter* m_owner;  // null once closed
    std::deque<PostedMessage> m_posted;
    std::deque<std::shared_ptr<SentCall>> m_sent;
    bool m_quitPosted = false;
    int m_quitCode = 0;
    std::vector<Timer> m_timers;
    UINT_PTR m_nextThreadTimerId = 1;
};

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The calling thread's queue, created on first use.
MessageQueue& CurrentQueue();
// The calling thread's queue if it has one.
MessageQueue* CurrentQueueIfAny();
std::shared_ptr<MessageQueue> QueueOfThread(DWORD threadId);

LRESULT CallWindow(const Window& window, UINT msg, WPARAM wParam, LPARAM lParam);
// The process what this thread sends and posts counts as coming from (ScopedSenderProcess).
DWORD SenderProcess();
// Tells the installed message observer, if any.
void ObserveMessage(const MSG& msg, MessageDelivery delivery, DWORD senderProcess);
// The installed window system; null when only the message core runs.
WindowSystem* InstalledWindowSystem();
// Releases the windows a thread still owns when it ends (no messages are sent then).
void ReleaseWindowsOfThread(DWORD threadId);

}  // namespace px
