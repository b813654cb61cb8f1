/*
 * Packs a byte stream into literals and back references, and unpacks it again. Encode slides a
 * window over the ring: InsertNode adds a position to the search tree and leaves the longest match
 * found in matchPosition_ and matchLength_, and DeleteNode takes a position out before its byte is
 * overwritten. LzssDecode rebuilds the same ring from the output, so both sides must share the
 * sizes, the starting fill and the starting position.
 */
#include "lzss.h"

#include <vector>

namespace {

// The wrap by `& (kRing - 1)` needs a power of two, and 4096 positions fill the 12 bits of a
// reference. Its 4-bit length field adds 0 to 15 to 3, which gives the 18 below.
constexpr int kRing = 4096;
constexpr int kMaxMatch = 18;
constexpr int kThreshold = 2;  // longer matches become references
constexpr int kStart = kRing - kMaxMatch;

}  // namespace

void LzssEncoder::InsertNode(int r) {
    int compare = 1;
    const uint8_t* key = &text_[r];
    // Strings are kept in one tree per first byte, whose root is an extra slot of right_: 'A' (65)
    // starts at 4096 + 1 + 65 = 4162. The initial compare of 1 makes the first step go right, into
    // that slot.
    int p = kRing + 1 + key[0];
    right_[r] = left_[r] = kNil;
    matchLength_ = 0;
    for (;;) {
        if (compare >= 0) {
            if (right_[p] == kNil) {
                right_[p] = r;
                parent_[r] = p;
                return;
            }
            p = right_[p];
        } else {
            if (left_[p] == kNil) {
                left_[p] = r;
                parent_[r] = p;
                return;
            }
            p = left_[p];
        }
        int i = 1;
        // The first byte is equal by the choice of tree. The reads reach p + 17, at most 4112, the
        // last index of text_, so no wrap is needed.
        for (; i < kMaxMatch; ++i) {
            compare = key[i] - text_[p + i];
            if (compare != 0) break;
        }
        if (i > matchLength_) {
            matchPosition_ = p;
            matchLength_ = i;
            if (matchLength_ >= kMaxMatch) break;
        }
    }
    // A whole match: r takes p's place in the tree.
    parent_[r] = parent_[p];
    left_[r] = left_[p];
    right_[r] = right_[p];
    // A missing child is kNil, index 4096, where parent_ has a spare slot that takes the write.
    parent_[left_[p]] = r;
    parent_[right_[p]] = r;
    // right_ must be tested first: the parent may be a root, whose index lies beyond the end of
    // left_.
    if (right_[parent_[p]] == p)
        right_[parent_[p]] = r;
    else
        left_[parent_[p]] = r;
    // Marks p as out of the tree, so the later DeleteNode for that position returns at once.
    parent_[p] = kNil;
}

void LzssEncoder::DeleteNode(int p) {
    if (parent_[p] == kNil) return;
    int q;
    if (right_[p] == kNil) {
        q = left_[p];
    } else if (left_[p] == kNil) {
        q = right_[p];
    } else {
        // With two children, the largest node of the left subtree takes p's place; it has no right
        // child, so it can be unlinked by moving its left child up.
        q = left_[p];
        if (right_[q] != kNil) {
            do q = right_[q];
            while (right_[q] != kNil);
            right_[parent_[q]] = left_[q];
            parent_[left_[q]] = parent_[q];
            left_[q] = left_[p];
            parent_[left_[p]] = q;
        }
        right_[q] = right_[p];
        parent_[right_[p]] = q;
    }
    parent_[q] = parent_[p];
    if (right_[parent_[p]] == p)
        right_[parent_[p]] = q;
    else
        left_[parent_[p]] = q;
    parent_[p] = kNil;
}

uint64_t LzssEncoder::Encode(std::istream& input, std::ostream& output) {
    // Every stream starts from the same state.
    text_.fill(0);
    for (int i = kRing + 1; i <= kRing + 256; ++i) right_[i] = kNil;
    for (int i = 0; i < kRing; ++i) parent_[i] = kNil;
    matchPosition_ = matchLength_ = 0;

    std::streambuf& in = *input.rdbuf();
    uint8_t group[17] = {0};
    int groupSize = 1;
    uint8_t mask = 1;
    uint64_t written = 0;
    int s = 0;
    int r = kStart;
    for (int i = s; i < r; ++i) text_[i] = ' ';
    int length = 0;
    for (int c; length < kMaxMatch && (c = in.sbumpc()) != std::char_traits<char>::eof(); ++length)
        text_[r + length] = static_cast<uint8_t>(c);
    if (length == 0) return 0;
    // The spaces before the start are entered too, so leading spaces can match. Position r goes
    // last because the match fields must describe r.
    for (int i = 1; i <= kMaxMatch; ++i) InsertNode(r - i);
    InsertNode(r);
    do {
        // Near the end of the input the comparison also covers stale bytes behind the look-ahead,
        // so the match is cut to what is left.
        if (matchLength_ > length) matchLength_ = length;
        if (matchLength_ <= kThreshold) {
            matchLength_ = 1;
            group[0] |= mask;
            group[groupSize++] = text_[r];
        } else {
            group[groupSize++] = static_cast<uint8_t>(matchPosition_);
            // Position 0xFEE with length 5 becomes 0xEE, 0xF2: the high nibble holds the
            // position's top four bits, the low one 5 - 3.
            group[groupSize++] =
                static_cast<uint8_t>(((matchPosition_ >> 4) & 0xF0) | (matchLength_ - (kThreshold + 1)));
        }
        mask = static_cast<uint8_t>(mask << 1);
        if (mask == 0) {
            output.write(reinterpret_cast<const char*>(group), groupSize);
            written += static_cast<uint64_t>(groupSize);
            group[0] = 0;
            groupSize = 1;
            mask = 1;
        }
        // InsertNode overwrites matchLength_, so the distance to move is kept here.
        const int lastMatchLength = matchLength_;
        int i = 0;
        for (int c; i < lastMatchLength && (c = in.sbumpc()) != std::char_traits<char>::eof(); ++i) {
            DeleteNode(s);
            text_[s] = static_cast<uint8_t>(c);
            // The ring's first bytes are mirrored past its end for the comparisons.
            if (s < kMaxMatch - 1) text_[s + kRing] = static_cast<uint8_t>(c);
            s = (s + 1) & (kRing - 1);
            r = (r + 1) & (kRing - 1);
            InsertNode(r);
        }
        // The input has ended: the window still moves over the rest of the match while the
        // look-ahead shrinks. With 5 matched and 2 read, this runs 3 times.
        while (i++ < lastMatchLength) {
            DeleteNode(s);
            s = (s + 1) & (kRing - 1);
            r = (r + 1) & (kRing - 1);
            if (--length) InsertNode(r);
        }
    } while (length > 0);
    if (groupSize > 1) {
        output.write(reinterpret_cast<const char*>(group), groupSize);
        written += static_cast<uint64_t>(groupSize);
    }
    return written;
}

bool LzssDecode(std::ostream& output, std::istream& input, uint64_t packedSize) {
    std::streambuf& in = *input.rdbuf();
    std::streambuf& out = *output.rdbuf();
    constexpr auto kEof = std::char_traits<char>::eof();
    std::vector<uint8_t> ring(kRing, 0);
    std::fill(ring.begin(), ring.begin() + kStart, ' ');
    int r = kStart;
    unsigned flags = 0;
    uint64_t left = packedSize;
    const auto put = [&](uint8_t c) {
        ring[r] = c;
        r = (r + 1) & (kRing - 1);
        return out.sputc(static_cast<char>(c)) != kEof;
    };
    while (left > 0) {
        flags >>= 1;
        // The 0xFF00 set with each flag byte counts the items: bit 8 stays set for seven shifts
        // and is clear after the eighth, when the next flag byte is due.
        if ((flags & 0x100) == 0) {
            const int c = in.sbumpc();
            if (c == kEof) return false;
            --left;
            flags = static_cast<unsigned>(c) | 0xFF00;
            // A flag byte may be the stream's last: the group then holds no items.
            if (left == 0) break;
        }
        if (flags & 1) {
            const int c = in.sbumpc();
            if (c == kEof) return false;
            --left;
            if (!put(static_cast<uint8_t>(c))) return false;
            continue;
        }
        if (left < 2) return false;
        const int low = in.sbumpc();
        const int high = low == kEof ? kEof : in.sbumpc();
        if (high == kEof) return false;
        left -= 2;
        const int position = low | ((high & 0xF0) << 4);
        const int length = (high & 0x0F) + kThreshold + 1;
        // Copied byte by byte because the source may overlap what is being written: a position one
        // behind r repeats the last byte `length` times.
        for (int k = 0; k < length; ++k)
            if (!put(ring[(position + k) & (kRing - 1)])) return false;
    }
    return true;
}
