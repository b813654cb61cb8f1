// The program's resources: the table of compiled dialogs, menus, strings, accelerators, tool
// bars, pictures and version that each program carries, and the calls that find them.
//
// A program's .pxrc files are compiled at build time by tools/pxrc into one source whose table
// registers itself when the program starts (px::RegisterProgramResources). The program's
// instance handle (GetModuleHandle(NULL), px::kProgramInstance) names that table; 0 names it
// too where the calls take a module. Raw resource bytes have the layouts in resource_layout.h.
// Registering the table also installs the loader behind CString::LoadString.
#pragma once

#include <cstddef>

#include "wintypes.h"

// Resource names and types are small integers passed as pointers, or texts.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
inline bool IS_INTRESOURCE(LPCWSTR p) { return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0; }

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_TOOLBAR MAKEINTRESOURCE(241)
#define VS_VERSION_INFO 1

constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;

using HRSRC = uint32_t;

// NULL gives the program's instance; any other name fails with ERROR_MOD_NOT_FOUND (the shared
// libraries of the suite carry no resources).
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
inline HMODULE GetModuleHandle(LPCWSTR name) { return GetModuleHandleW(name); }

// Names and types: MAKEINTRESOURCE ids, "#123", or texts compared without case ("PNG").
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
inline HRSRC FindResource(HMODULE module, LPCWSTR name, LPCWSTR type) {
    return FindResourceW(module, name, type);
}
// The bytes live as long as the program: LoadResource/LockResource hand them out, nothing
// needs freeing (FreeResource returns FALSE, as it does for resources on Windows).
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);
// Every name of one type, in ascending id order; the callback returns FALSE to stop.
using ENUMRESNAMEPROCW = BOOL (*)(HMODULE hModule, LPCWSTR lpType, LPWSTR lpName, LONG_PTR lParam);
BOOL EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc, LONG_PTR lParam);
inline BOOL EnumResourceNames(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR lParam) {
    return EnumResourceNamesW(module, type, proc, lParam);
}

// Copies string `uID` (cut to cchBufferMax - 1 characters, NUL-terminated) and returns its length;
// 0 when there is no such string. cchBufferMax 0 stores a pointer to the read-only text, valid for
// the program's life and not NUL-terminated, in *(LPWSTR*)lpBuffer.
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
inline int LoadString(HINSTANCE instance, UINT id, LPWSTR buffer, int max) {
    return LoadStringW(instance, id, buffer, max);
}

// The version block of the running program (its VERSIONINFO resource). Other files have none:
// size 0 with ERROR_RESOURCE_DATA_NOT_FOUND. VerQueryValue answers the root block "\" only.
struct VS_FIXEDFILEINFO {
    DWORD dwSignature = 0;
    DWORD dwStrucVersion = 0;
    DWORD dwFileVersionMS = 0;
    DWORD dwFileVersionLS = 0;
    DWORD dwProductVersionMS = 0;
    DWORD dwProductVersionLS = 0;
    DWORD dwFileFlagsMask = 0;
    DWORD dwFileFlags = 0;
    DWORD dwFileOS = 0;
    DWORD dwFileType = 0;
    DWORD dwFileSubtype = 0;
    DWORD dwFileDateMS = 0;
    DWORD dwFileDateLS = 0;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);
DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);
inline DWORD GetFileVersionInfoSize(LPCWSTR file, LPDWORD handle) {
    return GetFileVersionInfoSizeW(file, handle);
}
inline BOOL GetFileVersionInfo(LPCWSTR file, DWORD handle, DWORD len, LPVOID data) {
    return GetFileVersionInfoW(file, handle, len, data);
}
inline BOOL VerQueryValue(LPCVOID block, LPCWSTR sub, LPVOID* out, UINT* len) {
    return VerQueryValueW(block, sub, out, len);
}

namespace px {

constexpr HINSTANCE kProgramInstance = 0x00010000;

// One compiled resource: type (a MAKEINTRESOURCE id or a name such as L"PNG"), id, bytes.
struct ResourceEntry {
    LPCWSTR type;
    UINT id;
    const void* data;
    DWORD size;
};

// Adds compiled resources to the program's table (the generated source calls it once at
// start-up). An entry whose type and id are already in the table is refused and the result is
// false; the others are added.
bool RegisterProgramResources(const ResourceEntry* entries, size_t count);

// The resource behind a handle from FindResource, or null.
const ResourceEntry* ResourceOf(HRSRC resource);
// The resource whose bytes start at `data` (what LockResource gave), or null.
const ResourceEntry* ResourceAt(const void* data);

}  // namespace px
