// Where the choosers open: the folder the caller names, else where the running program's last
// pick was (one place for the open, save and folder choosers alike), else the user's documents
// folder. A candidate counts only when it is a folder in a volume.
#pragma once

#include <string>

namespace px::win::choosers {

// The location to show first (a Windows path; empty for the list of drives).
std::wstring StartFolder(const std::wstring& callerFolder);
// A chooser ended with a pick: the folder of the chosen files, or the chosen folder.
void RememberPick(const std::wstring& folder);

}  // namespace px::win::choosers
