/*
 * Checks which ids the table issues for shared objects, when an id may come back, and that adds
 * and removes from several threads stay consistent. An id of 0 stands for no entry: it answers the
 * add of a null object, and looking it up finds nothing. The constructor argument is the first id
 * to issue, which brings the wrap within reach of three adds.
 */
#include "handle_table.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "wintypes.h"

namespace {

TEST(HandleTable, IssuesDistinctNonZeroIds) {
    HandleTable<int> table;
    EXPECT_EQ(table.Add(nullptr), 0u);
    const uint32_t a = table.Add(std::make_shared<int>(1));
    const uint32_t b = table.Add(std::make_shared<int>(2));
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(*table.Get(a), 1);
    EXPECT_EQ(table.Get(0), nullptr);
}

TEST(HandleTable, RemovedIdsAreNotReusedAtOnce) {
    HandleTable<int> table;
    const uint32_t a = table.Add(std::make_shared<int>(1));
    auto removed = table.Remove(a);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(table.Get(a), nullptr);
    EXPECT_EQ(table.Remove(a), nullptr);
    EXPECT_NE(table.Add(std::make_shared<int>(2)), a);
}

TEST(HandleTable, WrapsBeforeTheReservedRangeSkippingLiveIds) {
    HandleTable<int> table(0xFFFEFFFDu);  // three ids before the reserved top 64 K
    const uint32_t a = table.Add(std::make_shared<int>(0));
    const uint32_t b = table.Add(std::make_shared<int>(0));
    const uint32_t c = table.Add(std::make_shared<int>(0));
    EXPECT_EQ(a, 0xFFFEFFFDu);
    EXPECT_EQ(c, 0xFFFEFFFFu);
    // The counter goes back to this table's first id, not to 1. 0xFFFEFFFD is still held by a, so
    // the next add gets 0xFFFEFFFE, which b has just given up.
    table.Remove(b);
    EXPECT_EQ(table.Add(std::make_shared<int>(0)), b);  // wrapped, a still live
    EXPECT_EQ(HandleTable<int>(0).Add(std::make_shared<int>(0)), 1u);
    EXPECT_EQ(HandleTable<int>(INVALID_HANDLE_VALUE).Add(std::make_shared<int>(0)), 1u);
}

TEST(HandleTable, ConcurrentAddsGiveUniqueIds) {
    HandleTable<int> table;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::vector<uint32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. Each thread appends to its
        // own ids[t] alone, so the lists need no lock.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const uint32_t id = table.Add(std::make_shared<int>(i));
                ids[t].push_back(id);
                // Odd rounds remove their entry: 250 of 500 per thread, which leaves 1000 of the
                // 2000 for Snapshot().
                if (i % 2) table.Remove(id);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<uint32_t> all;
    for (const auto& list : ids) all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread));
    EXPECT_EQ(table.Snapshot().size(), static_cast<size_t>(kThreads * kPerThread / 2));
}

}  // namespace
