#include "byte_queue.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace px::p2p {
namespace {

// Blocks come back to a shared cache instead of the heap: bytes flow through the queues all the
// time, and handing memory back and forth to the system costs more than the copies.
class BlockCache {
public:
    static constexpr size_t kMaxBlocks = 1024;
    static BlockCache& Instance() {
        static auto* cache = new BlockCache;  // used by the loop thread until exit
        return *cache;
    }
    std::unique_ptr<uint8_t[]> Get(size_t size) {
        {
            std::lock_guard lock(lock_);
            if (!free_.empty()) {
                auto block = std::move(free_.back());
                free_.pop_back();
                return block;
            }
        }
        return std::make_unique_for_overwrite<uint8_t[]>(size);
    }
    void Put(std::unique_ptr<uint8_t[]> block) {
        std::lock_guard lock(lock_);
        if (free_.size() < kMaxBlocks) free_.push_back(std::move(block));
    }

private:
    std::mutex lock_;
    std::vector<std::unique_ptr<uint8_t[]>> free_;
};

}  // namespace

void ByteQueue::Append(const void* bytes, size_t count) {
    const auto* from = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        if (blocks_.empty() || tail_ == kBlock) {
            blocks_.push_back(BlockCache::Instance().Get(kBlock));
            tail_ = 0;
        }
        size_t part = std::min(count, kBlock - tail_);
        std::memcpy(blocks_.back().get() + tail_, from, part);
        tail_ += part;
        size_ += part;
        from += part;
        count -= part;
    }
}

template <typename Sink>
void ByteQueue::Consume(size_t count, Sink sink) {
    count = std::min(count, size_);
    while (count > 0) {
        size_t part = std::min(count, UsedIn(0) - head_);
        sink(blocks_.front().get() + head_, part);
        head_ += part;
        size_ -= part;
        count -= part;
        if (head_ == UsedIn(0)) DropReadBlock();
    }
}

void ByteQueue::DropReadBlock() {
    bool isTail = TailIndex() == 0;
    if (isTail && reserving_ && tail_ < kBlock) return;
    BlockCache::Instance().Put(std::move(blocks_.front()));
    blocks_.pop_front();
    head_ = 0;
    if (isTail) {
        tail_ = 0;
        if (spare_ > 0) --spare_;  // the room's first block becomes the tail
    }
}

size_t ByteQueue::Take(void* out, size_t max) {
    size_t count = std::min(max, size_);
    auto* to = static_cast<uint8_t*>(out);
    Consume(count, [&to](const uint8_t* bytes, size_t part) {
        std::memcpy(to, bytes, part);
        to += part;
    });
    return count;
}

size_t ByteQueue::Gather(size_t offset, size_t count, iovec* parts, size_t maxParts) const {
    size_t used = 0;
    offset += head_;
    for (size_t i = offset / kBlock; count > 0 && used < maxParts && i < blocks_.size(); ++i) {
        size_t from = i == offset / kBlock ? offset % kBlock : 0;
        size_t part = std::min(count, UsedIn(i) - from);
        parts[used++] = iovec{blocks_[i].get() + from, part};
        count -= part;
    }
    return used;
}

void ByteQueue::Drop(size_t count) {
    Consume(count, [](const uint8_t*, size_t) {});
}

void ByteQueue::Truncate(size_t keep) {
    if (keep >= size_) return;
    if (keep == 0) return clear();
    size_t end = head_ + keep;  // offset of the first byte to forget, from the first block's start
    size_t blocks = (end + kBlock - 1) / kBlock;
    while (blocks_.size() > blocks) {
        BlockCache::Instance().Put(std::move(blocks_.back()));
        blocks_.pop_back();
    }
    tail_ = end - (blocks - 1) * kBlock;
    size_ = keep;
}

size_t ByteQueue::Reserve(size_t count, iovec* parts, size_t maxParts) {
    reserving_ = true;
    if (blocks_.empty()) {
        blocks_.push_back(BlockCache::Instance().Get(kBlock));
        tail_ = 0;
    }
    size_t used = 0;
    size_t at = TailIndex();
    size_t from = tail_;
    while (count > 0 && used < maxParts) {
        if (from == kBlock) {
            if (++at == blocks_.size()) {
                blocks_.push_back(BlockCache::Instance().Get(kBlock));
                ++spare_;
            }
            from = 0;
        }
        size_t part = std::min(count, kBlock - from);
        parts[used++] = iovec{blocks_[at].get() + from, part};
        from += part;
        count -= part;
    }
    return used;
}

void ByteQueue::Commit(size_t count) {
    size_ += count;
    while (count > 0) {
        if (tail_ == kBlock) {
            --spare_;
            tail_ = 0;
        }
        size_t part = std::min(count, kBlock - tail_);
        tail_ += part;
        count -= part;
    }
    reserving_ = false;
    while (spare_ > 0) {
        BlockCache::Instance().Put(std::move(blocks_.back()));
        blocks_.pop_back();
        --spare_;
    }
    if (size_ == 0) clear();
}

void ByteQueue::clear() {
    for (auto& block : blocks_) BlockCache::Instance().Put(std::move(block));
    blocks_.clear();
    head_ = tail_ = size_ = spare_ = 0;
}

}  // namespace px::p2p
