// Conversions between wide text (wchar_t, one Unicode code point per unit on Linux) and the
// 8-bit "system code page", which is UTF-8 everywhere in this suite.
//
// The Windows calls keep their names, arguments and results, with one refinement the suite
// relies on: a conversion that does not fit its output buffer fails with
// ERROR_INSUFFICIENT_BUFFER and writes nothing, so a fixed field is never left half-filled.
// Malformed UTF-8 decodes to U+FFFD per maximal invalid subsequence; wide units that are not
// Unicode scalar values (lone surrogates, values above U+10FFFF) encode as U+FFFD. A valid
// surrogate pair in wide text (text widened unit by unit from UTF-16) encodes as the one
// character it stands for.
#pragma once

#include <string>
#include <string_view>

#include "wintypes.h"

// Both name the same UTF-8 code page here.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

using LPBOOL = BOOL*;

// cbMultiByte == -1: lpMultiByteStr is NUL-terminated and the terminator is converted too.
// cchWideChar == 0: nothing is written; the result is the number of wide units needed.
// Returns the number of wide units written (or needed), 0 on failure (see GetLastError).
int MultiByteToWideChar(UINT codePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);

// cchWideChar == -1: lpWideCharStr is NUL-terminated and the terminator is converted too.
// cbMultiByte == 0: nothing is written; the result is the number of bytes needed.
// lpDefaultChar must be NULL (as for CP_UTF8 on Windows: every character is representable);
// *lpUsedDefaultChar, when given, tells whether a unit was replaced by U+FFFD.
int WideCharToMultiByte(UINT codePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

namespace px {

// Whole-string conversions with the same replacement rules as the calls above.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

}  // namespace px
