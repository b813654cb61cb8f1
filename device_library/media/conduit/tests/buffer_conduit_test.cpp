/*
 * Checks the ring and the spool of CBufferConduit with byte patterns, so that a lost, reordered or
 * torn frame shows up as a mismatch. The fixture's conduit has a capacity of 1000, which fixes the
 * ring at that size and makes wrapping and a full queue easy to reach. Growth is tested on
 * separate conduits from a table of frame sizes, and the last test runs a producer thread against
 * the consumer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "buffer_conduit.h"
#include "winclock.h"

namespace {

using pallox::CBufferConduit;
using pallox::FrameDescriptor;

// The values wrap at 256: seed 250 and 8 bytes give 250 to 255, then 0 and 1. Frames with
// different seeds differ from the first byte.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), seed);
    return v;
}

class ConduitTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(conduit_.Open(1000)); }
    // Shrinks out to the bytes received, so comparing it with the sent frame checks the length as
    // well. The default size exceeds the capacity of 1000, so no frame is dropped as oversize.
    uint32_t Get(std::vector<uint8_t>* out, uint32_t size = 2000, FrameDescriptor* d = nullptr) {
        out->assign(size, 0);
        uint32_t n = conduit_.GetFrame(out->data(), size, nullptr, d, 0);
        out->resize(n);
        return n;
    }
    CBufferConduit conduit_;
};

TEST_F(ConduitTest, FramesWrapAroundTheRingInOrder) {
    std::vector<uint8_t> got;
    // Each round puts in and takes out 720 bytes, so the rounds start at 0, 720, 440 and so on in
    // the ring of 1000. In the second round the 300-byte frame wraps, with 280 bytes at the end
    // and 20 at the start.
    for (int round = 0; round < 7; ++round) {
        auto a = Bytes(300, uint8_t(round)), b = Bytes(420, uint8_t(round + 100));
        ASSERT_TRUE(conduit_.PutFrame(a.data(), 300, 40, 1));
        ASSERT_TRUE(conduit_.PutFrame(b.data(), 420, 40, 0));
        EXPECT_EQ(conduit_.BufferedMs(), 80u);
        FrameDescriptor d;
        ASSERT_EQ(Get(&got, 2000, &d), 300u);
        EXPECT_EQ(got, a);
        EXPECT_EQ(d.flag, 1u);
        ASSERT_EQ(Get(&got), 420u);
        EXPECT_EQ(got, b);
        EXPECT_EQ(conduit_.BytesStored(), 0u);
        EXPECT_EQ(conduit_.BufferedMs(), 0u);
    }
}

TEST_F(ConduitTest, FrameThatDoesNotFitIsDropped) {
    // 600 + 401 is one byte over the capacity and 600 + 400 fills it exactly; the refused frame
    // must leave the queue as it was.
    auto a = Bytes(600, 1), b = Bytes(401, 2), c = Bytes(400, 3);
    ASSERT_TRUE(conduit_.PutFrame(a.data(), 600, 40, 0));
    EXPECT_FALSE(conduit_.PutFrame(b.data(), 401, 40, 0));
    EXPECT_TRUE(conduit_.PutFrame(c.data(), 400, 40, 0));
    EXPECT_EQ(conduit_.FrameCount(), 2u);
    EXPECT_EQ(conduit_.BytesStored(), 1000u);
}

TEST_F(ConduitTest, HeadFrameLargerThanTheConsumersBufferIsDropped) {
    auto big = Bytes(500, 1), small = Bytes(100, 2);
    ASSERT_TRUE(conduit_.PutFrame(big.data(), 500, 40, 0));
    ASSERT_TRUE(conduit_.PutFrame(small.data(), 100, 40, 0));
    std::vector<uint8_t> got;
    // One call both drops the 500-byte head and returns the 100-byte frame behind it.
    ASSERT_EQ(Get(&got, 200), 100u);
    EXPECT_EQ(got, small);
    EXPECT_EQ(conduit_.DroppedOversize(), 1u);
    EXPECT_EQ(conduit_.BytesStored(), 0u);
    EXPECT_EQ(conduit_.BufferedMs(), 0u);
}

TEST_F(ConduitTest, AbortFailsEverythingUntilClear) {
    auto a = Bytes(10, 1);
    ASSERT_TRUE(conduit_.PutFrame(a.data(), 10, 40, 0));
    conduit_.Abort();
    std::vector<uint8_t> got(100);
    // An aborted conduit answers at once even with an endless wait.
    EXPECT_EQ(conduit_.GetFrame(got.data(), 100, nullptr, nullptr, INFINITE), 0u);
    EXPECT_FALSE(conduit_.PutFrame(a.data(), 10, 40, 0));
    conduit_.Clear();
    // The frame queued before the abort is gone too.
    EXPECT_EQ(conduit_.FrameCount(), 0u);
    EXPECT_TRUE(conduit_.PutFrame(a.data(), 10, 40, 0));
    EXPECT_EQ(Get(&got), 10u);
}

TEST_F(ConduitTest, SpoolKeepsFramesInOrderInAPrivateFile) {
    namespace fs = std::filesystem;
    auto spoolFiles = [] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
            if (e.path().filename().string().rfind("pallox-spool-", 0) == 0) ++n;
        return n;
    };
    const int before = spoolFiles();
    CBufferConduit other;
    ASSERT_TRUE(other.Open(100));
    // b is larger than the conduit's capacity, which does not bound the spool, and larger than the
    // read buffer below.
    auto a = Bytes(50, 1), b = Bytes(3000, 2), c = Bytes(70, 3);
    ASSERT_TRUE(conduit_.WriteSpool(a.data(), 50, 0));
    ASSERT_TRUE(conduit_.WriteSpool(b.data(), 3000, 0));
    ASSERT_TRUE(conduit_.WriteSpool(c.data(), 70, 5));
    ASSERT_TRUE(other.WriteSpool(c.data(), 70, 0));
    // Counted after the writes, since the first write to a conduit's spool is what creates and
    // unlinks its file.
    EXPECT_EQ(spoolFiles(), before);

    std::vector<uint8_t> buffer(2000);
    FrameDescriptor d;
    ASSERT_EQ(conduit_.ReadSpool(buffer.data(), 2000, &d), 50u);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), buffer.begin()));
    // The record too large for the buffer is passed over.
    ASSERT_EQ(conduit_.ReadSpool(buffer.data(), 2000, &d), 70u);
    EXPECT_EQ(d.interval, 5u);
    EXPECT_TRUE(std::equal(c.begin(), c.end(), buffer.begin()));
    EXPECT_EQ(conduit_.ReadSpool(buffer.data(), 2000, &d), 0u);
    // Each conduit has its own spool.
    EXPECT_EQ(other.ReadSpool(buffer.data(), 2000, &d), 70u);
}

// The ring starts small and grows for a frame that does not fit, keeping the queued frames
// (also those wrapped around its end) whole and in order, up to the capacity given at Open.
TEST(ConduitGrowth, FramesLargerThanTheRingArriveWholeUpToTheCapacity) {
    constexpr uint32_t kInitial = CBufferConduit::kInitialRing, kCapacity = 4 * kInitial;
    struct Case {
        const char* name;
        uint32_t rotate;  // bytes put and taken first, moving the write offset along the ring
        std::vector<uint32_t> frames;
        std::vector<bool> accepted;
        uint32_t ringAfter;
    };
    // In the wrapped case the write offset starts at 259144, so the 5000-byte frame puts 3000
    // bytes at the end and 2000 at the start. The third frame then needs 9000 + 262144 = 271144
    // bytes and doubles the ring to 524288. In the last case the first frame takes the ring to the
    // capacity, leaving room for kInitial bytes but not one more.
    const Case cases[] = {
        {"small frames stay in the first ring", 0, {1000, kInitial - 1000}, {true, true}, kInitial},
        {"one frame larger than the ring", 0, {kInitial + 1}, {true}, 2 * kInitial},
        {"queued frames wrapped around the end",
         kInitial - 3000,
         {5000, 4000, kInitial},
         {true, true, true},
         2 * kInitial},
        {"the largest frame the capacity takes", 100, {kCapacity}, {true}, kCapacity},
        {"no room even at the capacity",
         0,
         {3 * kInitial, kInitial + 1, kInitial},
         {true, false, true},
         kCapacity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBufferConduit conduit;
        ASSERT_TRUE(conduit.Open(kCapacity));
        std::vector<uint8_t> buffer(kCapacity);
        if (c.rotate) {
            auto filler = Bytes(c.rotate, 0);
            ASSERT_TRUE(conduit.PutFrame(filler.data(), c.rotate, 0, 0));
            ASSERT_EQ(conduit.GetFrame(buffer.data(), kCapacity, nullptr, nullptr, 0), c.rotate);
        }
        std::vector<std::vector<uint8_t>> expected;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // A different seed per frame makes swapped frames visible.
            auto frame = Bytes(c.frames[i], uint8_t(7 * i + 1));
            EXPECT_EQ(conduit.PutFrame(frame.data(), c.frames[i], 40, uint32_t(i)), c.accepted[i]) << i;
            if (c.accepted[i]) expected.push_back(std::move(frame));
        }
        EXPECT_EQ(conduit.RingSize(), c.ringAfter);
        for (const auto& frame : expected) {
            uint32_t n = conduit.GetFrame(buffer.data(), kCapacity, nullptr, nullptr, 0);
            ASSERT_EQ(n, frame.size());
            EXPECT_TRUE(std::equal(frame.begin(), frame.end(), buffer.begin()));
        }
        EXPECT_EQ(conduit.FrameCount(), 0u);
        EXPECT_EQ(conduit.BytesStored(), 0u);
    }
}

TEST(ConduitThreads, ConsumerSeesEveryFrameWholeAndInOrder) {
    CBufferConduit conduit;
    ASSERT_TRUE(conduit.Open(4096));
    constexpr int kFrames = 3000;
    std::thread producer([&] {
        for (int i = 0; i < kFrames; ++i) {
            // Sizes run from 100 to 999 bytes: never 0, which GetFrame returns for no frame, and
            // never above the read buffer.
            auto f = Bytes(100 + i % 900, uint8_t(i));
            while (!conduit.PutFrame(f.data(), uint32_t(f.size()), 1, uint32_t(i))) std::this_thread::yield();
        }
    });
    std::vector<uint8_t> buffer(2000);
    for (int i = 0; i < kFrames; ++i) {
        FrameDescriptor d;
        uint32_t n;
        while ((n = conduit.GetFrame(buffer.data(), 2000, nullptr, &d, 100)) == 0) {}
        // The producer retries a refused frame until it is in, so the flags must arrive without
        // gaps.
        ASSERT_EQ(d.flag, uint32_t(i));
        ASSERT_EQ(n, uint32_t(100 + i % 900));
        buffer.resize(n);
        ASSERT_EQ(buffer, Bytes(n, uint8_t(i)));
        // Back to full size, since GetFrame is told 2000 bytes on each call.
        buffer.resize(2000);
    }
    producer.join();
}

}  // namespace
