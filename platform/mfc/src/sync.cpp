/*
 * Wraps a critical section as a lock object, and lets CSingleLock hold such an object for a scope
 * and release it on destruction.
 */
#include "afx_sync.h"

IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)

BOOL CCriticalSection::Lock(DWORD) {
    // The time-out is ignored: the call waits until the section is free.
    EnterCriticalSection(&m_sect);
    return TRUE;
}

BOOL CCriticalSection::Unlock() {
    LeaveCriticalSection(&m_sect);
    return TRUE;
}

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock) : object_(pObject) {
    if (bInitialLock) Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock(DWORD dwTimeOut) {
    if (!object_) return FALSE;
    // Locking while already held does not enter again, so one Unlock suffices.
    if (!acquired_) acquired_ = object_->Lock(dwTimeOut);
    return acquired_;
}

BOOL CSingleLock::Unlock() {
    if (!object_ || !acquired_) return FALSE;
    acquired_ = !object_->Unlock();
    return !acquired_;
}
