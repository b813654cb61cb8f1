/*
 * Checks the thread base class through small subclasses that override Thread(). Start() comes back
 * once the body has called ThreadStarted() or has ended. Stopping is cooperative: RequestStop()
 * sets a flag that the body has to look at, and Wait() joins, with or without a time-out. Most
 * time-outs here run on a virtual clock that moves only on Advance(); a test waits for a timed
 * waiter before advancing, since time that passes before the other thread waits would not count
 * for it.
 */
#include "jthread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "winsync.h"

namespace {

// A worker in the shape the suite's workers take: set up, signal the start, loop on its
// stop flag, wait on its wake event between rounds.
class Worker : public JThread {
public:
    explicit Worker(DWORD roundMs = 100)
        : m_roundMs(roundMs), m_wake(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}
    // The body uses m_wake and members of this class, so the thread is joined here, before the
    // event is closed and the members go.
    ~Worker() override {
        Stop();
        CloseHandle(m_wake);
    }
    void Stop() {
        // The flag is set before the event. A worker woken first could still see the flag clear
        // and sleep for another round.
        RequestStop();
        SetEvent(m_wake);
        Wait();
    }
    std::atomic<int> rounds{0};
    std::atomic<bool> sawStartedFlag{false};

protected:
    void* Thread() override {
        ThreadStarted();
        sawStartedFlag = IsRunning();
        while (!IsStopRequested()) {
            // A round counts whether the time-out or the event ended the wait, so Stop() can add
            // one more; the test therefore asks for at least 3.
            WaitForSingleObject(m_wake, m_roundMs);
            ++rounds;
        }
        return reinterpret_cast<void*>(static_cast<intptr_t>(rounds.load()));
    }

private:
    DWORD m_roundMs;
    HANDLE m_wake;
};

// Never looks at the stop flag until released.
class Stubborn : public JThread {
public:
    // Manual reset: once set it stays set, so the body gets through even if it reaches its wait
    // later.
    HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ~Stubborn() override {
        SetEvent(release);
        Wait();
        CloseHandle(release);
    }

protected:
    void* Thread() override {
        ThreadStarted();
        WaitForSingleObject(release, INFINITE);
        return this;
    }
};

class VirtualTime : public ::testing::Test {
protected:
    // Declared before installed_, so the clock outlives its installation.
    px::VirtualClock clock_;
    px::ScopedClock installed_{clock_};
};

TEST_F(VirtualTime, StartRunsTheBodyAndStopJoinsIt) {
    Worker worker;
    ASSERT_EQ(worker.Start(), 0);
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_EQ(worker.Start(), ERR_JTHREAD_ALREADYRUNNING);
    // Each pass lets the worker enter its 100 ms wait, moves the clock by exactly that much, and
    // holds on until the round is counted.
    for (int round = 1; round <= 3; ++round) {
        clock_.WaitForTimedWaiters(1);
        clock_.Advance(100);
        while (worker.rounds < round) std::this_thread::yield();
    }
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_TRUE(worker.sawStartedFlag);
    EXPECT_GE(worker.rounds, 3);
    EXPECT_EQ(reinterpret_cast<intptr_t>(worker.GetReturnValue()), worker.rounds.load());
}

TEST_F(VirtualTime, WaitWithTimeOutExpiresOnTheClock) {
    Stubborn worker;
    ASSERT_EQ(worker.Start(), 0);
    worker.RequestStop();
    std::atomic<int> joined{-1};
    // -1 means that Wait() has not returned. It must still be there at 999 ms and become 0 at 1000
    // ms, as this body ignores the stop request.
    std::thread joiner([&] { joined = worker.Wait(1000); });
    clock_.WaitForTimedWaiters(1);
    clock_.Advance(999);
    EXPECT_EQ(joined, -1);
    clock_.Advance(1);
    joiner.join();
    EXPECT_EQ(joined, 0);
    EXPECT_TRUE(worker.IsRunning());

    SetEvent(worker.release);
    // Nothing advances the clock any more, so this wait can succeed only through the end of the
    // body.
    EXPECT_TRUE(worker.Wait(1000));
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.GetReturnValue(), &worker);
}

TEST_F(VirtualTime, HandleIsSignalledWhenTheBodyEnds) {
    Stubborn worker;
    ASSERT_EQ(worker.Start(), 0);
    const HANDLE handle = worker.GetHandle();
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_TIMEOUT);
    SetEvent(worker.release);
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);  // stays signalled
}

TEST_F(VirtualTime, RestartsAfterTheBodyEnded) {
    Worker worker(10);
    ASSERT_EQ(worker.Start(), 0);
    worker.Stop();
    const HANDLE first = worker.GetHandle();
    ASSERT_EQ(worker.Start(), 0);
    EXPECT_FALSE(worker.IsStopRequested());
    EXPECT_NE(worker.GetHandle(), first);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_FAILED);  // the old handle is gone
    worker.Stop();
}

class NoStartSignal : public JThread {
protected:
    void* Thread() override { return nullptr; }
};

// Start() must notice the end of the body as well, or it would wait for a signal that never comes.
TEST(JThread, StartReturnsWhenTheBodyEndsWithoutSignalling) {
    NoStartSignal thread;
    EXPECT_EQ(thread.Start(), 0);
    EXPECT_TRUE(thread.Wait());
    EXPECT_TRUE(NoStartSignal().Wait(0));  // never started
}

TEST(JThread, OwnClockOverridesTheProcessClock) {
    px::VirtualClock own;
    Stubborn worker;
    // No virtual process clock is installed in this test, so the joiner can show up as a waiter on
    // own only if Wait() uses the clock set here.
    worker.SetClock(&own);
    ASSERT_EQ(worker.Start(), 0);
    std::atomic<int> joined{-1};
    std::thread joiner([&] { joined = worker.Wait(10); });
    own.WaitForTimedWaiters(1);
    own.Advance(10);
    joiner.join();
    EXPECT_EQ(joined, 0);
}

}  // namespace
