// Compiled into every program that links the window layer (an interface source of px_win).
// Libraries under the window layer keep allocations for the life of the process: fontconfig
// its configuration and font caches, and the D-Bus library that SDL's video subsystem loads.
// The leak checker of sanitizer builds is told so, rather than failing every program that
// draws text or opens a window.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
