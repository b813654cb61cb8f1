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
    void Append(const void* bytes, size_t count);
    // Takes up to max bytes into out; returns how many.
    size_t Take(void* out, size_t max);
    // Describes the queued bytes [offset, offset + count) in place, in at most maxParts pieces
    // added at parts; returns how many pieces. The pieces stay valid while the bytes are queued:
    // appending does not move them. count must fit in what is queued from offset.
    size_t Gather(size_t offset, size_t count, iovec* parts, size_t maxParts) const;
    // Pieces gather needs at most for count bytes.
    static constexpr size_t PartsFor(size_t count) { return count / kBlock + 2; }
    // Forgets the first count bytes (at most size()).
    void Drop(size_t count);
    // Room for up to count bytes after the queued ones, in at most maxParts pieces at parts (blocks
    // are added as needed); returns how many pieces. Bytes written there join the queue with
    // commit. While the room is open, taking from the front may go on (the room stays valid), but
    // nothing else may change the queue.
    size_t Reserve(size_t count, iovec* parts, size_t maxParts);
    // The first count bytes of the room (at most what reserve gave) join the queue; the room closes.
    void Commit(size_t count);
    // Forgets everything after the first keep bytes.
    void Truncate(size_t keep);
    void clear();

    ~ByteQueue() { clear(); }

private:
    static constexpr size_t kBlock = 16 * 1024;
    // The block bytes are added to: the last but the spare ones.
    size_t TailIndex() const { return blocks_.size() - 1 - spare_; }
    // Bytes used in block i.
    size_t UsedIn(size_t i) const { return i < TailIndex() ? kBlock : i == TailIndex() ? tail_ : 0; }
    // The first block is read through: it goes, unless an open room still writes on in it.
    void DropReadBlock();
    std::deque<std::unique_ptr<uint8_t[]>> blocks_;
    size_t head_ = 0;  // read offset in the first block
    size_t tail_ = 0;  // bytes used in the tail block
    size_t size_ = 0;
    size_t spare_ = 0;  // blocks after the tail block, added for an open room
    bool reserving_ = false;
    template <typename Sink>
    void Consume(size_t count, Sink sink);
};

}  // namespace px::p2p
