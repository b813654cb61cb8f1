/*
 * Puts edited local settings into force: it replaces the live ones, stores and logs them, then has
 * the frame and the autorun entry follow. The old values are copied first, since comparing them
 * decides whether streams and retention need action. A failed store is reported but stops nothing,
 * so the edited settings still apply to the running program and the result tells only whether they
 * were stored.
 */
#include "core/settings_accept.h"

#include <cwctype>

#include "common/language.h"
#include "core/app_message.h"
#include "core/autorun.h"
#include "core/device_registry.h"
#include "core/sqlite_helper.h"
#include "log.h"

namespace {

bool HoldsDrive(const CString& disks, wchar_t drive) {
    for (int i = 0; i < disks.GetLength(); ++i)
        if (towupper(disks[i]) == towupper(drive)) return true;
    return false;
}

}  // namespace

BOOL AcceptLocalSettings(SoftConfig& soft, LocalSettings& local, const SoftConfig& editedSoft,
                         const LocalSettings& editedLocal, wchar_t recordDrive, const CString& user,
                         int64_t now, IAcceptedSettings& frame) {
    const SoftConfig oldSoft = soft;
    const LocalSettings oldLocal = local;
    soft = editedSoft;
    local = editedLocal;
    const BOOL stored = CSQLiteHelper::SaveSoftConfig(soft, local);
    if (!stored) {
        Log("Local settings not stored");
        ShowAppMessage(kTextStoreOperationFailed);
    }
    frame.SetLockMinutes(local.lockMinutes);

    const CString type = LoadLangString(kLogTypeModify);
    const OperLogRecord record{now, user, type, type + L" " + LoadLangString(kTextLocalConfig)};
    frame.AddLogListItem(record);
    StoreOperLog(record);

    if (local.startWithSystem)
        SetAutoRun();
    else
        RemoveAutoRun();
    if (local.watchdogOn)
        frame.StartGuardian();
    else
        frame.StopGuardian();

    // Streams stay untouched only if the setting was on before and after with the same layout.
    const bool streamsKept = local.mainAndSubStream && oldLocal.mainAndSubStream &&
                             local.mainStreamLayout == oldLocal.mainStreamLayout;
    if (!streamsKept) frame.UpdateStreams();
    if (soft.recordRetentionDays != oldSoft.recordRetentionDays) frame.RetentionChanged();
    // With "DE" listed and F in use, recording moves to D; an empty list moves nothing.
    if (!soft.recordDisks.IsEmpty() && !HoldsDrive(soft.recordDisks, recordDrive))
        frame.MoveRecordDrive(soft.recordDisks[0]);
    return stored;
}
