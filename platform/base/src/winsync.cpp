/*
 * Provides critical sections, events and waits on top of a standard mutex and the shared kernel
 * object table. Event handles resolve to Waitable objects whose state changes under the kernel
 * lock, and setting one wakes its waiters. Waits turn handles into objects first and then block in
 * WaitForObjects on the current clock, so an installed virtual clock governs their timeouts.
 */
#include "winsync.h"

namespace {

class Event final : public px::Waitable {
public:
    Event(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled) {}

    bool IsSignalled() const override { return m_signalled; }
    void OnWaitSatisfied() override {
        // An auto-reset event is used up by the wait it satisfies, while a manual-reset one stays
        // set until ResetEvent.
        if (!m_manualReset) m_signalled = false;
    }

    void Set(bool signalled) {
        std::lock_guard lock(px::KernelLock());
        m_signalled = signalled;
        if (signalled) WakeWaiters();
    }

private:
    const bool m_manualReset;
    bool m_signalled;
};

BOOL SetEventState(HANDLE hEvent, bool signalled) {
    // The cast also refuses a valid handle that belongs to another kind of object.
    const auto event = std::dynamic_pointer_cast<Event>(px::KernelObjects().Get(hEvent));
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    event->Set(signalled);
    return TRUE;
}

}  // namespace

// The mutex is a member of the structure, so its construction and destruction do the work and both
// calls are empty.
void InitializeCriticalSection(LPCRITICAL_SECTION) {}
void DeleteCriticalSection(LPCRITICAL_SECTION) {}
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { lpCriticalSection->mutex.lock(); }
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    return lpCriticalSection->mutex.try_lock() ? TRUE : FALSE;
}
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { lpCriticalSection->mutex.unlock(); }

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
    // Named events are refused, not created as unnamed ones.
    if (lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return px::KernelObjects().Add(std::make_shared<Event>(bManualReset != FALSE, bInitialState != FALSE));
}

BOOL SetEvent(HANDLE hEvent) { return SetEventState(hEvent, true); }
BOOL ResetEvent(HANDLE hEvent) { return SetEventState(hEvent, false); }

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Holding shares keeps the objects alive through the wait even if a handle is closed
    // meanwhile. One bad handle fails the call before any waiting.
    std::vector<std::shared_ptr<px::Waitable>> objects;
    for (DWORD i = 0; i < nCount; ++i) {
        auto object = std::dynamic_pointer_cast<px::Waitable>(px::KernelObjects().Get(lpHandles[i]));
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    return px::WaitForObjects(objects, bWaitAll != FALSE, dwMilliseconds, px::CurrentClock());
}
