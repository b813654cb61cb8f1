// Starting with the system: the value "Surveillance" under HKEY_LOCAL_MACHINE
// Software\Microsoft\Windows\CurrentVersion\Run names the program; the desktop bridge of the
// registry turns it into an autostart entry of the desktop.
#pragma once

#include "wintypes.h"

// Writes the value with the running program's full path (creating the key when the registry
// has none yet).
void SetAutoRun();
// Deletes the value; nothing when it is not there.
void RemoveAutoRun();
// Whether the value is there: the settings' "start with the system" at start-up (the field is
// not stored elsewhere, so the value itself is the setting).
BOOL IsAutoRunSet();
