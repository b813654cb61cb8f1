// The automatic lock on a virtual clock and the schedules' tick on fake cameras.
#include "core/frame_timers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/device_kinds.h"

namespace {

// Runs timer 5006 for `seconds` of virtual time; the ticks at which the lock was due, in
// seconds since the start.
std::vector<int> LockTicks(px::VirtualClock& clock, IdleLock& lock, int seconds, bool unlockAtOnce = true) {
    std::vector<int> ticks;
    // `t` starts anew with each call, while the clock and the lock carry on from the last one. The
    // period is 4 s, so 59 s give 14 ticks, the last at 56 s, and the 15th comes at 60 s.
    for (int t = kAutoLockPeriodMs; t <= seconds * 1000; t += kAutoLockPeriodMs) {
        // The clock moves before the tick, so the tick sees the full period as idle time.
        clock.Advance(kAutoLockPeriodMs);
        if (lock.Tick()) {
            ticks.push_back(t / 1000);
            // Stands for the user unlocking at once. Without it the lock stays in place and
            // further ticks report nothing.
            if (unlockAtOnce) lock.EndLock();
        }
    }
    return ticks;
}

TEST(IdleLockTest, LocksAfterTheMinutesOfIdleTime) {
    const struct {
        int minutes;
        int seconds;
        std::vector<int> ticks;
    } cases[] = {
        {0, 600, {}},              // no automatic lock
        {-5, 600, {}},             // counts as none
        {1, 59, {}},               // not 6 s: minutes x 60 000 ms
        {1, 60, {60}},             // at the 15th tick
        {1, 180, {60, 120, 180}},  // re-armed after every unlock
        {5, 600, {300, 600}},
    };
    for (const auto& c : cases) {
        px::VirtualClock clock;
        IdleLock lock(clock);
        lock.SetLockMinutes(c.minutes);
        EXPECT_EQ(LockTicks(clock, lock, c.seconds), c.ticks) << c.minutes << " min, " << c.seconds << " s";
    }
}

TEST(IdleLockTest, InputStartsTheIdleTimeAgain) {
    px::VirtualClock clock;
    IdleLock lock(clock);
    lock.SetLockMinutes(1);
    // 56 s are 14 ticks, one short of the minute, so the reset below comes at the last moment
    // before the lock.
    EXPECT_TRUE(LockTicks(clock, lock, 56).empty());
    lock.ResetIdle();
    EXPECT_TRUE(LockTicks(clock, lock, 56).empty()) << "112 s in all, but never 60 s without input";
    // The reset was 56 s ago and this one tick completes the 60 s. The result is 4 because
    // LockTicks counts from its own start.
    EXPECT_EQ(LockTicks(clock, lock, 4), std::vector<int>{4});
}

TEST(IdleLockTest, NoSecondLockWhileOneShows) {
    px::VirtualClock clock;
    IdleLock lock(clock);
    lock.SetLockMinutes(1);
    EXPECT_EQ(LockTicks(clock, lock, 60, false), std::vector<int>{60});
    EXPECT_TRUE(lock.IsLocked());
    // Five minutes pass without a tick reporting, although the limit is one minute. If that time
    // counted, the first tick after EndLock would lock again.
    EXPECT_TRUE(LockTicks(clock, lock, 300, false).empty()) << "the dialog still shows";
    EXPECT_FALSE(lock.BeginLock()) << "nor by the lock command";
    lock.EndLock();
    EXPECT_TRUE(LockTicks(clock, lock, 56).empty()) << "the idle time starts at the unlock";
    // The command needs no idle time, only that no lock is in place. It takes the same mark as the
    // timer, so the ticks below stay silent.
    EXPECT_TRUE(lock.BeginLock()) << "the lock command";
    EXPECT_TRUE(LockTicks(clock, lock, 120, false).empty());
}

// A camera whose recording the recorder switches.
class FakeCamera : public CTUTKCamera {
public:
    FakeCamera(int id, int schedule) {
        SetID(id);
        SetRecordScheduleID(schedule);
    }
    // Answers from a plain flag, so the schedule code can be run without a stream or a library
    // client.
    BOOL IsRecording() const override { return recording; }
    BOOL recording = FALSE;
};

// Logs each request and sets the camera's flag at once, as if the recording had started or ended
// on the spot. The casts hold because the tests put only FakeCamera objects into the device map.
class FakeRecorder : public IScheduleRecorder {
public:
    void StartScheduledRecording(CIDevice* device) override {
        calls.push_back("start " + std::to_string(device->GetID()));
        static_cast<FakeCamera*>(device)->recording = startSucceeds;
    }
    void StopRecording(CIDevice* device) override {
        calls.push_back("stop " + std::to_string(device->GetID()));
        static_cast<FakeCamera*>(device)->recording = FALSE;
    }
    bool startSucceeds = true;
    std::vector<std::string> calls;
};

// Weekdays count from 0 for Sunday, as in SYSTEMTIME. Month and day stay 0, so the schedule has to
// go by the weekday field and cannot work it out from the date.
SYSTEMTIME At(int weekday, int hour, int minute) {
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wDayOfWeek = static_cast<WORD>(weekday);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    return time;
}

// Schedule 7 records on Mondays from 08:15 to 08:30.
std::vector<ScheduleTable> MondayQuarter() {
    ScheduleTable table;
    table.id = 7;
    // The first index is the weekday, the second the quarter hour of the day: 4 x 8 + 1 = 33
    // begins at 08:15.
    table.slots[1][4 * 8 + 1] = ScheduleTable::kRecordSlot;
    return {table};
}

TEST(ScheduleTest, TheQuarterHourOfTheDayDecides) {
    const std::vector<ScheduleTable> schedules = MondayQuarter();
    // 08:14 falls in quarter 32, 08:15 and 08:29 in 33, and 08:30 in 34, so the end is exclusive.
    // An unknown schedule or a weekday beyond the table is simply outside.
    const struct {
        int id;
        SYSTEMTIME now;
        BOOL inside;
    } cases[] = {
        {7, At(1, 8, 15), TRUE},  {7, At(1, 8, 29), TRUE},  {7, At(1, 8, 14), FALSE},
        {7, At(1, 8, 30), FALSE}, {7, At(2, 8, 20), FALSE}, {8, At(1, 8, 20), FALSE},  // no such schedule
        {7, At(7, 8, 20), FALSE},                                                      // no such weekday
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsScheduledNow(schedules, c.id, c.now), c.inside)
            << c.id << " day " << c.now.wDayOfWeek << " " << c.now.wHour << ":" << c.now.wMinute;
}

TEST(ScheduleTest, DevicesRecordOnlyInsideTheirSchedule) {
    const std::vector<ScheduleTable> schedules = MondayQuarter();
    // Schedule 0 is not in the table, so cameras 20 and 30 have none. Camera 30 records by hand
    // and must come through the whole test untouched.
    FakeCamera scheduled(10, 7), unscheduled(20, 0), manual(30, 0);
    manual.recording = TRUE;
    const DeviceMap devices{{10, &scheduled}, {20, &unscheduled}, {30, &manual}};
    FakeRecorder recorder;

    ScheduleTick(devices, schedules, At(1, 8, 10), recorder);
    EXPECT_TRUE(recorder.calls.empty()) << "before the schedule; a manual recording without one goes on";

    ScheduleTick(devices, schedules, At(1, 8, 15), recorder);
    // The second tick falls in the same quarter and finds the camera recording, so it makes no
    // further request.
    ScheduleTick(devices, schedules, At(1, 8, 20), recorder);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"start 10"}) << "started once";
    EXPECT_TRUE(scheduled.IsScheduleRecording());

    // The schedule is taken off the device while it records: the recording it started ends.
    scheduled.SetRecordScheduleID(0);
    recorder.calls.clear();
    // Camera 10 now looks like camera 30, recording without a schedule. Only the mark left by the
    // scheduled start tells them apart, and so only camera 10 is stopped.
    ScheduleTick(devices, schedules, At(1, 8, 25), recorder);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"stop 10"});
    EXPECT_FALSE(scheduled.IsScheduleRecording());
    EXPECT_TRUE(manual.recording);

    // Back on the schedule, then past its end.
    scheduled.SetRecordScheduleID(7);
    recorder.calls.clear();
    ScheduleTick(devices, schedules, At(1, 8, 26), recorder);
    ScheduleTick(devices, schedules, At(1, 8, 30), recorder);
    // The stop at 08:30 cleared the mark, so this tick has nothing left to end and does not stop a
    // second time.
    ScheduleTick(devices, schedules, At(1, 8, 31), recorder);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"start 10", "stop 10"}));
}

TEST(ScheduleTest, AFailedStartIsTriedAgainWithoutTheMark) {
    const std::vector<ScheduleTable> schedules = MondayQuarter();
    FakeCamera camera(10, 7);
    const DeviceMap devices{{10, &camera}};
    FakeRecorder recorder;
    recorder.startSucceeds = false;
    ScheduleTick(devices, schedules, At(1, 8, 15), recorder);
    // The mark depends on the camera really recording after the request. Set on a failed start, it
    // would claim a later manual recording for the schedule and end it.
    EXPECT_FALSE(camera.IsScheduleRecording());
    recorder.startSucceeds = true;
    // One minute later, in the same quarter, the camera is still not recording, so the tick asks
    // again; this time the mark is set.
    ScheduleTick(devices, schedules, At(1, 8, 16), recorder);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"start 10", "start 10"}));
    EXPECT_TRUE(camera.IsScheduleRecording());
}

}  // namespace
