// printf-style formatting of wide text with the conventions of a Unicode Windows build,
// which differ from the C library's wide printf on Linux:
//   %s %c       take wide arguments (wchar_t*, wchar_t); %hs %hc %S %C take narrow ones
//               (char* as UTF-8, char); %ls %lc %ws %wc are wide as well;
//   %ld %lu %lx take 32-bit arguments (LONG, DWORD), since `long` is 32 bits there;
//   %I64d %I64u %I64x take 64-bit arguments, %I32d 32-bit ones, %Id/%Iu pointer-sized ones.
// A null string argument prints "(null)". %n is not supported and prints nothing.
#pragma once

#include <cstdarg>
#include <string>

namespace px {

std::wstring FormatWide(const wchar_t* format, ...);
std::wstring FormatWideV(const wchar_t* format, va_list args);

}  // namespace px
