// The desktop's equivalents of what the programs write into the registry. The autostart value
// under ...\CurrentVersion\Run (of HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE) becomes an XDG
// autostart entry in $XDG_CONFIG_HOME/autostart; the ".h265" file association (its keys under
// HKEY_CLASSES_ROOT) becomes a desktop entry and a shared-mime-info type in $XDG_DATA_HOME,
// with the type's default opener in $XDG_CONFIG_HOME/mimeapps.list. The bridges follow the
// registry as it changes, so deleting a value removes its equivalent.
//
// Programs are named by their native paths (found as CreateProcess finds them); a value whose
// program is not there, or whose text cannot be written into an entry safely (a line break, a
// name that is not UTF-8), gives no entry, and an older one goes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace px {

// The running program's icon at a shell icon index (0 the first icon of the program, a negative
// index the icon of that resource id) as a PNG file; empty when there is none.
using ProgramIconPng = std::function<std::vector<uint8_t>(int index)>;

// Installs the bridges as the registry's observer (px::SetRegistryObserver). The association's
// icon comes from `iconPng` when the icon value names the running program.
void InstallDesktopBridges(ProgramIconPng iconPng);

}  // namespace px
