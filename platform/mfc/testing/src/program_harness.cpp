/*
 * Runs AfxWinMain inside the test's process, on its own writable copy of the command line.
 */
#include "px_mfc_testing/program_harness.h"

#include <gtest/gtest.h>

namespace px::mfc::test {

int RunProgram(CWinApp& app, const std::wstring& commandLine) {
    // AfxWinMain takes no application argument, so with another object registered it would run
    // that one instead.
    if (AfxGetApp() != &app) {
        ADD_FAILURE() << "the program's application object is not the process's application";
        return -1;
    }
    std::wstring line = commandLine;  // AfxWinMain takes it writable, as WinMain does
    return AfxWinMain(::GetModuleHandle(nullptr), 0, line.data(), SW_SHOWNORMAL);
}

}  // namespace px::mfc::test
