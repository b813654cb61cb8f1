// Where the suite's Windows paths live on this machine.
//
// The system's code builds Windows paths ("D:\Record\Manual\...", "C:\Data\config.ini") and keeps
// them in its files and logs; they are translated here, at the file-system boundary:
//  - The program folder is the folder of the executable when it is writable (a build tree or a
//    portable install); otherwise a per-user folder, $XDG_DATA_HOME/surveillance-suite/program,
//    seeded with the data files of the read-only install. GetModuleFileName names the program
//    as "<its drive>:\<name>.exe" inside it.
//  - A volume table maps drive letters to directories: by default C: is the program folder, D:
//    the folder "recordings" beside it and H: the user's home (where the documents folder of
//    SHGetFolderPath lies). Data/volumes.ini in the program folder changes that, one key per
//    letter in the section [Volumes] ("E=/mnt/disk2"; a relative directory is taken from the
//    program folder; an empty value removes the letter).
//  - '\' and '/' separate components; ".." never climbs above a drive's root. Each component is
//    matched without case against what exists, and a missing one is created with the case the
//    caller wrote. Relative paths start at the current directory. A path that begins with '/'
//    is already native (a file named on the command line by the desktop).
#pragma once

#include <string>
#include <string_view>

namespace px {

// Native, UTF-8, without a trailing slash.
std::string ProgramFolder();

// Uses `folder` as the program folder from now on and reads the volume table anew from its
// Data/volumes.ini. For tests that run on temporary trees; the programs never call it.
void SetProgramFolder(const std::string& folder);

// The directory of a drive letter; empty when the letter has no volume.
std::string VolumeDirectory(wchar_t letter);

// The native path of a Windows path (wide, or 8-bit in the system code page). Empty, with the
// last error set, when the path cannot be translated: a drive without a volume or a UNC path.
std::string NativePath(std::wstring_view windowsPath);
std::string NativePath(std::string_view windowsPath);
inline std::string NativePath(const wchar_t* windowsPath) {
    return NativePath(std::wstring_view(windowsPath ? windowsPath : L""));
}
inline std::string NativePath(const char* windowsPath) {
    return NativePath(std::string_view(windowsPath ? windowsPath : ""));
}

// The Windows path of a native absolute path, the inverse of nativePath: the drive whose folder
// holds it most closely, then the rest ("X:\" for a drive's root). What exists of the path is
// resolved first (links, "." and ".."), so a path maps by where it really lies. Empty when the
// path is relative or lies outside every volume.
std::wstring WindowsPath(std::string_view native);

// $HOME, or the password database's home folder without it.
std::string UserHome();
// $XDG_CONFIG_HOME, or ~/.config.
std::string UserConfigHome();
// $XDG_DATA_HOME, or ~/.local/share.
std::string UserDataHome();

}  // namespace px
