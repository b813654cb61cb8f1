#include "byte_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace px::p2p {
namespace {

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
            queue.append(part.data(), part.size());
            in += part;
            EXPECT_EQ(queue.size(), in.size() - out.size());
        }
        for (size_t size : sizes) {
            std::string part(size + round, '\0');
            part.resize(queue.take(part.data(), part.size()));
            out += part;
        }
    }
    std::vector<uint8_t> rest = {0xAA};
    queue.takeInto(rest, queue.size() + 100);
    out.append(rest.begin() + 1, rest.end());
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_TRUE(in == out);
    char byte;
    EXPECT_EQ(queue.take(&byte, 1), 0u);
    queue.append("xy", 2);
    queue.clear();
    EXPECT_EQ(queue.size(), 0u);
    queue.append("z", 1);
    EXPECT_EQ(queue.take(&byte, 1), 1u);
    EXPECT_EQ(byte, 'z');
}

}  // namespace
}  // namespace px::p2p
