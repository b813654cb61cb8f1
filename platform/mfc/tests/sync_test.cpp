/*
 * Checks that a CSingleLock holds a critical section until it is unlocked or destroyed. A second
 * thread does the probing, since the owning thread could simply enter again.
 */
#include "afx_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(CSingleLock, HoldsTheSectionForItsScopeAndRecursion) {
    CCriticalSection section;
    std::atomic<bool> otherGotIt{false};
    const auto tryFromOtherThread = [&] {
        // Joining before the flag is read makes the answer final, and leaving again keeps the
        // probe from holding the section.
        std::thread([&] {
            otherGotIt = TryEnterCriticalSection(section) != FALSE;
            if (otherGotIt) LeaveCriticalSection(section);
        }).join();
        return otherGotIt.load();
    };
    {
        CSingleLock lock(&section, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_TRUE(lock.Lock());  // held already: no second count
        {
            CSingleLock inner(&section);  // the same thread enters again
            EXPECT_FALSE(inner.IsLocked());
            EXPECT_TRUE(inner.Lock(100));
        }
        EXPECT_FALSE(tryFromOtherThread());
        // One Unlock must be enough: had the repeated Lock entered again, the next probe would
        // fail.
        EXPECT_TRUE(lock.Unlock());
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_FALSE(lock.Unlock());
        EXPECT_TRUE(tryFromOtherThread());
        lock.Lock();
    }
    EXPECT_TRUE(tryFromOtherThread());  // released by the destructor
    EXPECT_TRUE(section.IsKindOf(RUNTIME_CLASS(CSyncObject)));
}

}  // namespace
