// What the layer's other parts share of the process calls: finding programs the way
// CreateProcess finds them, and running one for a bounded while.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "wintypes.h"

namespace px {

// The native program a Windows program name or path stands for, found as CreateProcess finds
// it (process.h); nullopt when there is none.
std::optional<std::string> FindProgramFile(const std::wstring& name);
// The executable of that name in a folder of $PATH.
std::optional<std::string> FindOnPath(const std::string& name);
// Splits a command line into its program, found as above, and its argument vector (the program's
// name as written first). An unquoted program path with blanks is tried at each blank, shortest
// first, as Windows does. ERROR_SUCCESS or ERROR_FILE_NOT_FOUND.
DWORD ParseCommandLine(const std::wstring& commandLine, std::string& program,
                       std::vector<std::wstring>& args);

struct BoundedRun {
    DWORD startError = ERROR_SUCCESS;  // the program did not start
    bool ended = false;                // it ended within the wait
    int status = 0;                    // its waitpid status when it ended
};
// Starts a program (no shell) and waits at most `waitMs` on px::CurrentClock() for its end. One
// still running then goes on by itself and is reaped when it ends. A quiet program's output goes
// to /dev/null.
BoundedRun RunWithin(const std::string& program, const std::vector<std::string>& args, DWORD waitMs,
                     bool quiet);

}  // namespace px
