// The main() of programs written in the framework: they define their application object and
// link this library, which hands the command line to AfxWinMain. What the programs write into
// the registry for the desktop (autostart, file association) reaches it through the bridges.
#include <string>

#include "afx_app.h"
#include "command_line.h"
#include "desktop_bridges.h"
#include "program_icon.h"

int main() {
    px::InstallDesktopBridges(px::win::ProgramIconPng);
    // As a Windows program gets it: what follows the program's name, without leading blanks.
    std::wstring arguments(px::SplitProgramWord(::GetCommandLineW()).rest);
    arguments.erase(0, arguments.find_first_not_of(L" \t"));
    return AfxWinMain(::GetModuleHandle(nullptr), 0, arguments.data(), SW_SHOWNORMAL);
}
