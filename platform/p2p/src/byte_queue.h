// Bytes waiting in one direction of a channel, first in first out, kept in fixed blocks so that
// appending and taking never move what is already queued.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace px::p2p {

class ByteQueue {
public:
    size_t size() const { return size_; }
    void append(const void* bytes, size_t count);
    // Takes up to max bytes into out; returns how many.
    size_t take(void* out, size_t max);
    // Takes count bytes (at most size()) onto the end of out.
    void takeInto(std::vector<uint8_t>& out, size_t count);
    void clear();

    ~ByteQueue() { clear(); }

private:
    static constexpr size_t kBlock = 16 * 1024;
    std::deque<std::unique_ptr<uint8_t[]>> blocks_;
    size_t head_ = 0;  // read offset in the first block
    size_t tail_ = 0;  // bytes used in the last block
    size_t size_ = 0;
    template <typename Sink>
    void consume(size_t count, Sink sink);
};

}  // namespace px::p2p
