// Small functions the three programs share: bounded conversions between the wide text of the
// user interface and the 8-bit text of the device protocol, name and address checks, the
// program's folder, folder trees and the extraction of a value between two markers.
//
// None keeps state between calls; each may be called from any thread. Failures are told by
// the result alone, and a conversion that fails leaves its destination as it was, so a
// zero-filled fixed field stays empty rather than holding a cut text.
#pragma once

#include <cstddef>
#include <functional>

#include "cstring.h"
#include "wintypes.h"

// UTF-16 text to the system code page (UTF-8). FALSE, nothing written, when the text is NULL,
// when it is not valid text (a lone surrogate) or when its bytes with the terminator need more
// than `size` bytes.
BOOL WideToAnsi(LPSTR destination, int size, LPCWSTR source);
// System code page (UTF-8) to wide text. FALSE, nothing written, when the text is NULL, is not
// well-formed UTF-8, or needs more than `size` characters with its terminator.
BOOL AnsiToWide(LPWSTR destination, UINT size, LPCSTR source);
// UTF-8 text (network names in device replies) into a buffer of kUtf8ToWideSize characters,
// with the rules of AnsiToWide.
constexpr UINT kUtf8ToWideSize = 32;
BOOL Utf8ToWide(LPWSTR destination, LPCSTR source);

// TRUE when the host name resolves to an IPv4 address through the system resolver (a blocking
// call); NULL or longer than 255 characters is never looked up.
BOOL IsHostResolvable(LPCWSTR host);

// The first character of the name that may not be part of a device or group name
// (/ ? : \ % # ' * < > | "), 0 when there is none.
wchar_t FindIllegalNameChar(LPCWSTR name);
// The first character of a user name or password outside A-Z a-z 0-9 / + - _, 0 when none.
wchar_t FindDisallowedAccountChar(LPCWSTR text);
// Every character is 0-9; the empty text counts as digits.
BOOL IsDigitString(LPCWSTR text);

// Exactly four dot-separated decimal numbers of one or more digits, each at most 255.
BOOL IsValidIPv4(LPCWSTR text);
// The dotted address as one number, first part in the top byte; each part is read as a decimal
// number (as _wtoi reads it) and taken modulo 256. Does not validate: check with IsValidIPv4.
UINT IpStringToUInt(LPCWSTR text);
inline UINT StringToIp(LPCWSTR text) { return IpStringToUInt(text); }
// "%d.%d.%d.%d", top byte first.
CString IpToString(UINT address);

// The running program's folder with its trailing backslash ("C:\" in the volume table).
CString GetModuleDir();
inline CString GetAppPath() { return GetModuleDir(); }

// The file version in the version block of `path`, its most and least significant halves. TRUE
// only when the block's fixed part is there whole (52 bytes); FALSE leaves both as they were.
// Only the running program (as GetModuleFileName names it) has a block to read.
BOOL GetFileVersionNumbers(LPCWSTR path, DWORD& versionMS, DWORD& versionLS);

// Finds `startMarker` in `text` (without one the value starts at the text's start), then
// `endMarker` after it, and copies the bytes between into `destination` with a terminator.
// Returns the position of the end marker in `text`; NULL, the destination untouched, when the
// text or a marker is missing or the value with its terminator needs more than `capacity`.
const char* ExtractBetween(const char* text, const char* startMarker, char* destination, size_t capacity,
                           const char* endMarker);

// Creates the folder that ends at the path's last separator ('/' when the path has one, else
// '\') and every missing folder above it, the first component (the drive) excepted. TRUE when
// that folder exists as a directory at the end.
BOOL CreateDirectoryTree(LPCWSTR path);
// Deletes the folder and everything below it. Symbolic links are removed as links, never
// followed, and a path that is itself a link is refused, so nothing outside the folder's own
// tree is touched. TRUE when the folder itself was removed.
BOOL DeleteDirectoryTree(LPCWSTR path);

struct stat;

// What a guarded tree delete asks as it goes (either may be empty).
struct TreeDeleteGuard {
    // Asked before each entry: true ends the walk at once, leaving the rest in place.
    std::function<bool()> stopRequested;
    // Asked for each regular file (never for folders or links), given as its status and its
    // name in the open folder being emptied (for openat): true keeps the file, and with it the
    // folders above it.
    std::function<bool(int folder, const char* name, const struct stat& file)> keepFile;
};
// DeleteDirectoryTree that can be stopped midway and spares the files the guard keeps. TRUE
// only when the folder itself was removed.
BOOL DeleteDirectoryTree(LPCWSTR path, const TreeDeleteGuard& guard);
