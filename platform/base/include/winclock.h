// Time: tick counts, sleeping, wall-clock time and its Windows structures, all read from a
// replaceable clock so that whatever waits or paces can run on virtual time in tests.
//
// The clock design: a px::Clock gives monotonic milliseconds, the wall time, and one
// blocking primitive, Wait(waiter, deadline), which returns when the waiter is poked or the
// clock reaches the deadline. Every blocking call of the layer (Sleep, the Wait functions,
// JThread joins, GetMessage with timers, SendMessage) is built on it: the thread blocks on
// its own px::Waiter, and whatever can end the wait (an event being set, a message posted,
// the clock advancing) pokes that waiter. SystemClock waits on real time; VirtualClock keeps
// a list of the waiters with a deadline and pokes those that are due when a test advances
// it, so a time-out expires exactly when the test moves time past it and never otherwise.
//
// px::CurrentClock() is the process-wide clock that the Windows calls use (SystemClock unless a
// test installs another with px::ScopedClock); a module that wants its own takes a Clock&.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

#include "wintypes.h"

constexpr DWORD INFINITE = 0xFFFFFFFFu;

struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDayOfWeek = 0;
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};
using LPSYSTEMTIME = SYSTEMTIME*;
static_assert(sizeof(SYSTEMTIME) == 16 && sizeof(FILETIME) == 8);

// Milliseconds of the monotonic clock, truncated to 32 bits: they wrap after 49.7 days, so
// intervals are taken with px::TicksBetween.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();
// Sleep(0) yields; Sleep(INFINITE) never returns.
void Sleep(DWORD dwMilliseconds);

void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);

// FALSE with ERROR_INVALID_PARAMETER for a date or time field out of range (wDayOfWeek is
// ignored) or a file time beyond 0x7FFFFFFFFFFFFFFF.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
// Local time uses the time-zone rules in force at the converted instant (not the offset of
// the present moment), so a summer date converts the same way in winter.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
// -1, 0 or 1.
LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);

namespace px {

// The wait slot of one thread (px::CurrentWaiter()). Pokes are remembered until the next
// wait consumes them, so a poke that comes before the thread blocks is not lost. Whoever
// pokes holds its own lock and takes the waiter's mutex last.
class Waiter {
public:
    void Poke();

private:
    friend class SystemClock;
    friend class VirtualClock;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_poked = false;
};

Waiter& CurrentWaiter();

// The waiter of a worker thread, for others to poke while the thread runs: a thread's waiter
// ends with the thread, so the worker attaches it first and detaches it before it returns.
class WaiterSlot {
public:
    void Attach();
    void Detach();
    // Nothing when no thread is attached.
    void Poke();

private:
    std::mutex m_mutex;
    Waiter* m_waiter = nullptr;
};

class Clock {
public:
    static constexpr uint64_t kNever = UINT64_MAX;

    virtual ~Clock() = default;
    // Monotonic milliseconds.
    virtual uint64_t Now() const = 0;
    // Milliseconds since 1970-01-01 UTC.
    virtual int64_t WallTime() const = 0;
    // Blocks until the waiter is poked (consuming the poke) or Now() reaches deadline
    // (kNever: no deadline). Callers re-check their condition and the time afterwards.
    virtual void Wait(Waiter& waiter, uint64_t deadline) = 0;

    // The deadline of a time-out in ms from now; INFINITE gives kNever.
    uint64_t DeadlineAfter(DWORD milliseconds) const;
    void Sleep(DWORD milliseconds);
};

class SystemClock final : public Clock {
public:
    uint64_t Now() const override;
    int64_t WallTime() const override;
    void Wait(Waiter& waiter, uint64_t deadline) override;
};

// Time stands still until Advance() moves it.
class VirtualClock final : public Clock {
public:
    // Wall time starts at 2024-01-01 00:00:00 UTC unless given.
    explicit VirtualClock(uint64_t startMs = 0, int64_t wallStartMs = 1704067200000);

    uint64_t Now() const override;
    int64_t WallTime() const override;
    void Wait(Waiter& waiter, uint64_t deadline) override;

    // Moves time forward and wakes every waiter whose deadline has come.
    void Advance(uint64_t milliseconds);
    // Blocks (on real time) until at least `count` waits with a deadline are pending on this
    // clock: lets a test advance time only once the threads under test are blocked.
    void WaitForTimedWaiters(size_t count) const;
    size_t TimedWaiters() const;
    // The earliest deadline still ahead of now among the pending waits (kNever when none):
    // a test that advances to it moves time only as far as the next thing that is waited for.
    uint64_t NextDeadline() const;
    // The pending waits whose deadline is still ahead of now. A wait that has come due counts no
    // more, even before its thread has run: a thread that waits here after each piece of work
    // has done all that time made due once its wait counts again.
    size_t WaitsAhead() const;
    // Blocks (on real time) until at least `count` waits are ahead of now: after an advance, a
    // thread that waits again for its next piece of work has finished the one time made due.
    void WaitForWaitsAhead(size_t count) const;

private:
    size_t WaitsAheadLocked() const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_waitersChanged;
    uint64_t m_now;
    int64_t m_wallOffset;
    std::multimap<uint64_t, Waiter*> m_waiters;  // by deadline
};

Clock& RealTimeClock();
// The clock the Windows calls of the layer use.
Clock& CurrentClock();

// Installs a clock as px::CurrentClock() for its lifetime (tests). The clock must outlive every
// thread that may still read it.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

// Milliseconds from `earlier` to `later`, correct across the 32-bit wrap.
constexpr DWORD TicksBetween(DWORD earlier, DWORD later) { return later - earlier; }

}  // namespace px
