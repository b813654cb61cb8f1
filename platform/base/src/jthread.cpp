/*
 * Runs the object's Thread() body on a std::thread and gives it a waitable handle. Each Start puts
 * a fresh exit signal into the kernel-object table, and Run signals it after the body returns,
 * which releases Wait and any wait on the handle. Stopping is cooperative: RequestStop only sets a
 * flag that the body has to check.
 */
#include "jthread.h"

#include <system_error>

#include "kernel_object.h"

class JThread::ExitSignal final : public px::Waitable {
public:
    bool IsSignalled() const override { return m_ended; }

    void Signal() {
        // WaitForObjects tests the flag under this lock, so a waiter either sees the flag set or
        // is already registered and gets woken.
        std::lock_guard lock(px::KernelLock());
        m_ended = true;
        WakeWaiters();
    }

private:
    bool m_ended = false;
};

JThread::JThread() = default;

JThread::~JThread() {
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();  // the body is deleting its own object
        } else {
            RequestStop();
            m_thread.join();
        }
    }
    if (m_handle) px::KernelObjects().Remove(m_handle);
}

int JThread::Start() {
    if (m_running) return ERR_JTHREAD_ALREADYRUNNING;
    {
        std::lock_guard lock(m_joinMutex);
        // The previous run may still be in its last steps after clearing m_running, and assigning
        // to a std::thread that is still joinable would terminate the program.
        if (m_thread.joinable()) m_thread.join();
    }
    if (m_handle) px::KernelObjects().Remove(m_handle);
    m_exit = std::make_shared<ExitSignal>();
    m_handle = px::KernelObjects().Add(m_exit);
    m_stopRequested = false;
    m_returnValue = nullptr;
    m_startSignalled = false;
    m_running = true;
    try {
        m_thread = std::thread(&JThread::Run, this);
    } catch (const std::system_error&) {
        m_running = false;
        m_exit->Signal();
        return ERR_JTHREAD_CANTSTARTTHREAD;
    }
    std::unique_lock lock(m_startMutex);
    // The flag is tested before sleeping, so a ThreadStarted that came first is not missed.
    m_startChanged.wait(lock, [&] { return m_startSignalled; });
    return 0;
}

void JThread::ThreadStarted() {
    std::lock_guard lock(m_startMutex);
    m_startSignalled = true;
    m_startChanged.notify_all();
}

void JThread::Run() {
    m_returnValue = Thread();
    ThreadStarted();  // releases Start() when the body never did
    m_running = false;
    m_exit->Signal();
}

bool JThread::IsRunning() const { return m_running; }

void* JThread::GetReturnValue() const { return m_returnValue; }

void JThread::RequestStop() { m_stopRequested = true; }

bool JThread::IsStopRequested() const { return m_stopRequested; }

bool JThread::Wait(DWORD milliseconds) {
    // A thread that was never started counts as ended.
    if (!m_exit) return true;
    if (px::WaitForObjects({m_exit}, false, milliseconds, WaitClock()) == WAIT_TIMEOUT) return false;
    // Start joins under the same mutex, so two callers cannot join one thread at once.
    std::lock_guard lock(m_joinMutex);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
    return true;
}

HANDLE JThread::GetHandle() const { return m_handle; }
