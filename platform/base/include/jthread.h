// JThread: the base of every worker thread. A subclass puts its work in Thread(), which
// calls ThreadStarted() once it is set up; Start() returns only after that call (or after
// the body has ended without making it), so the starter knows the worker is running.
//
// Stopping is cooperative: RequestStop() sets an atomic flag that the body polls (a body
// that also blocks on an event is woken by its owner setting that event), and Wait() joins
// with an optional time-out measured on the thread's clock. There is no forced kill: a
// thread cut off in the middle of its work would leave its locks and buffers behind.
//
// A subclass must stop and wait for its body in its own destructor: by the time the base
// destructor runs, the subclass members the body uses are gone. The base destructor only
// waits for a body that is still running.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "winclock.h"
#include "wintypes.h"

constexpr int ERR_JTHREAD_CANTSTARTTHREAD = -2;
constexpr int ERR_JTHREAD_ALREADYRUNNING = -5;

class JThread {
public:
    JThread();
    virtual ~JThread();
    JThread(const JThread&) = delete;
    JThread& operator=(const JThread&) = delete;

    // 0, ERR_JTHREAD_ALREADYRUNNING, or ERR_JTHREAD_CANTSTARTTHREAD. Clears the stop flag.
    int Start();
    // From Start() until the body has returned.
    bool IsRunning() const;
    // What the last body returned (null before that).
    void* GetReturnValue() const;

    void RequestStop();
    bool IsStopRequested() const;
    // True once the body has ended (at once when it never ran); false when the time-out
    // passed first.
    bool Wait(DWORD milliseconds = INFINITE);
    // A waitable handle, signalled when the body has ended; valid from Start() until the
    // next Start() or the object's destruction. Closing it is allowed and changes nothing.
    HANDLE GetHandle() const;

    // The clock of Wait(); px::CurrentClock() unless set. The clock must outlive the object.
    void SetClock(px::Clock* clock) { m_clock = clock; }

protected:
    virtual void* Thread() = 0;
    void ThreadStarted();

private:
    class ExitSignal;

    void Run();
    px::Clock& WaitClock() const { return m_clock ? *m_clock : px::CurrentClock(); }

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<void*> m_returnValue{nullptr};
    std::shared_ptr<ExitSignal> m_exit;
    HANDLE m_handle = 0;
    px::Clock* m_clock = nullptr;

    std::mutex m_startMutex;
    std::condition_variable m_startChanged;
    bool m_startSignalled = false;

    std::mutex m_joinMutex;
};
