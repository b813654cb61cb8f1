/*
 * Provides the process-wide handle table, one lock shared by the waitable objects, and waiting on
 * one or several of them. A wait registers the thread's waiter with each object, then alternates
 * between testing them under the lock and sleeping without it until a poke or the deadline.
 */
#include "kernel_object.h"

#include <algorithm>

namespace px {

HandleTable<KernelObject>& KernelObjects() {
    static HandleTable<KernelObject> table;
    return table;
}

std::mutex& KernelLock() {
    static std::mutex lock;
    return lock;
}

// Needs the kernel lock, under which the waiter lists change. A woken thread tests again, as
// another may have taken the signal first.
void Waitable::WakeWaiters() {
    for (Waiter* waiter : m_waiters) waiter->Poke();
}

// Enters the calling thread's waiter into the lists of the objects it waits on, for the
// length of one wait. Constructed and destroyed with the kernel lock held.
class WaitRegistration {
public:
    WaitRegistration(const std::vector<std::shared_ptr<Waitable>>& objects, Waiter& waiter)
        : m_objects(objects), m_waiter(waiter) {
        for (const auto& object : m_objects) object->m_waiters.push_back(&m_waiter);
    }
    ~WaitRegistration() {
        for (const auto& object : m_objects) {
            auto& list = object->m_waiters;
            // Takes out a single entry: an object passed twice was entered twice and is visited
            // twice here.
            list.erase(std::find(list.begin(), list.end(), &m_waiter));
        }
    }
    WaitRegistration(const WaitRegistration&) = delete;
    WaitRegistration& operator=(const WaitRegistration&) = delete;

private:
    const std::vector<std::shared_ptr<Waitable>>& m_objects;
    Waiter& m_waiter;
};

DWORD WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD milliseconds,
                     Clock& clock) {
    const uint64_t deadline = clock.DeadlineAfter(milliseconds);
    Waiter& waiter = CurrentWaiter();
    std::unique_lock lock(KernelLock());
    // Declared after the lock, so it is destroyed first and leaves the lists while the lock is
    // still held.
    const WaitRegistration registration(objects, waiter);
    for (;;) {
        if (waitAll) {
            // Nothing is consumed until all are signalled together. An empty list succeeds at
            // once.
            if (std::all_of(objects.begin(), objects.end(), [](const auto& o) { return o->IsSignalled(); })) {
                for (const auto& object : objects) object->OnWaitSatisfied();
                return WAIT_OBJECT_0;
            }
        } else {
            // The lowest signalled index wins, and only that object is told: with 1 and 2
            // signalled the result is WAIT_OBJECT_0 + 1.
            for (size_t i = 0; i < objects.size(); ++i) {
                if (objects[i]->IsSignalled()) {
                    objects[i]->OnWaitSatisfied();
                    return WAIT_OBJECT_0 + static_cast<DWORD>(i);
                }
            }
        }
        // Checked after the objects, so a wait of 0 still succeeds on one that is already
        // signalled.
        if (clock.Now() >= deadline) return WAIT_TIMEOUT;
        lock.unlock();
        clock.Wait(waiter, deadline);
        lock.lock();
    }
}

}  // namespace px

BOOL CloseHandle(HANDLE hObject) {
    if (!px::KernelObjects().Remove(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
