/*
 * Converts integers, message headers and frame info to and from fixed little-endian bytes,
 * whatever the host's byte order. Each encoder and its decoder use the same offsets and must
 * change together. The pointer-based helpers check no bounds, so the caller provides two or four
 * bytes.
 */
#include "camsim/wire.h"

#include <algorithm>

namespace camsim {

// 0x1234 is stored as 34 12; the cast drops the upper bits.
void PutU16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t GetU16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | in[1] << 8); }

uint32_t GetU32(const uint8_t* in) {
    // Each byte is widened before shifting, since a byte of 0x80 or more shifted by 24 as an int
    // would reach the sign bit.
    return uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
}

std::array<uint8_t, kMessageHeaderSize> EncodeHeader(const MessageHeader& header) {
    std::array<uint8_t, kMessageHeaderSize> bytes{};
    PutU32(&bytes[0], header.length);
    PutU32(&bytes[4], header.code);
    PutU32(&bytes[8], header.reserved);
    return bytes;
}

MessageHeader DecodeHeader(std::span<const uint8_t, kMessageHeaderSize> bytes) {
    return {GetU32(&bytes[0]), GetU32(&bytes[4]), GetU32(&bytes[8])};
}

// Layout: u16 codec, u8 flags, 9 unused bytes, u32 timestamp.
std::array<uint8_t, kFrameInfoSize> EncodeFrameInfo(const FrameInfo& info) {
    // Zero-initialised, so the unused bytes 3 to 11 go out as zeros.
    std::array<uint8_t, kFrameInfoSize> bytes{};
    PutU16(&bytes[0], info.codec);
    bytes[2] = info.flags;
    PutU32(&bytes[12], info.timestamp_ms);
    return bytes;
}

FrameInfo DecodeFrameInfo(std::span<const uint8_t, kFrameInfoSize> bytes) {
    return {GetU16(&bytes[0]), bytes[2], GetU32(&bytes[12])};
}

std::vector<uint8_t> BuildMediaMessage(uint32_t code, const FrameInfo& info, std::span<const uint8_t> data,
                                       uint32_t reserved) {
    std::vector<uint8_t> message(kMessageHeaderSize + kFrameInfoSize + data.size());
    // The length counts the frame info and data but not the header itself. With 16 bytes of frame
    // info, 100 data bytes give 116.
    const auto header = EncodeHeader({static_cast<uint32_t>(kFrameInfoSize + data.size()), code, reserved});
    const auto frameInfo = EncodeFrameInfo(info);
    auto out = std::copy(header.begin(), header.end(), message.begin());
    out = std::copy(frameInfo.begin(), frameInfo.end(), out);
    std::copy(data.begin(), data.end(), out);
    return message;
}

}  // namespace camsim
