// The LZSS stream of the configuration files: a 4096-byte ring that starts as 4078 spaces (the
// rest zero) with the write position at 4078, groups of a flag byte (least significant bit
// first: 1 a literal, 0 a reference) and up to eight items; a reference of two bytes holds a
// 12-bit ring position and a length of 3 to 18. The encoder finds the longest match among the
// previous 4096 bytes with a binary search tree over the ring, so packing is linear in the input
// with constant memory.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>

class LzssEncoder {
public:
    // Packs everything `input` still holds into `output`; the number of bytes written.
    uint64_t Encode(std::istream& input, std::ostream& output);

private:
    static constexpr int kRing = 4096;
    static constexpr int kMaxMatch = 18;
    static constexpr int kNil = kRing;

    void InsertNode(int r);
    void DeleteNode(int p);

    std::array<uint8_t, kRing + kMaxMatch - 1> text_{};
    std::array<int, kRing + 1> left_{};
    std::array<int, kRing + 257> right_{};
    std::array<int, kRing + 1> parent_{};
    int matchPosition_ = 0;
    int matchLength_ = 0;
};

// Unpacks exactly `packedSize` bytes of `input` into `output`. False when the input ends first,
// when the last reference is cut by the packed size, or when writing fails.
bool LzssDecode(std::ostream& output, std::istream& input, uint64_t packedSize);
