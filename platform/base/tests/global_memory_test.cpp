/*
 * Drives the global heap calls, and the stream made on top of them, through handles alone,
 * checking results together with the last error. The usual path is allocate, lock to get a
 * pointer, unlock, free, and a freed handle must from then on behave like an unknown one. Two of
 * the tests put a stream over a block; the second argument of CreateStreamOnHGlobal decides
 * whether the last Release also frees that block.
 */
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
    // The lock further down must show these bytes again, which proves that both locks reach the
    // same memory.
    std::memcpy(bytes, "\xF8\xF8\x2A\0\0\0", 6);
    // A fixed block counts no locks.
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_EQ(std::memcmp(GlobalLock(block), "\xF8\xF8\x2A\0\0\0", 6), 0);

    // GlobalFree answers 0 on success and hands the handle back on failure, hence 0 here and the
    // block itself at the second free.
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
    // A stale error is planted first. An unlock returns FALSE both when the count reaches zero and
    // when it fails, so only the reset to ERROR_SUCCESS tells the two apart.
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
    // A block of no bytes is still a live block: it locks to a non-null pointer, although its size
    // reads 0 just as a freed handle's does.
    const HGLOBAL empty = GlobalAlloc(GPTR, 0);
    EXPECT_NE(GlobalLock(empty), nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    GlobalFree(empty);
    CoTaskMemFree(nullptr);
    CoTaskMemFree(CoTaskMemAlloc(16));
}

TEST(GlobalMemory, StreamReadsTheBlockInPiecesAndFreesItWhenAsked) {
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
    std::memcpy(GlobalLock(block), "\x89PNG!", 5);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    char bytes[8] = {};
    ULONG read = 99;
    EXPECT_EQ(stream->Read(bytes, 3, &read), S_OK);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(stream->Read(bytes + 3, 8, &read), S_FALSE);  // only two were left
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(std::memcmp(bytes, "\x89PNG!", 5), 0);
    EXPECT_EQ(stream->Read(bytes, 1, &read), S_FALSE);
    EXPECT_EQ(read, 0u);

    EXPECT_EQ(stream->AddRef(), 2u);
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(GlobalSize(block), 5u);  // still held by the stream
    EXPECT_EQ(stream->Release(), 0u);
    EXPECT_EQ(GlobalSize(block), 0u);  // freed with it
}

TEST(GlobalMemory, StreamKeepsABlockItDoesNotOwnAndRefusesBadBlocks) {
    const HGLOBAL block = GlobalAlloc(GMEM_FIXED, 2);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
    stream->Release();
    EXPECT_EQ(GlobalSize(block), 2u);

    // A block freed under a stream fails the read instead of reading freed memory.
    ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
    GlobalFree(block);
    char byte = 0;
    ULONG read = 7;
    EXPECT_EQ(stream->Read(&byte, 1, &read), E_FAIL);
    EXPECT_EQ(read, 0u);
    stream->Release();

    // A non-null start value shows that a failed create clears the pointer instead of leaving it
    // alone.
    stream = reinterpret_cast<IStream*>(1);
    EXPECT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), E_INVALIDARG);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(CreateStreamOnHGlobal(0, FALSE, &stream), E_INVALIDARG);
    EXPECT_EQ(CreateStreamOnHGlobal(block, FALSE, nullptr), E_INVALIDARG);
}

}  // namespace
