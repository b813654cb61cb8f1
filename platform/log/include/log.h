// The logging library: operational lines of a program in one text file a day.
//
// StartUpLog names the folder (a Windows path in the system code page, created when missing);
// each Log call appends one line to "<folder>/YYYY-MM-DD.log" (the local date), prefixed with
// the local time as "HH:MM:SS.mmm ", and ends it with a line break unless the text has one.
// Times come from px::CurrentClock(), so tests can run on virtual time. Lines are written whole with
// one append each, so threads and processes sharing a folder never interleave within a line.
// Log before StartUpLog or after CleanUpLog writes nothing. While a file is open, the crash
// handler (crash_handler.h) writes its line into it.
//
// The format follows the narrow printf of a Windows build: %s and %c take char text (UTF-8),
// %S, %C, %ls and %ws wide text; %ld and %lu are 32 bits; %I64d 64 bits.
#pragma once

#include "wintypes.h"

BOOL StartUpLog(LPCSTR folder);
void Log(LPCSTR format, ...);
void CleanUpLog();

// Debugger output goes to the log as one line (nothing while the log is off).
void OutputDebugStringW(LPCWSTR lpOutputString);
void OutputDebugStringA(LPCSTR lpOutputString);
inline void OutputDebugString(LPCWSTR text) { OutputDebugStringW(text); }
