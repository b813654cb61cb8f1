// Locks, events and waits.
//
// CRITICAL_SECTION is recursive, as on Windows. Events are kernel objects (kernel_object.h):
// manual-reset events stay set until ResetEvent; auto-reset events release one wait and
// reset. Every time-out is measured on px::CurrentClock(), so waits run on virtual time in tests.
#pragma once

#include <mutex>

#include "kernel_object.h"
#include "winclock.h"
#include "wintypes.h"

// Ready to use once constructed; Initialize/Delete are kept for the calls' sake.
struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// Names are not supported (nothing shares an event by name): a non-null lpName fails with
// ERROR_INVALID_PARAMETER.
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                   LPCWSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

// WAIT_OBJECT_0 + index of the first signalled object (wait-any) or WAIT_OBJECT_0 (wait-all,
// all signalled at one moment), WAIT_TIMEOUT, or WAIT_FAILED with ERROR_INVALID_HANDLE /
// ERROR_INVALID_PARAMETER.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);
