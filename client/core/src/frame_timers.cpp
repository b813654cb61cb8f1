/*
 * Decides when the idle lock falls and when scheduled recordings start and stop. IdleLock measures
 * the time since the last reset on the clock it is given, and ScheduleTick compares each device's
 * schedule with the time passed in.
 */
#include "core/frame_timers.h"

#include <algorithm>

namespace {

constexpr uint64_t kMillisecondsPerMinute = 60000;

}  // namespace

IdleLock::IdleLock(px::Clock& clock) : clock_(clock), lastInput_(clock.Now()) {}

void IdleLock::SetLockMinutes(int minutes) { minutes_ = std::max(minutes, 0); }

void IdleLock::ResetIdle() { lastInput_ = clock_.Now(); }

uint64_t IdleLock::IdleMilliseconds() const { return clock_.Now() - lastInput_; }

// TRUE just on the tick that locks, since BeginLock refuses while locked. With 5 minutes set, that
// is from 300000 ms idle; 0 minutes turns the lock off.
BOOL IdleLock::Tick() {
    if (minutes_ == 0 || IdleMilliseconds() < static_cast<uint64_t>(minutes_) * kMillisecondsPerMinute)
        return FALSE;
    return BeginLock();
}

BOOL IdleLock::BeginLock() {
    if (locked_) return FALSE;
    locked_ = TRUE;
    ResetIdle();
    return TRUE;
}

void IdleLock::EndLock() {
    locked_ = FALSE;
    ResetIdle();
}

BOOL IsScheduledNow(const std::vector<ScheduleTable>& schedules, int scheduleId, const SYSTEMTIME& now) {
    const auto found = std::find_if(schedules.begin(), schedules.end(),
                                    [&](const ScheduleTable& table) { return table.id == scheduleId; });
    if (found == schedules.end() || now.wDayOfWeek >= ScheduleTable::kDays || now.wHour > 23 ||
        now.wMinute > 59)
        return FALSE;
    // Quarter hours of the day, 0 to 95: 13:50 gives 4 * 13 + 3 = 55.
    const int slot = 4 * now.wHour + now.wMinute / 15;
    return found->slots[now.wDayOfWeek][slot] == ScheduleTable::kRecordSlot;
}

void ScheduleTick(const DeviceMap& devices, const std::vector<ScheduleTable>& schedules,
                  const SYSTEMTIME& now, IScheduleRecorder& recorder) {
    for (const auto& [id, device] : devices) {
        if (!device) continue;
        const int schedule = device->GetRecordScheduleID();
        if (schedule != 0 && IsScheduledNow(schedules, schedule, now)) {
            // A recording already running is left alone and not marked as scheduled.
            if (device->IsRecording()) continue;
            recorder.StartScheduledRecording(device);
            if (device->IsRecording()) device->SetScheduleRecording(TRUE);
        } else if (schedule != 0 ? device->IsRecording() : device->IsScheduleRecording()) {
            // Outside its hours a device with a schedule loses any recording; one without a
            // schedule loses only a recording marked as scheduled.
            device->SetScheduleRecording(FALSE);
            recorder.StopRecording(device);
        }
    }
}
