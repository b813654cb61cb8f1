// A registry store: the keys and values the suite writes, in one per-user file,
// $XDG_CONFIG_HOME/surveillance-suite/registry (~/.config when the variable is not set).
// HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT all live there: nothing here needs
// rights beyond the user's. Writes re-read the file under an advisory lock and replace it
// atomically, so several programs of the suite share it safely.
#pragma once

#include <functional>
#include <string>

#include "wintypes.h"

using REGSAM = DWORD;
using PHKEY = HKEY*;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr LONG ERROR_KEY_DELETED = 1018;

// Key paths and value names compare without case. Results are Win32 error codes.
LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD reserved, LPWSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                     LPDWORD lpdwDisposition);
LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD reserved, DWORD dwType, const BYTE* lpData,
                    DWORD cbData);
// With lpData NULL only the size is reported; a buffer too small gives ERROR_MORE_DATA and the
// size needed in *lpcbData.
LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData);
LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
LONG RegCloseKey(HKEY hKey);

inline LONG RegCreateKeyEx(HKEY key, LPCWSTR sub, DWORD reserved, LPWSTR cls, DWORD options, REGSAM sam,
                           const SECURITY_ATTRIBUTES* sa, PHKEY result, LPDWORD disposition) {
    return RegCreateKeyExW(key, sub, reserved, cls, options, sam, sa, result, disposition);
}
inline LONG RegOpenKeyEx(HKEY key, LPCWSTR sub, DWORD options, REGSAM sam, PHKEY result) {
    return RegOpenKeyExW(key, sub, options, sam, result);
}
inline LONG RegSetValueEx(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
    return RegSetValueExW(key, name, reserved, type, data, size);
}
inline LONG RegQueryValueEx(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                            LPDWORD size) {
    return RegQueryValueExW(key, name, reserved, type, data, size);
}
inline LONG RegDeleteValue(HKEY key, LPCWSTR name) { return RegDeleteValueW(key, name); }

namespace px {

// Told after every value set or deleted, with the key's full path ("HKEY_LOCAL_MACHINE\...")
// and the value's name; where the desktop has an equivalent of a value (an autostart entry, a
// file association) the programs keep it in step from here.
using RegistryObserver = std::function<void(const std::wstring& keyPath, const std::wstring& valueName)>;
void SetRegistryObserver(RegistryObserver observer);

}  // namespace px
