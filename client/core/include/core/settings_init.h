// The settings block as the main window starts with it (its creation calls this once).
#pragma once

#include "core/settings.h"
#include "wintypes.h"

// The recording default: the last drive, in letter order, that is fixed, remote or removable;
// 0 when there is none.
wchar_t DefaultSettingsDrive();

// Defaults (the snapshot folder "X:\Snapshot\" on the default drive), the stored values over
// them, "start with the system" from the autostart value itself (applied again, so a moved
// program is found), the record disks reduced to drives that exist (in their order), the
// snapshot folder moved to the default drive when its own drive is gone, and the process's
// resend flag from [client] "Resend" of `iniFile` (1 when missing).
void InitLocalSettings(SoftConfig& config, LocalSettings& local, LPCWSTR iniFile);
