// Private-profile INI files, with the semantics the suite relies on:
//  - sections and keys compare without case; the first of equal sections or keys counts;
//  - values lose the blanks around them and one pair of matching quotes; a default loses its
//    trailing blanks;
//  - a missing file reads as empty; writing creates the file, never its folder;
//  - a NULL key deletes the section, a NULL value deletes the key;
//  - files are read as UTF-8 or UTF-16LE with a byte-order mark and written as UTF-8.
// Several programs share Data\config.ini: every write re-reads the file under an advisory lock
// (flock on a hidden lock file beside it) and replaces it atomically (temporary file + rename),
// so no writer loses another's change and readers never see half a file. Refinement: a section,
// key or value that would break the file's lines (a line break, ']' in a section, '=' in a key)
// is refused with ERROR_INVALID_PARAMETER instead of being written.
#pragma once

#include "wintypes.h"

// Copies the value (or the default) into the buffer, cut to nSize - 1 characters when it does
// not fit; returns the number of characters copied, without the terminating NUL. Listing the
// sections or keys (a NULL section or key) is not offered: nothing in the suite asks for it,
// and such a call reads as the default.
DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                               LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
// The number the value starts with ("12abc" is 12, "abc" 0, "-5" -5 as UINT); nDefault when
// the key is missing or empty.
UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName);
BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName);

inline DWORD GetPrivateProfileString(LPCWSTR app, LPCWSTR key, LPCWSTR def, LPWSTR buffer, DWORD size,
                                     LPCWSTR file) {
    return GetPrivateProfileStringW(app, key, def, buffer, size, file);
}
inline UINT GetPrivateProfileInt(LPCWSTR app, LPCWSTR key, INT def, LPCWSTR file) {
    return GetPrivateProfileIntW(app, key, def, file);
}
inline BOOL WritePrivateProfileString(LPCWSTR app, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
    return WritePrivateProfileStringW(app, key, value, file);
}
