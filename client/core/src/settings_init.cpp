/*
 * Prepares the settings at start: defaults first, stored values over them, then corrections for
 * the drives and autorun state found on this machine. The corrected values are not written back to
 * the database here.
 */
#include "core/settings_init.h"

#include <cwctype>

#include "core/autorun.h"
#include "core/device_events.h"
#include "core/sqlite_helper.h"
#include "fileapi.h"
#include "profile.h"

namespace {

constexpr int kDriveLetters = 26;

bool DriveExists(wchar_t letter) {
    const wchar_t upper = static_cast<wchar_t>(towupper(letter));
    // The range test comes first and keeps the shift within 0 to 25; D tests bit 3.
    return upper >= L'A' && upper <= L'Z' && (GetLogicalDrives() >> (upper - L'A') & 1);
}

}  // namespace

wchar_t DefaultSettingsDrive() {
    wchar_t found = 0;
    const DWORD drives = GetLogicalDrives();
    for (int i = 0; i < kDriveLetters; ++i) {
        if (!(drives >> i & 1)) continue;
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', 0};
        const UINT type = GetDriveType(root);
        // The loop runs on, so the last suitable drive wins: fixed C and E give E.
        if (type == DRIVE_FIXED || type == DRIVE_REMOTE || type == DRIVE_REMOVABLE) found = root[0];
    }
    return found;
}

void InitLocalSettings(SoftConfig& config, LocalSettings& local, LPCWSTR iniFile) {
    const wchar_t drive = DefaultSettingsDrive();
    config = SoftConfig();
    local = LocalSettings();
    // Set before loading, so a stored folder can replace it.
    if (drive != 0) config.captureDir.Format(L"%c:\\Snapshot\\", drive);
    CSQLiteHelper::LoadSoftConfig(config, local);

    local.startWithSystem = IsAutoRunSet();
    if (local.startWithSystem) SetAutoRun();

    CString disks;
    // Order is kept, and characters that are no letters drop out too.
    for (int i = 0; i < config.recordDisks.GetLength(); ++i)
        if (DriveExists(config.recordDisks[i])) disks += config.recordDisks[i];
    config.recordDisks = disks;

    if (!config.captureDir.IsEmpty() && !DriveExists(config.captureDir[0]) && drive != 0)
        config.captureDir.SetAt(0, drive);

    SetClientResendFlag(GetPrivateProfileInt(L"client", L"Resend", 1, iniFile) == 1);
}
