// MSB-first bit reader over a bounded byte range. Bits are served from a cache refilled four
// bytes at a time; the range end is never read past: beyond it the reader yields zero bits and
// remembers that it overran, which the decoder reports as missing input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace aac {

class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : start_(data), next_(data), end_(data + size) {}

    // Up to 25 bits.
    uint32_t Peek(int count) {
        if (cachedBits_ < count) Refill();
        return static_cast<uint32_t>(cache_ >> (64 - count));
    }
    void Skip(int count) {
        if (cachedBits_ < count) Refill();
        cache_ <<= count;
        cachedBits_ -= count;
        consumedBits_ += static_cast<size_t>(count);
    }
    uint32_t Read(int count) {
        if (count == 0) return 0;
        const uint32_t v = Peek(count);
        Skip(count);
        return v;
    }
    bool ReadBit() { return Read(1) != 0; }

    // The hot loops take several fields per check: Fill() makes at least 32 bits available to
    // the unchecked PeekFilled(1..32) and SkipFilled(0..32) that follow, in total.
    void Fill() {
        if (cachedBits_ < 32) Refill();
    }
    uint32_t PeekFilled(int count) const { return static_cast<uint32_t>(cache_ >> (64 - count)); }
    void SkipFilled(int count) {
        cache_ <<= count;
        cachedBits_ -= count;
        consumedBits_ += static_cast<size_t>(count);
    }

    void ByteAlign() { Skip(static_cast<int>((8 - consumedBits_ % 8) % 8)); }

    // Whole bytes spanned by the bits read so far (a partly read byte counts).
    size_t BytesUsed() const { return (consumedBits_ + 7) / 8; }
    size_t BitsUsed() const { return consumedBits_; }
    size_t BitsLeft() const {
        const size_t total = static_cast<size_t>(end_ - start_) * 8;
        return consumedBits_ >= total ? 0 : total - consumedBits_;
    }
    bool Overran() const { return consumedBits_ > static_cast<size_t>(end_ - start_) * 8; }

private:
    void Refill() {
        // Keep at least 32 valid bits in the cache; past the end the cache fills with zeros.
        while (cachedBits_ <= 32) {
            uint32_t word = 0;
            if (end_ - next_ >= 4) {
                word =
                    uint32_t{next_[0]} << 24 | uint32_t{next_[1]} << 16 | uint32_t{next_[2]} << 8 | next_[3];
                next_ += 4;
            } else {
                for (int i = 0; i < 4; ++i) word = word << 8 | (next_ < end_ ? *next_++ : 0u);
            }
            cache_ |= static_cast<uint64_t>(word) << (32 - cachedBits_);
            cachedBits_ += 32;
        }
    }

    const uint8_t* start_;
    const uint8_t* next_;
    const uint8_t* end_;
    uint64_t cache_ = 0;  // left-aligned
    int cachedBits_ = 0;
    size_t consumedBits_ = 0;
};

}  // namespace aac
