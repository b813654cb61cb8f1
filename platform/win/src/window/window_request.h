// The request one process sends another to reach one of its windows, and the reply.
//
// Request (little-endian): u32 magic "PXWM", u32 kind (1 post, 2 copy data, 3 show with wParam
// the show command, 4 bring to the foreground, 5 ask whether minimised), u32 window, u32 message,
// u64 wParam, u64 lParam, u64 dwData, u32 byte count (copy data only), then the bytes.
// Reply: i64 result, u32 status (1 delivered, 0 no such window, 2 refused: the window does not
// take that message from other processes).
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
constexpr uint32_t kRequestShow = 3;
constexpr uint32_t kRequestForeground = 4;
constexpr uint32_t kRequestIsIconic = 5;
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

enum class ReplyStatus : uint32_t { kGone = 0, kDelivered = 1, kRefused = 2 };
struct Reply {
    ReplyStatus status = ReplyStatus::kGone;
    int64_t result = 0;
};

std::string EncodeReply(int64_t result, ReplyStatus status);
// Null for a reply too short or with an unknown status.
std::optional<Reply> DecodeReply(std::span<const uint8_t> reply);

}  // namespace px::win
