// A program run in the test's process as its main() runs it: the test makes the program's
// application object (its own CWinApp class, with its InitInstance), sets up what the program
// meets (program folder, clock, a DialogDriver for the dialogs it shows modally, message-box and
// chooser scripts), and runs it.
#pragma once

#include <string>

#include "afxwin.h"

namespace px::mfc::test {

// AfxWinMain with `commandLine` on this thread: InitInstance, the message loop when it goes on,
// then ExitInstance. Returns the program's exit code; the test fails when `app` is not the
// process's application object.
int RunProgram(CWinApp& app, const std::wstring& commandLine = L"");

}  // namespace px::mfc::test
