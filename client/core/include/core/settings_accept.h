// What follows an OK of the local settings dialog: the main window's settings block takes the
// edited copy and the rest of the program follows it.
#pragma once

#include <cstdint>

#include "core/oper_log.h"
#include "core/settings.h"
#include "cstring.h"
#include "wintypes.h"

// Texts of the step (string ids).
constexpr UINT kTextLocalConfig = 136;  // "本地配置"

// What the main window does for it.
class IAcceptedSettings {
public:
    virtual ~IAcceptedSettings() = default;
    virtual void AddLogListItem(const OperLogRecord& record) = 0;
    // The automatic lock's time (IdleLock::SetLockMinutes).
    virtual void SetLockMinutes(int minutes) = 0;
    virtual void StartGuardian() = 0;
    virtual void StopGuardian() = 0;
    // The panes choose every viewed device's stream again.
    virtual void UpdateStreams() = 0;
    // The record retention changed: the disk check may act on it at once.
    virtual void RetentionChanged() = 0;
    // A new current record drive, and every running recording restarted on it.
    virtual void MoveRecordDrive(wchar_t drive) = 0;
};

// `soft` and `local` (the main window's block) take the edited copy; the store keeps it (a
// refusal is shown, string 235, and logged: the settings still apply to this run); the
// operation log gets the change (type 155, by `user` at `now`); autostart and the watchdog
// follow their settings; the streams are chosen again unless main and sub stream together stay
// on with the same tile limit; a changed record retention is told; when `recordDrive` is not
// among the record disks, the first of them becomes the record drive. FALSE when the store
// refused.
BOOL AcceptLocalSettings(SoftConfig& soft, LocalSettings& local, const SoftConfig& editedSoft,
                         const LocalSettings& editedLocal, wchar_t recordDrive, const CString& user,
                         int64_t now, IAcceptedSettings& frame);
