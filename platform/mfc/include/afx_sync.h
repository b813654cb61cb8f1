// The framework's locks: CCriticalSection over the base layer's recursive critical section,
// and CSingleLock, which holds one for a scope. As in the framework, a critical section waits
// as long as it takes: the time-out of Lock is ignored.
#pragma once

#include "afx_object.h"
#include "winsync.h"

class CSyncObject : public CObject {
    DECLARE_DYNAMIC(CSyncObject)

public:
    virtual BOOL Lock(DWORD dwTimeout = INFINITE) = 0;
    virtual BOOL Unlock() = 0;
};

class CCriticalSection : public CSyncObject {
    DECLARE_DYNAMIC(CCriticalSection)

public:
    CCriticalSection() = default;

    operator CRITICAL_SECTION*() { return &m_sect; }

    BOOL Lock() { return Lock(INFINITE); }
    BOOL Lock(DWORD dwTimeout) override;
    BOOL Unlock() override;

    CRITICAL_SECTION m_sect;
};

// Unlocks in its destructor what it still holds.
class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    // TRUE at once when already held by this lock.
    BOOL Lock(DWORD dwTimeOut = INFINITE);
    // FALSE when this lock does not hold the object.
    BOOL Unlock();
    BOOL IsLocked() const { return acquired_; }

private:
    CSyncObject* const object_;
    BOOL acquired_ = FALSE;
};
