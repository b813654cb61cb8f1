/*
 * Serves Win32 tick, sleep and calendar calls from one process-wide clock that can be swapped at
 * run time. The free functions ask CurrentClock() on each call and get the installed clock, or the
 * real-time one when none is installed. Calendar conversions go through signed 64-bit counts of
 * milliseconds or 100 ns units and round down, so instants before 1970 work too. A sleeping thread
 * blocks on its own Waiter, and since a clock's Wait may end early, Clock::Sleep re-checks the
 * time in a loop. VirtualClock takes its own mutex before a waiter's, so that order must be kept.
 */
#include "winclock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <iterator>
#include <thread>

namespace {

using namespace std::chrono;

// FILETIME counts 100 ns from 1601-01-01; Unix time counts from 1970-01-01.
constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;
constexpr int64_t kFileTimePerMs = 10000;

// Null until a clock is installed: constant-initialised, so usable during static start-up.
std::atomic<px::Clock*> g_clock{nullptr};

// The result is signed, so a FILETIME with its top bit set comes out negative;
// FileTimeToSystemTime relies on this to reject it.
int64_t FileTimeValue(const FILETIME& ft) {
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME MakeFileTime(int64_t value) {
    const auto bits = static_cast<uint64_t>(value);
    return FILETIME{static_cast<DWORD>(bits & 0xFFFFFFFFu), static_cast<DWORD>(bits >> 32)};
}

// Splits milliseconds since 1970 (UTC or local, as the caller means them) into fields.
SYSTEMTIME SystemTimeOf(int64_t unixMs) {
    // Rounding down, not toward zero, keeps the time of day non-negative before 1970: -1 ms falls
    // on 1969-12-31 and leaves 86399999 ms, which is 23:59:59.999.
    const sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(unixMs)));
    const year_month_day date(day);
    const hh_mm_ss<milliseconds> time(milliseconds(unixMs) - day.time_since_epoch());
    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(static_cast<int>(date.year()));
    st.wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
    st.wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
    // c_encoding counts from Sunday as 0, the same numbering as wDayOfWeek.
    st.wDayOfWeek = static_cast<WORD>(weekday(day).c_encoding());
    st.wHour = static_cast<WORD>(time.hours().count());
    st.wMinute = static_cast<WORD>(time.minutes().count());
    st.wSecond = static_cast<WORD>(time.seconds().count());
    st.wMilliseconds = static_cast<WORD>(time.subseconds().count());
    return st;
}

// Offset of local time from UTC, in seconds, at the given UTC instant.
int64_t LocalOffsetAt(int64_t unixSeconds) {
    const auto t = static_cast<time_t>(unixSeconds);
    tm local{};
    localtime_r(&t, &local);
    // Seconds east of UTC with daylight saving included, so the answer depends on the instant
    // asked about: 7200 at two hours ahead.
    return local.tm_gmtoff;
}

BOOL InvalidParameter() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// Rounds toward minus infinity for a positive divisor: -1 by 1000 gives 0 - 1 = -1, while -1000 by
// 1000 divides evenly and stays -1.
int64_t FloorDiv(int64_t value, int64_t divisor) {
    return value / divisor - (value % divisor != 0 && value < 0);
}

}  // namespace

// Keeps the low 32 bits, so the count wraps to 0 about every 49.7 days; unsigned differences still
// come out right across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(px::CurrentClock().Now()); }
ULONGLONG GetTickCount64() { return px::CurrentClock().Now(); }
DWORD timeGetTime() { return static_cast<DWORD>(px::CurrentClock().Now()); }

void Sleep(DWORD dwMilliseconds) {
    // A zero sleep only gives up the time slice and never consults the clock, whose Sleep would
    // return without yielding because the deadline is already reached.
    if (dwMilliseconds == 0)
        std::this_thread::yield();
    else
        px::CurrentClock().Sleep(dwMilliseconds);
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime) *lpSystemTime = SystemTimeOf(px::CurrentClock().WallTime());
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    if (!lpSystemTime) return;
    // One reading serves both the offset lookup and the sum, so the two cannot fall on different
    // sides of a rule change.
    const int64_t utcMs = px::CurrentClock().WallTime();
    *lpSystemTime = SystemTimeOf(utcMs + LocalOffsetAt(FloorDiv(utcMs, 1000)) * 1000);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
    if (!lpSystemTime || !lpFileTime) return InvalidParameter();
    const SYSTEMTIME& st = *lpSystemTime;
    const year_month_day date{year(st.wYear), month(st.wMonth), day(st.wDay)};
    // The year limits keep the result between 0 and the largest signed 64-bit count. date.ok()
    // refuses days such as 30 February, and wDayOfWeek is not looked at.
    if (st.wYear < 1601 || st.wYear > 30827 || !date.ok() || st.wHour > 23 || st.wMinute > 59 ||
        st.wSecond > 59 || st.wMilliseconds > 999)
        return InvalidParameter();
    const int64_t unixMs = duration_cast<milliseconds>(sys_days(date).time_since_epoch()).count() +
                           ((st.wHour * 60LL + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
    *lpFileTime = MakeFileTime(unixMs * kFileTimePerMs + kUnixEpochInFileTime);
    return TRUE;
}

// Fractions of a millisecond are dropped downward: one unit before the Unix epoch becomes -1 ms,
// shown as 1969-12-31 23:59:59.999.
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
    if (!lpFileTime || !lpSystemTime || FileTimeValue(*lpFileTime) < 0) return InvalidParameter();
    *lpSystemTime = SystemTimeOf(FloorDiv(FileTimeValue(*lpFileTime) - kUnixEpochInFileTime, kFileTimePerMs));
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
    if (!lpFileTime || !lpLocalFileTime) return InvalidParameter();
    const int64_t value = FileTimeValue(*lpFileTime);
    // The offset is the one in force at the converted instant, not today's. Only whole seconds are
    // added, so the 100 ns digits survive.
    const int64_t offset = LocalOffsetAt(FloorDiv(value - kUnixEpochInFileTime, 1000 * kFileTimePerMs));
    *lpLocalFileTime = MakeFileTime(value + offset * 1000 * kFileTimePerMs);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
    if (!lpLocalFileTime || !lpFileTime) return InvalidParameter();
    const int64_t value = FileTimeValue(*lpLocalFileTime);
    const int64_t localSeconds = FloorDiv(value - kUnixEpochInFileTime, 1000 * kFileTimePerMs);
    // The offset at the local reading taken as UTC is right except within a few hours of a
    // rule change; asking again at the corrected instant settles it.
    int64_t offset = LocalOffsetAt(localSeconds);
    // Say the offset goes from +1 h to +2 h at 01:00 UTC and the local reading is 01:30. The first
    // lookup, at 01:30 UTC, gives +2 h; this one, at 23:30 UTC the day before, gives +1 h, hence
    // 00:30 UTC.
    offset = LocalOffsetAt(localSeconds - offset);
    *lpFileTime = MakeFileTime(value - offset * 1000 * kFileTimePerMs);
    return TRUE;
}

// Compares as unsigned and returns -1, 0 or 1. Both pointers must be valid, as neither is checked.
LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
    const auto a = (static_cast<uint64_t>(lpFileTime1->dwHighDateTime) << 32) | lpFileTime1->dwLowDateTime;
    const auto b = (static_cast<uint64_t>(lpFileTime2->dwHighDateTime) << 32) | lpFileTime2->dwLowDateTime;
    return (a > b) - (a < b);
}

namespace px {

// The flag outlives the notification, so a poke that arrives before the thread starts waiting is
// not lost; several pokes before one wait count as one.
void Waiter::Poke() {
    std::lock_guard lock(m_mutex);
    m_poked = true;
    m_wake.notify_all();
}

Waiter& CurrentWaiter() {
    thread_local Waiter waiter;
    return waiter;
}

// Must run on the thread that is to be woken, because it records the calling thread's own Waiter.
// That Waiter dies with its thread, so Detach has to come first.
void WaiterSlot::Attach() {
    std::lock_guard lock(m_mutex);
    m_waiter = &CurrentWaiter();
}

void WaiterSlot::Detach() {
    std::lock_guard lock(m_mutex);
    m_waiter = nullptr;
}

void WaiterSlot::Poke() {
    std::lock_guard lock(m_mutex);
    if (m_waiter) m_waiter->Poke();
}

uint64_t Clock::DeadlineAfter(DWORD milliseconds) const {
    return milliseconds == INFINITE ? kNever : Now() + milliseconds;
}

void Clock::Sleep(DWORD milliseconds) {
    // The deadline is fixed once, so a poke that ends a Wait early does not lengthen the sleep.
    const uint64_t deadline = DeadlineAfter(milliseconds);
    Waiter& waiter = CurrentWaiter();
    while (Now() < deadline) Wait(waiter, deadline);
}

uint64_t SystemClock::Now() const {
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t SystemClock::WallTime() const {
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The deadline is a Now() reading and converts straight back to a steady_clock point, so changing
// the system time does not move it. kNever is no real time and takes the untimed wait.
void SystemClock::Wait(Waiter& waiter, uint64_t deadline) {
    std::unique_lock lock(waiter.m_mutex);
    const auto poked = [&] { return waiter.m_poked; };
    if (deadline == kNever)
        waiter.m_wake.wait(lock, poked);
    else
        waiter.m_wake.wait_until(lock, steady_clock::time_point(milliseconds(deadline)), poked);
    // Cleared after a timeout as well, so the next wait blocks afresh. The return does not say why
    // it happened; callers must test their own condition.
    waiter.m_poked = false;
}

// Wall time keeps a fixed distance from the tick count: starting at 1000 and 5000 gives an offset
// of 4000, and after Advance(500) the readings are 1500 and 5500.
VirtualClock::VirtualClock(uint64_t startMs, int64_t wallStartMs)
    : m_now(startMs), m_wallOffset(wallStartMs - static_cast<int64_t>(startMs)) {}

uint64_t VirtualClock::Now() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

int64_t VirtualClock::WallTime() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int64_t>(m_now) + m_wallOffset;
}

void VirtualClock::Wait(Waiter& waiter, uint64_t deadline) {
    std::multimap<uint64_t, Waiter*>::iterator entry;
    const bool timed = deadline != kNever;
    if (timed) {
        std::lock_guard lock(m_mutex);
        // Checked and registered under the mutex that Advance holds, so time cannot pass the
        // deadline unnoticed between the two steps.
        if (m_now >= deadline) return;
        entry = m_waiters.emplace(deadline, &waiter);
        m_waitersChanged.notify_all();
    }
    {
        // The clock's mutex is free here; holding it while blocked would stop Advance from ever
        // delivering the poke.
        std::unique_lock lock(waiter.m_mutex);
        waiter.m_wake.wait(lock, [&] { return waiter.m_poked; });
        waiter.m_poked = false;
    }
    if (timed) {
        std::lock_guard lock(m_mutex);
        // Any poke ends the wait and removes the entry, due or not; a caller that still has time
        // left registers again with its next Wait.
        m_waiters.erase(entry);
        m_waitersChanged.notify_all();
    }
}

void VirtualClock::Advance(uint64_t milliseconds) {
    std::lock_guard lock(m_mutex);
    m_now += milliseconds;
    // Deadlines are sorted, so the walk stops at the first one still ahead. Entries stay until
    // their threads remove them, and a second Advance may poke a thread again, which just makes a
    // later Wait return early.
    for (auto it = m_waiters.begin(); it != m_waiters.end() && it->first <= m_now; ++it) it->second->Poke();
}

void VirtualClock::WaitForTimedWaiters(size_t count) const {
    std::unique_lock lock(m_mutex);
    m_waitersChanged.wait(lock, [&] { return m_waiters.size() >= count; });
}

size_t VirtualClock::TimedWaiters() const {
    std::lock_guard lock(m_mutex);
    return m_waiters.size();
}

uint64_t VirtualClock::NextDeadline() const {
    std::lock_guard lock(m_mutex);
    // upper_bound skips deadlines equal to the present: at 100, with waits for 100 and 150, the
    // answer is 150.
    const auto ahead = m_waiters.upper_bound(m_now);
    return ahead == m_waiters.end() ? kNever : ahead->first;
}

// The caller must hold m_mutex.
size_t VirtualClock::WaitsAheadLocked() const {
    return static_cast<size_t>(std::distance(m_waiters.upper_bound(m_now), m_waiters.end()));
}

size_t VirtualClock::WaitsAhead() const {
    std::lock_guard lock(m_mutex);
    return WaitsAheadLocked();
}

// Unlike WaitForTimedWaiters, this leaves out threads whose deadline has come but which have not
// yet removed their entry.
void VirtualClock::WaitForWaitsAhead(size_t count) const {
    std::unique_lock lock(m_mutex);
    m_waitersChanged.wait(lock, [&] { return WaitsAheadLocked() >= count; });
}

// Never destroyed: worker threads that are still winding down while the process exits keep
// waiting on it after static destruction has begun.
Clock& RealTimeClock() {
    static SystemClock* clock = new SystemClock;
    return *clock;
}

Clock& CurrentClock() {
    Clock* installed = g_clock.load();
    return installed ? *installed : RealTimeClock();
}

// Scopes must end in the reverse order of their start, since each puts back the clock it found.
// The clock is not owned and must outlive its use by other threads.
ScopedClock::ScopedClock(Clock& clock) : m_previous(g_clock.exchange(&clock)) {}

ScopedClock::~ScopedClock() { g_clock.store(m_previous); }

}  // namespace px
