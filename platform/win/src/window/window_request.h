// The request one process sends another to reach one of its windows, and the reply.
//
// Request (little-endian): u32 magic "PXWM", u32 kind (1 post, 2 copy data), u32 window,
// u32 message, u64 wParam, u64 lParam, u64 dwData, u32 byte count, then the bytes.
// Reply: i64 result, u32 status (1 delivered, 0 no such window).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wintypes.h"

namespace px::win {

constexpr uint32_t kRequestPost = 1;
constexpr uint32_t kRequestCopyData = 2;
constexpr size_t kRequestHeaderSize = 4 + 4 + 4 + 4 + 8 + 8 + 8 + 4;
constexpr size_t kReplySize = 8 + 4;
constexpr uint32_t kMaxCopyData = 16u << 20;

struct WindowRequest {
    uint32_t kind = kRequestPost;
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    ULONG_PTR dwData = 0;
    std::vector<uint8_t> data;
};

std::string EncodeRequest(const WindowRequest& request);
// The fixed part of a request; null for a wrong magic, an unknown kind or too many bytes.
// The byte count is the size of `data` (filled with zeros, to be read next).
std::optional<WindowRequest> DecodeRequestHeader(std::span<const uint8_t> header);

std::string EncodeReply(int64_t result, bool delivered);
// Null when the other side did not deliver the request.
std::optional<int64_t> DecodeReply(std::span<const uint8_t> reply);

}  // namespace px::win
