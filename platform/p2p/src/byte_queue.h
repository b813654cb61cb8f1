// Bytes waiting in one direction of a channel, first in first out, kept in fixed blocks so that
// appending and taking never move what is already queued.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace px::p2p {

class ByteQueue {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void append(const void* bytes, size_t count);
    // Takes up to max bytes into out; returns how many.
    size_t take(void* out, size_t max);
    // Describes the queued bytes [offset, offset + count) in place, in at most maxParts pieces
    // added at parts; returns how many pieces. The pieces stay valid while the bytes are queued:
    // appending does not move them. count must fit in what is queued from offset.
    size_t gather(size_t offset, size_t count, iovec* parts, size_t maxParts) const;
    // Pieces gather needs at most for count bytes.
    static size_t partsFor(size_t count) { return count / kBlock + 2; }
    // Forgets the first count bytes (at most size()).
    void drop(size_t count);
    // Forgets everything after the first keep bytes.
    void truncate(size_t keep);
    void clear();

    ~ByteQueue() { clear(); }

private:
    static constexpr size_t kBlock = 16 * 1024;
    // Bytes used in block i.
    size_t usedIn(size_t i) const { return i + 1 == blocks_.size() ? tail_ : kBlock; }
    std::deque<std::unique_ptr<uint8_t[]>> blocks_;
    size_t head_ = 0;  // read offset in the first block
    size_t tail_ = 0;  // bytes used in the last block
    size_t size_ = 0;
    template <typename Sink>
    void consume(size_t count, Sink sink);
};

}  // namespace px::p2p
