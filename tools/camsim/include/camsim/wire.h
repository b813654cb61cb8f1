// Framing of the device protocol: the 12-byte message header that precedes every message on
// every channel, and the 16-byte frame information at the start of every media payload.
// All integers are little-endian and written field by field.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace camsim {

inline constexpr int kMessageHeaderSize = 12;
inline constexpr int kFrameInfoSize = 16;

// Message codes.
inline constexpr uint32_t kCodeCommand = 0x80A0;
inline constexpr uint32_t kCodeCheckUser = 0x80A1;
inline constexpr uint32_t kCodeAudioFrame = 1;
inline constexpr uint32_t kCodeVideoFrame = 2;  // any code but 0 and 1 marks video
inline constexpr uint8_t kReservedTalk = 3;     // first reserved byte of a talk frame

// Channels of a session.
inline constexpr int kChannelCommand = 0;
inline constexpr int kChannelVideo = 1;
inline constexpr int kChannelAudio = 2;
inline constexpr int kChannelTalk = 3;
inline constexpr int kChannelPlayback = 4;
inline constexpr int kChannelUpload = 6;
inline constexpr int kChannelDownload = 7;

// Codec field of the frame information.
inline constexpr uint16_t kFrameCodecH264 = 78;
inline constexpr uint16_t kFrameCodecHevc = 80;
inline constexpr uint16_t kFrameCodecAac = 136;
inline constexpr uint16_t kFrameCodecUlaw = 137;  // receivers take any unknown code as mu-law
inline constexpr uint16_t kFrameCodecAlaw = 138;
inline constexpr uint16_t kFrameCodecTalkAlaw = 0x8D;

inline constexpr uint8_t kFrameFlagKey = 1;

struct MessageHeader {
    uint32_t length = 0;  // bytes after the header
    uint32_t code = 0;
    uint32_t reserved = 0;
};

struct FrameInfo {
    uint16_t codec = 0;
    uint8_t flags = 0;
    uint32_t timestamp_ms = 0;
};

// camsim's own little-endian helpers, on purpose: the simulated camera is an independent
// implementation of the device side of the protocol (it does not link the platform's base
// layer), so a misreading of the layout in the library is not repeated here and shows in the
// tests that run the two against each other.
void PutU16(uint8_t* out, uint16_t value);
void PutU32(uint8_t* out, uint32_t value);
uint16_t GetU16(const uint8_t* in);
uint32_t GetU32(const uint8_t* in);

std::array<uint8_t, kMessageHeaderSize> EncodeHeader(const MessageHeader& header);
MessageHeader DecodeHeader(std::span<const uint8_t, kMessageHeaderSize> bytes);

std::array<uint8_t, kFrameInfoSize> EncodeFrameInfo(const FrameInfo& info);
FrameInfo DecodeFrameInfo(std::span<const uint8_t, kFrameInfoSize> bytes);

// A whole media message: header {16 + data size, code, reserved}, frame information, data.
std::vector<uint8_t> BuildMediaMessage(uint32_t code, const FrameInfo& info, std::span<const uint8_t> data,
                                       uint32_t reserved = 0);

}  // namespace camsim
