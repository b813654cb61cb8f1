// Mutexes, named ones shared by the suite's processes of one user (single instance).
//
// A named mutex exists while any process holds a handle to it: each process keeps a shared
// flock on a lock file in the runtime folder (runtime_folder.h), and CreateMutex reports
// ERROR_ALREADY_EXISTS when another process, or this one, holds it already. A process that
// ends, however it ends, lets go of its hold. Ownership (bInitialOwner, waits, ReleaseMutex) is
// between the threads of one process; nothing in the suite waits on another process's mutex.
// Names are case-sensitive as on Windows; "Local\" and "Global\" prefixes name the same
// per-user namespace.
#pragma once

#include "kernel_object.h"
#include "wintypes.h"

// A handle for CloseHandle and the Wait functions; GetLastError() is ERROR_ALREADY_EXISTS when
// the named mutex existed (bInitialOwner is then ignored), else ERROR_SUCCESS.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE hMutex);

inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name) {
    return CreateMutexW(attributes, initialOwner, name);
}
