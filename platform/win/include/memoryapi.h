// Named file mappings between the processes of one user: CreateFileMapping, OpenFileMapping,
// MapViewOfFile, UnmapViewOfFile (CloseHandle closes the mapping handle).
//
// A named mapping is a file in the per-user runtime folder (mappings/<name>; "Global\" and
// "Local\" prefixes are dropped), so another process of the same user opens the same memory.
// It lives until the handle that created it is closed; handles opened later keep working on the
// memory they opened. Only page-file mappings (hFile INVALID_HANDLE_VALUE) are supported.
#pragma once

#include "wintypes.h"

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

HANDLE CreateFileMapping(HANDLE hFile, LPVOID lpAttributes, DWORD flProtect, DWORD dwMaximumSizeHigh,
                         DWORD dwMaximumSizeLow, LPCWSTR lpName);
HANDLE OpenFileMapping(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);
