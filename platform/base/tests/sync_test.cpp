/*
 * Checks events, waits and critical sections, with timeouts driven by a virtual clock instead of
 * real time. The timed tests follow one pattern: start a thread that waits, let
 * WaitForTimedWaiters confirm that it is registered with the clock, then signal an event or
 * advance the time, and join before the final check. Skipping the confirmation would let the
 * signal or the advance come before the wait. The handle and critical section tests need no clock
 * and run without the fixture.
 */
#include "winsync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// installed_ refers to clock_, so clock_ is declared first: it is built before the installation
// and destroyed after it.
class VirtualTime : public ::testing::Test {
protected:
    px::VirtualClock clock_;
    px::ScopedClock installed_{clock_};
};

// Owns one unnamed event and closes it at the end of the scope. The conversion lets it stand
// wherever a HANDLE is expected, including the handle arrays below.
struct EventHandle {
    HANDLE h;
    EventHandle(BOOL manual, BOOL initial) : h(CreateEvent(nullptr, manual, initial, nullptr)) {}
    ~EventHandle() { CloseHandle(h); }
    operator HANDLE() const { return h; }
};

TEST_F(VirtualTime, ManualEventReleasesEveryWaitUntilReset) {
    EventHandle event(TRUE, FALSE);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
}

TEST_F(VirtualTime, AutoEventReleasesOneWait) {
    EventHandle event(FALSE, TRUE);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
}

// Both threads have to be waiting before the single SetEvent, otherwise the test would not show
// that one signal leaves the other waiter blocked.
TEST_F(VirtualTime, AutoEventSetWakesExactlyOneOfTwoWaiters) {
    EventHandle event(FALSE, FALSE);
    std::atomic<int> released{0};
    auto waitOnce = [&] {
        if (WaitForSingleObject(event, 1000) == WAIT_OBJECT_0) ++released;
    };
    std::thread a(waitOnce);
    std::thread b(waitOnce);
    clock_.WaitForTimedWaiters(2);
    SetEvent(event);
    clock_.WaitForTimedWaiters(1);  // the released one has left the clock
    // The waiter that got no signal reaches its 1000 ms timeout here; without this step its join
    // would not return.
    clock_.Advance(1000);
    a.join();
    b.join();
    EXPECT_EQ(released, 1);
}

TEST_F(VirtualTime, TimedWaitExpiresOnlyWhenTimeIsAdvancedPastIt) {
    EventHandle event(TRUE, FALSE);
    // 0xDEAD is none of the wait results, so it shows that the thread has not stored one yet.
    std::atomic<DWORD> result{0xDEAD};
    std::thread waiter([&] { result = WaitForSingleObject(event, 500); });
    clock_.WaitForTimedWaiters(1);
    // 499 of 500 ms: one short of the limit. The next advance of 1 reaches it exactly, and that is
    // enough to expire the wait.
    clock_.Advance(499);
    EXPECT_EQ(result, 0xDEADu);
    clock_.Advance(1);
    waiter.join();
    EXPECT_EQ(result, WAIT_TIMEOUT);
}

TEST_F(VirtualTime, SetEventEndsAPendingWait) {
    EventHandle event(FALSE, FALSE);
    std::atomic<DWORD> result{0xDEAD};
    std::thread waiter([&] { result = WaitForSingleObject(event, INFINITE); });
    // An infinite wait does not register with the clock; setting the event before or after
    // the thread blocks must both release it.
    SetEvent(event);
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);  // consumed by the wait
}

TEST_F(VirtualTime, WaitAnyReportsTheLowestSignalledIndex) {
    EventHandle first(TRUE, FALSE);
    EventHandle second(FALSE, FALSE);
    EventHandle third(TRUE, FALSE);
    const HANDLE handles[] = {first, second, third};
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_TIMEOUT);
    // The third is set before the second, so the result below shows that the position in the array
    // decides and not the order of signalling.
    SetEvent(third);
    SetEvent(second);
    // Index 1 wins and its auto-reset event is consumed. The third, a manual event, stays
    // signalled and is what the next call finds at index 2.
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 2);  // auto-reset consumed

    std::atomic<DWORD> result{0xDEAD};
    // With the third reset, no event in the array is signalled, so the thread really blocks and
    // registers with the clock.
    ResetEvent(third);
    std::thread waiter([&] { result = WaitForMultipleObjects(3, handles, FALSE, 300); });
    clock_.WaitForTimedWaiters(1);
    SetEvent(first);
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
}

TEST_F(VirtualTime, WaitAllNeedsEveryObjectAndConsumesThemTogether) {
    EventHandle manual(TRUE, FALSE);
    EventHandle automatic(FALSE, FALSE);
    const HANDLE handles[] = {manual, automatic};
    std::atomic<DWORD> result{0xDEAD};
    std::thread waiter([&] { result = WaitForMultipleObjects(2, handles, TRUE, 1000); });
    clock_.WaitForTimedWaiters(1);
    SetEvent(automatic);
    // One of two signalled: the wait-all must not take the auto-reset event.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    // The check above consumed the signal, so it is given again; only with the manual event set as
    // well is the wait-all complete.
    SetEvent(automatic);
    SetEvent(manual);
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    // The wait-all took the automatic event's signal but left the manual one set.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
}

TEST_F(VirtualTime, WaitAllTimesOut) {
    // One object is signalled from the start, which must not satisfy a wait for both; the 50 ms
    // run out instead.
    EventHandle a(TRUE, TRUE);
    EventHandle b(TRUE, FALSE);
    const HANDLE handles[] = {a, b};
    std::atomic<DWORD> result{0xDEAD};
    std::thread waiter([&] { result = WaitForMultipleObjects(2, handles, TRUE, 50); });
    clock_.WaitForTimedWaiters(1);
    clock_.Advance(50);
    waiter.join();
    EXPECT_EQ(result, WAIT_TIMEOUT);
}

TEST(Handles, BadHandlesAndArgumentsFail) {
    EXPECT_FALSE(SetEvent(0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(12345678, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    const HANDLE none[1] = {0};
    // The array is valid but the count is zero, which is an argument error and not a bad handle.
    EXPECT_EQ(WaitForMultipleObjects(0, none, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A named event is refused: the result is 0, not a handle.
    EXPECT_EQ(CreateEvent(nullptr, TRUE, FALSE, L"named"), 0u);

    const HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, 0u);
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(event));
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));  // same thread: recursive
    // -1 is neither TRUE nor FALSE, so the check below also proves that the thread stored its
    // answer.
    std::atomic<int> otherGotIt{-1};
    std::thread other([&] {
        otherGotIt = TryEnterCriticalSection(&cs);
        if (otherGotIt) LeaveCriticalSection(&cs);
    });
    other.join();
    EXPECT_EQ(otherGotIt, FALSE);
    // Two leaves for the two successful enters; with one missing, this thread would still own the
    // section and the threads below would block.
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);

    // Counting under the lock from several threads, entering twice each time.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                EnterCriticalSection(&cs);
                EnterCriticalSection(&cs);
                ++counter;
                // The first leave only undoes the inner enter. Were the section released here,
                // another thread could get in before the outer leave.
                LeaveCriticalSection(&cs);
                LeaveCriticalSection(&cs);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // 4 threads times 1000 rounds; a lost increment would make it less.
    EXPECT_EQ(counter, 4000);
    DeleteCriticalSection(&cs);
}

}  // namespace
