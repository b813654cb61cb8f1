// SetUnhandledExceptionFilter: what a Windows program installs to hear of its own crash.
//
// Here it installs handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT that write one line
// to the program's log ("HH:MM:SS.mmm Crash: signal 11 (SIGSEGV) at 0x..."; to standard error
// while no log file is open) and then take the signal's default action, so the process ends
// as it would have, with a core dump where the system allows one. The handler does only
// async-signal-safe work (no allocation, no locks, no formatting library). The filter
// function itself is never called: a crashed process must not run arbitrary code, and all a
// filter can choose is how the process ends. Passing NULL restores the handlers that were
// there before.
#pragma once

#include "wintypes.h"

constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
constexpr LONG EXCEPTION_CONTINUE_EXECUTION = -1;

struct EXCEPTION_POINTERS;
using PEXCEPTION_POINTERS = EXCEPTION_POINTERS*;
using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS*);

// The filter installed before (NULL at first).
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(
    LPTOP_LEVEL_EXCEPTION_FILTER lpTopLevelExceptionFilter);

namespace px {

// The descriptor the crash line goes to (the log's open file; -1: standard error). The log
// calls it whenever it opens or closes its file; the offset of local time is taken now, for
// the line's time of day.
void SetCrashLogFile(int fd);

}  // namespace px
