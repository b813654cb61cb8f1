#include "byte_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace px::p2p {
namespace {

std::string BytesOf(const iovec* parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out.append(static_cast<const char*>(parts[i].iov_base), parts[i].iov_len);
    return out;
}

// Appends and takes in sizes around the block size; what comes out is what went in, in order.
TEST(ByteQueue, KeepsOrderAcrossBlockBoundaries) {
    const size_t sizes[] = {1, 12, 16383, 16384, 16385, 40000, 3, 65536};
    std::string in, out;
    ByteQueue queue;
    uint8_t next = 0;
    for (size_t round = 0; round < 3; ++round) {
        for (size_t size : sizes) {
            std::string part(size, '\0');
            for (char& c : part) c = static_cast<char>(next++ * 7 + 3);
            queue.Append(part.data(), part.size());
            in += part;
            EXPECT_EQ(queue.size(), in.size() - out.size());
        }
        for (size_t size : sizes) {
            std::string part(size + round, '\0');
            part.resize(queue.Take(part.data(), part.size()));
            out += part;
        }
    }
    std::string rest(queue.size() + 100, '\0');
    rest.resize(queue.Take(rest.data(), rest.size()));
    out += rest;
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_TRUE(in == out);
    char byte;
    EXPECT_EQ(queue.Take(&byte, 1), 0u);
    queue.Append("xy", 2);
    queue.clear();
    EXPECT_EQ(queue.size(), 0u);
    queue.Append("z", 1);
    EXPECT_EQ(queue.Take(&byte, 1), 1u);
    EXPECT_EQ(byte, 'z');
}

// Senders describe queued bytes in place, then forget what the socket took, or cut the tail.
TEST(ByteQueue, GathersDropsAndTruncatesInPlace) {
    struct Case {
        size_t dropFirst, offset, count, truncateTo;
    };
    const Case cases[] = {
        {0, 0, 1, 1},         {0, 0, 16384, 16384}, {5, 16379, 2, 20000}, {100, 16284, 16384, 40000},
        {16384, 0, 50000, 0}, {3, 1, 60000, 60001}, {70000, 0, 0, 1},     {0, 65535, 1, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "drop " << c.dropFirst << " offset " << c.offset << " count " << c.count);
        std::string all(120000, '\0');
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(i * 31 + i / 256);
        ByteQueue queue;
        queue.Append(all.data(), 70000);
        queue.Append(all.data() + 70000, all.size() - 70000);
        queue.Drop(c.dropFirst);
        std::string left = all.substr(c.dropFirst);
        ASSERT_EQ(queue.size(), left.size());

        iovec parts[16];
        size_t used = queue.Gather(c.offset, c.count, parts, 16);
        EXPECT_LE(used, ByteQueue::PartsFor(c.count));
        EXPECT_TRUE(BytesOf(parts, used) == left.substr(c.offset, c.count));
        // Appending more does not move what was described.
        queue.Append("tail", 4);
        EXPECT_TRUE(BytesOf(parts, used) == left.substr(c.offset, c.count));

        queue.Truncate(c.truncateTo);
        ASSERT_EQ(queue.size(), c.truncateTo);
        std::string out(c.truncateTo, '\0');
        ASSERT_EQ(queue.Take(out.data(), out.size()), c.truncateTo);
        EXPECT_TRUE(out == left.substr(0, c.truncateTo));
        queue.Append("next", 4);  // the cut tail block takes new bytes where the kept ones end
        char next[4];
        EXPECT_EQ(queue.Take(next, 4), 4u);
        EXPECT_EQ(std::string(next, 4), "next");
    }
}

// The receiver reads from the socket straight into room at the queue's end, while the reader
// may take from the front: the room stays where it was, and what lands joins the queue in order.
TEST(ByteQueue, RoomAtTheEndTakesBytesWhileTheFrontIsTaken) {
    struct Case {
        size_t queued, room, landed;
        bool takeAllMeanwhile;
    };
    const Case cases[] = {
        {0, 100, 100, false},        {0, 40000, 40000, true}, {100, 16284, 16284, true},
        {16384, 20000, 12345, true}, {5000, 65536, 0, true},  {5000, 65536, 70, false},
        {32768, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "queued " << c.queued << " room " << c.room << " landed " << c.landed);
        std::string before(c.queued, '\0'), landing(c.landed, '\0');
        for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<char>(i * 13 + 1);
        for (size_t i = 0; i < landing.size(); ++i) landing[i] = static_cast<char>(i * 29 + 5);
        ByteQueue queue;
        queue.Append(before.data(), before.size());
        iovec parts[8];
        size_t used = queue.Reserve(c.room, parts, 8);
        size_t roomSize = 0;
        for (size_t i = 0; i < used; ++i) roomSize += parts[i].iov_len;
        ASSERT_EQ(roomSize, c.room);
        std::string taken;
        if (c.takeAllMeanwhile) {
            taken.resize(queue.size());
            queue.Take(taken.data(), taken.size());
        }
        // What the socket would put there.
        size_t at = 0;
        for (size_t i = 0; i < used && at < landing.size(); ++i) {
            size_t part = std::min(parts[i].iov_len, landing.size() - at);
            std::memcpy(parts[i].iov_base, landing.data() + at, part);
            at += part;
        }
        queue.Commit(c.landed);
        std::string rest(queue.size(), '\0');
        queue.Take(rest.data(), rest.size());
        EXPECT_TRUE(taken + rest == before + landing);
        queue.Append("after", 5);  // the queue goes on where the landed bytes end
        char after[5];
        EXPECT_EQ(queue.Take(after, 5), 5u);
        EXPECT_EQ(std::string(after, 5), "after");
    }
}

}  // namespace
}  // namespace px::p2p
