// Bounded conversions between wide text and 8-bit text in the system code page (UTF-8).
//
// Both write into a buffer of the given size and never past it. A text that does not fit
// whole, with its terminator, is refused: the buffer then holds the empty text and the result
// is FALSE, so a fixed field is never filled with a cut text. A NULL text is refused alike.
#pragma once

#include "wintypes.h"

class ZUString {
public:
    // size in bytes
    static BOOL SafeW2A(LPSTR target, int size, LPCWSTR text);
    // size in characters
    static BOOL SafeA2W(LPWSTR target, int size, LPCSTR text);
};
