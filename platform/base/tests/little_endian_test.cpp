#include "little_endian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Fields of every width whose bytes are all different and have the top bit set somewhere, so a
// swapped, shifted or sign-extended byte shows.
constexpr uint8_t kBytes[] = {0x01, 0xF2, 0x83, 0x74, 0xA5, 0x96, 0xC7, 0xF8, 0x09};

TEST(LittleEndian, ReadsTheLeastSignificantByteFirstFromAnyOffsetAndByteType) {
    EXPECT_EQ(px::GetLe16(kBytes), 0xF201u);
    EXPECT_EQ(px::GetLe32(kBytes), 0x7483F201u);
    EXPECT_EQ(px::GetLe64(kBytes), 0xF8C796A57483F201u);
    EXPECT_EQ(px::GetLe32(kBytes + 1), 0xA57483F2u);  // unaligned
    // Text buffers hold the same bytes as signed chars: no sign may spread into the value.
    const std::string text(reinterpret_cast<const char*>(kBytes), sizeof kBytes);
    EXPECT_EQ(px::GetLe16(text.data() + 1), 0x83F2u);
    EXPECT_EQ(px::GetLe64(text.data()), px::GetLe64(kBytes));
    static_assert(px::GetLe32("RIFF") == 0x46464952u, "usable in constant expressions");
}

TEST(LittleEndian, WritesWhatItReads) {
    uint8_t out[sizeof kBytes] = {};
    px::PutLe16(out, 0xF201);
    px::PutLe16(out + 2, 0x7483);
    px::PutLe32(out + 4, 0xF8C796A5);
    out[8] = 0x09;
    EXPECT_EQ(std::vector<uint8_t>(out, out + sizeof out),
              std::vector<uint8_t>(kBytes, kBytes + sizeof kBytes));
    px::PutLe64(out + 1, 0x0123456789ABCDEF);
    EXPECT_EQ(out[0], 0x01);  // nothing before the field is touched
    EXPECT_EQ(px::GetLe64(out + 1), 0x0123456789ABCDEFu);
}

TEST(LittleEndian, WriterAppendsFieldsInOrderToVectorsAndStrings) {
    std::vector<uint8_t> bytes{0xEE};
    px::LeWriter(bytes).U8(0x01).U16(0x83F2).Raw("\x74\xA5", 2).U32(0xF8C796).U64(0x09);
    const std::vector<uint8_t> expected{0xEE, 0x01, 0xF2, 0x83, 0x74, 0xA5, 0x96, 0xC7, 0xF8,
                                        0x00, 0x09, 0,    0,    0,    0,    0,    0,    0};
    EXPECT_EQ(bytes, expected);

    std::string text;
    px::LeWriter writer(text);
    writer.U32(0x4D575850).U16(0xFFFF);
    EXPECT_EQ(text, std::string("PXWM\xFF\xFF", 6));
    EXPECT_EQ(writer.Size(), 6u);
}

}  // namespace
