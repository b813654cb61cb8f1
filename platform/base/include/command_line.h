// The command line of the running program as a Windows program sees it, and its splitting.
//
// Splitting follows the Windows C runtime: blanks and tabs separate arguments; double quotes
// group blanks; 2n backslashes before a double quote give n backslashes and the quote groups,
// 2n + 1 give n backslashes and a literal quote; other backslashes are literal; "" inside a
// group is a literal quote. The first word, the program name, takes no escapes: it runs to the
// next double quote when it starts with one, else to the first blank.
//
// GetCommandLineW rebuilds that text from the process's argument vector: the program as its
// Windows path (GetModuleFileName) in double quotes, then each argument, quoted where it needs
// it (an empty one, or one holding blanks, tabs or double quotes), so that splitting the text
// gives the arguments back unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "wintypes.h"

// Local memory is handed out by address: the only local block is the vector CommandLineToArgvW
// returns.
using HLOCAL = void*;

// The same text for the life of the process.
LPWSTR GetCommandLineW();
// The words of lpCmdLine (the first by the program-name rule), as one block that LocalFree
// releases; *pNumArgs receives the count. An empty text gives the running program's path alone.
// NULL with ERROR_INVALID_PARAMETER when pNumArgs is NULL.
LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs);
// NULL on success (NULL itself is accepted).
HLOCAL LocalFree(HLOCAL hMem);

inline LPWSTR GetCommandLine() { return GetCommandLineW(); }

namespace px {

// Every word of `text` by the C-runtime rules (no program-name rule).
std::vector<std::wstring> SplitArguments(std::wstring_view text);
// The program name of a command line (leading blanks skipped) and the rest of the text after
// it; `quoted` tells whether the name was in double quotes.
struct ProgramWord {
    std::wstring name;
    std::wstring_view rest;
    bool quoted = false;
};
ProgramWord SplitProgramWord(std::wstring_view commandLine);
// The program name and then the arguments: what a started program's C runtime makes of its
// command line.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);
// One argument written so that SplitArguments gives it back.
std::wstring QuoteArgument(std::wstring_view argument);

}  // namespace px
