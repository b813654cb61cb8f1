// Version numbers of the suite's programs.
//
// A version "a.b.c.d" (each part 0 to 255, a at most 127) is the number
// a << 24 | b << 16 | c << 8 | d, so numbers order as the versions do. Every program of the
// suite carries the build's version, the project version compiled in.
#pragma once

#include <string>

#include "wintypes.h"

class ZUVersion {
public:
    // The version of the running program when the path is NULL or names it (as GetModuleFileName
    // does); 0 for any other file, whose version this layer cannot read.
    static LONG GetFileVersion(LPCWSTR path);
    // Text to number; 0 for a text that is no version of one to four parts.
    static LONG ConverseVersion(LPCWSTR text);
    // Number to "a.b.c.d".
    static std::wstring ConverseVersion(LONG version);
};
