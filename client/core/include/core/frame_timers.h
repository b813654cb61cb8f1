// The main window's periodic jobs that need no window: the automatic screen lock after the
// operator's idle time, and the recording schedules' tick.
#pragma once

#include <cstdint>
#include <vector>

#include "core/registry_references.h"
#include "winclock.h"
#include "wintypes.h"

// Timers of the main window.
constexpr UINT_PTR kTimerSaveDisplay = 5001;  // log purge and display state
constexpr UINT kSaveDisplayPeriodMs = 1800000;
constexpr UINT_PTR kTimerDiskCheck = 5002;
constexpr UINT kDiskCheckPeriodMs = 4000;
constexpr UINT_PTR kTimerSchedule = 5003;
constexpr UINT kSchedulePeriodMs = 10000;
constexpr UINT_PTR kTimerGuardian = 5004;  // the watchdog's heartbeat
constexpr UINT kGuardianPeriodMs = 10000;
constexpr UINT_PTR kTimerLoad = 5005;
constexpr UINT kLoadPeriodMs = 1000;
constexpr UINT_PTR kTimerAutoLock = 5006;
constexpr UINT kAutoLockPeriodMs = 4000;

// The automatic lock: the operator's idle time (since the last left click or key) on the clock,
// the lock time in effect, and whether a lock dialog shows. The main window starts timer
// kTimerAutoLock at its creation with the stored lock minutes, resets the idle time from its
// input hooks and asks Tick() on every timer message.
class IdleLock {
public:
    explicit IdleLock(px::Clock& clock = px::CurrentClock());

    // 0: no automatic lock; negative values count as 0.
    void SetLockMinutes(int minutes);
    int LockMinutes() const { return minutes_; }

    // Input from the operator: the idle time starts again.
    void ResetIdle();
    uint64_t IdleMilliseconds() const;

    // The timer's tick: TRUE when the lock dialog is to be shown now (the lock time is set, the
    // operator has been idle for minutes x 60 000 ms and no lock dialog shows); the lock then
    // counts as showing until EndLock.
    BOOL Tick();
    // The lock command: FALSE while a lock dialog shows already, else as Tick's TRUE.
    BOOL BeginLock();
    // The lock dialog has gone: the idle time starts again.
    void EndLock();
    BOOL IsLocked() const { return locked_; }

private:
    px::Clock& clock_;
    int minutes_ = 0;
    uint64_t lastInput_;
    BOOL locked_ = FALSE;
};

// Whether the schedule `scheduleId` records in the quarter hour of the local time `now`; FALSE
// for a schedule that is not in the list.
BOOL IsScheduledNow(const std::vector<ScheduleTable>& schedules, int scheduleId, const SYSTEMTIME& now);

// How the schedule tick records: through the video panes, as the program's own act.
class IScheduleRecorder {
public:
    virtual ~IScheduleRecorder() = default;
    // Starts the device's recording as a scheduled one (record type 1, "Auto"), no rights check.
    virtual void StartScheduledRecording(CIDevice* device) = 0;
    virtual void StopRecording(CIDevice* device) = 0;
};

// One tick of the schedules (timer kTimerSchedule), for every device in id order: a device with
// a schedule records inside it and not outside it; a device without one stops a recording that
// the schedule started. A device is marked as recording by schedule only when its recording
// really started, so a start that failed is tried again at the next tick.
void ScheduleTick(const DeviceMap& devices, const std::vector<ScheduleTable>& schedules,
                  const SYSTEMTIME& now, IScheduleRecorder& recorder);
