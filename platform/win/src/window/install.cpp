// Compiled into every program that links the window layer (an interface source of px_win):
// installs the window system into the message core before main() runs, so that the first
// CreateWindowEx already builds a full window.
namespace px::win {
void InstallWindowSystem();
}

namespace {
const bool g_windowSystemInstalled = (px::win::InstallWindowSystem(), true);
}
