// The main() of programs written in the framework: they define their application object and
// link this library, which hands the command line to AfxWinMain.
#include <string>

#include "afx_app.h"
#include "command_line.h"

int main() {
    // As a Windows program gets it: what follows the program's name, without leading blanks.
    std::wstring arguments(px::SplitProgramWord(::GetCommandLineW()).rest);
    arguments.erase(0, arguments.find_first_not_of(L" \t"));
    return AfxWinMain(::GetModuleHandle(nullptr), 0, arguments.data(), SW_SHOWNORMAL);
}
