// Starting programs: CreateProcess, WinExec and ShellExecute on posix_spawn.
//
// The command line is split into an argument vector by the Windows rules (quotes group blanks,
// backslashes escape only before a quote, "" inside quotes is a quote) and handed over without
// a shell, so '&', ';' or '$' in an argument mean nothing. The program is a Windows path
// translated as every other (volumes.h); "Name.exe" is also found as "Name", and a program of
// the program folder is also looked up in the folder of the running executable (a read-only
// install keeps its programs there). An unquoted program path with blanks is tried prefix by
// prefix, as Windows does. A bare name is looked up in the program folder, the executable's
// folder and PATH. Started processes form sessions of their own, and every child is reaped
// when it ends, whether or not anyone keeps its handle.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kernel_object.h"
#include "wintypes.h"

constexpr DWORD STARTF_USESHOWWINDOW = 0x1;
constexpr UINT SE_ERR_NOASSOC = 31;

struct STARTUPINFOW {
    DWORD cb = 0;
    LPWSTR lpReserved = nullptr;
    LPWSTR lpDesktop = nullptr;
    LPWSTR lpTitle = nullptr;
    DWORD dwX = 0;
    DWORD dwY = 0;
    DWORD dwXSize = 0;
    DWORD dwYSize = 0;
    DWORD dwXCountChars = 0;
    DWORD dwYCountChars = 0;
    DWORD dwFillAttribute = 0;
    DWORD dwFlags = 0;
    WORD wShowWindow = 0;
    WORD cbReserved2 = 0;
    LPBYTE lpReserved2 = nullptr;
    HANDLE hStdInput = 0;
    HANDLE hStdOutput = 0;
    HANDLE hStdError = 0;
};
using STARTUPINFO = STARTUPINFOW;
using LPSTARTUPINFOW = STARTUPINFOW*;

// hProcess and hThread are kernel handles (CloseHandle); both become signalled when the process
// ends. dwThreadId is the process id: a Linux process has no separate id for its first thread.
struct PROCESS_INFORMATION {
    HANDLE hProcess = 0;
    HANDLE hThread = 0;
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// lpEnvironment must be NULL (the child inherits the environment); anything else fails with
// ERROR_NOT_SUPPORTED. Window and console settings of lpStartupInfo concern windows of the
// child and are its own business.
BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                    LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                    BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                    LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);
// Greater than 31 on success; ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND or 0 otherwise.
UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow);
// Verbs NULL, "open" and "explore". A URL, a folder or a document opens with xdg-open; a program
// (".exe") starts with lpParameters. Greater than 32 on success; ERROR_FILE_NOT_FOUND for a
// missing file, SE_ERR_NOASSOC when there is no xdg-open, when it finds no program for the
// target or when the verb is another. xdg-open is given up to two seconds (on px::CurrentClock)
// to say how it went; one still running then counts as opened.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                        LPCWSTR lpDirectory, INT nShowCmd);

inline BOOL CreateProcess(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                          LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                          LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                          LPPROCESS_INFORMATION processInformation) {
    return CreateProcessW(application, commandLine, processAttributes, threadAttributes, inheritHandles,
                          creationFlags, environment, currentDirectory, startupInfo, processInformation);
}
inline HINSTANCE ShellExecute(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                              LPCWSTR directory, INT show) {
    return ShellExecuteW(hwnd, operation, file, parameters, directory, show);
}

namespace px {

// A start of a program or document as the caller asked for it, before any lookup.
struct LaunchRequest {
    enum class Kind { kShellExecute, kCreateProcess, kWinExec };
    Kind kind = Kind::kShellExecute;
    std::wstring verb;        // ShellExecute: NULL reads as "open"
    std::wstring file;        // the program, document, folder or URL as given
    std::wstring parameters;  // ShellExecute's parameters
    std::wstring directory;
    std::vector<std::wstring> argv;  // the argument vector by the C-runtime rules
};

// For tests (the shell and process recorder): with a hook installed, CreateProcess, WinExec and
// ShellExecute hand each request to it and start nothing, reporting success (CreateProcess gives
// handles of a process that has already ended). An empty hook restores starting.
void SetLaunchHook(std::function<void(const LaunchRequest&)> hook);

}  // namespace px
