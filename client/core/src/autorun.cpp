/*
 * Keeps the program's entry in the machine-wide Run key. The presence of that one value is the
 * whole autostart state: the query tests only that it exists, not which path it holds.
 */
#include "core/autorun.h"

#include <cwchar>

#include "fileapi.h"
#include "registry.h"

namespace {

constexpr LPCWSTR kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr LPCWSTR kValueName = L"Surveillance";

}  // namespace

void SetAutoRun() {
    wchar_t program[MAX_PATH] = {};
    const DWORD length = GetModuleFileName(0, program, MAX_PATH);
    // A result of MAX_PATH means the path was cut, so it is refused rather than registered
    // truncated.
    if (length == 0 || length >= MAX_PATH) return;
    HKEY key = 0;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                       nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // The size is in bytes and counts the terminating zero, which REG_SZ data includes.
    RegSetValueEx(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(program),
                  static_cast<DWORD>((length + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void RemoveAutoRun() {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValue(key, kValueName);
    RegCloseKey(key);
}

BOOL IsAutoRunSet() {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return FALSE;
    const bool present =
        RegQueryValueEx(key, kValueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return present ? TRUE : FALSE;
}
