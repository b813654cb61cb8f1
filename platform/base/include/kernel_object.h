// Kernel objects: everything a HANDLE can name (events, threads, files, processes, ...),
// kept in one table so that CloseHandle and the Wait functions accept any of them.
//
// Modules add their own kinds by deriving from px::KernelObject (or px::Waitable when the
// object can be waited on) and registering the object with px::KernelObjects().add().
#pragma once

#include <memory>
#include <vector>

#include "handle_table.h"
#include "winclock.h"
#include "wintypes.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

namespace px {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

HandleTable<KernelObject>& KernelObjects();

// An object with a signalled state. The state, the waiter lists and every wait are guarded
// by one process-wide lock, which makes wait-all atomic; state changes happen under
// px::KernelLock() and end with WakeWaiters().
class Waitable : public KernelObject {
public:
    // Both are called with the kernel lock held.
    virtual bool IsSignalled() const = 0;
    // A wait was satisfied by this object (an auto-reset event resets itself here).
    virtual void OnWaitSatisfied() {}

protected:
    // Call with the kernel lock held, after the object may have become signalled.
    void WakeWaiters();

private:
    friend class WaitRegistration;
    std::vector<Waiter*> m_waiters;
};

std::mutex& KernelLock();

// The wait of WaitForMultipleObjects on objects already resolved: WAIT_OBJECT_0 + index,
// WAIT_TIMEOUT, measured on the given clock.
DWORD WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD milliseconds,
                     Clock& clock);

}  // namespace px

// FALSE with ERROR_INVALID_HANDLE for a handle that is not open. The object itself lives on
// while a wait still holds it.
BOOL CloseHandle(HANDLE hObject);
