#include "global_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GlobalMemory, ZeroInitialisedFixedBlockCarriesDataUntilFreed) {
    const HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 6);
    ASSERT_NE(block, 0u);
    EXPECT_EQ(GlobalSize(block), 6u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, "\0\0\0\0\0\0", 6), 0);
    std::memcpy(bytes, "\xF8\xF8\x2A\0\0\0", 6);
    // A fixed block counts no locks.
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_EQ(std::memcmp(GlobalLock(block), "\xF8\xF8\x2A\0\0\0", 6), 0);

    EXPECT_EQ(GlobalFree(block), 0u);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFree(block), block);  // a second free is refused
}

TEST(GlobalMemory, MoveableBlockCountsItsLocks) {
    const HGLOBAL block = GlobalAlloc(GHND, 3);
    ASSERT_NE(block, 0u);
    void* first = GlobalLock(block);
    EXPECT_EQ(GlobalLock(block), first);
    EXPECT_TRUE(GlobalUnlock(block));  // one lock left
    SetLastError(ERROR_INVALID_HANDLE);
    EXPECT_FALSE(GlobalUnlock(block));  // now unlocked: FALSE without an error
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    GlobalLock(block);
    EXPECT_EQ(GlobalFree(block), 0u);  // freeing a locked block is allowed
}

TEST(GlobalMemory, RefusesUnknownFlagsAndHandles) {
    EXPECT_EQ(GlobalAlloc(0x0100 /* GMEM_DISCARDABLE */, 4), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GlobalLock(12345), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    const HGLOBAL empty = GlobalAlloc(GPTR, 0);
    EXPECT_NE(GlobalLock(empty), nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    GlobalFree(empty);
    CoTaskMemFree(nullptr);
    CoTaskMemFree(CoTaskMemAlloc(16));
}

}  // namespace
