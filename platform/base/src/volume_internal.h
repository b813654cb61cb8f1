// What the file, process and profile calls share about the volume table beyond volumes.h.
#pragma once

#include <optional>
#include <string>

#include "wintypes.h"

namespace px {

// The folder of the running executable (differs from the program folder when the install is
// read-only) and the executable's file name.
std::string InstallFolder();
std::string ExecutableName();

// Fills a per-user program folder from a read-only install: folders and non-executable files
// that it lacks. Files already there are the user's and stay as they are.
void SeedProgramFolder(const std::string& install, const std::string& folder);

// The Windows form ("D:\a\b") of a native absolute path inside a volume, using the volume whose
// directory holds it most closely.
std::optional<std::wstring> WindowsPathOf(const std::string& native);

// The Win32 error for an errno of a call on `native`; ENOENT tells a missing file from a missing
// folder as Windows does.
DWORD Win32Error(int err, const std::string& native = {});

}  // namespace px
