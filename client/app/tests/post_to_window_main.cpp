// A second process for the frame's tests: posts message `argv[2]` (a number) to the window
// titled `argv[1]` of another process, as a peer program would. Exit status 0 once posted.
#include <cstdlib>

#include "codepage.h"
#include "win_display.h"
#include "winuser.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    px::win::SelectDisplayBackend("headless");
    const HWND target = FindWindow(nullptr, px::FromUtf8(argv[1]).c_str());
    if (!target) return 3;
    return PostMessage(target, static_cast<UINT>(std::strtoul(argv[2], nullptr, 0)), 0, 0) ? 0 : 4;
}
