/*
 * Turns window requests and replies into little-endian byte strings and back. Encoding appends
 * fields in a fixed order, and decoding reads the same fields by byte offset, so both sides must
 * change together. A request is decoded in two steps: the fixed header yields a buffer of the
 * announced size, which the caller then fills.
 */
#include "window_request.h"

#include "little_endian.h"

namespace px::win {
namespace {

constexpr uint32_t kMagic = 0x4D575850;  // "PXWM"

void Put32(std::string& b, uint32_t v) { px::LeWriter(b).U32(v); }
void Put64(std::string& b, uint64_t v) { px::LeWriter(b).U64(v); }
// Any width but 8 is read as 4 bytes; the caller must have checked that they lie inside the span.
uint64_t Get(std::span<const uint8_t> b, size_t at, int bytes) {
    return bytes == 8 ? px::GetLe64(&b[at]) : px::GetLe32(&b[at]);
}

}  // namespace

std::string EncodeRequest(const WindowRequest& r) {
    std::string frame;
    Put32(frame, kMagic);
    Put32(frame, r.kind);
    Put32(frame, r.hwnd);
    Put32(frame, r.message);
    Put64(frame, r.wParam);
    Put64(frame, static_cast<uint64_t>(r.lParam));
    Put64(frame, r.dwData);
    Put32(frame, static_cast<uint32_t>(r.data.size()));
    frame.append(r.data.begin(), r.data.end());
    return frame;
}

std::optional<WindowRequest> DecodeRequestHeader(std::span<const uint8_t> h) {
    // The size test comes first because the reads below reach byte 43 without checking.
    if (h.size() < kRequestHeaderSize || Get(h, 0, 4) != kMagic) return std::nullopt;
    WindowRequest r;
    r.kind = static_cast<uint32_t>(Get(h, 4, 4));
    r.hwnd = static_cast<HWND>(Get(h, 8, 4));
    r.message = static_cast<UINT>(Get(h, 12, 4));
    r.wParam = static_cast<WPARAM>(Get(h, 16, 8));
    r.lParam = static_cast<LPARAM>(Get(h, 24, 8));
    r.dwData = static_cast<ULONG_PTR>(Get(h, 32, 8));
    uint64_t count = Get(h, 40, 4);
    // Capping the count before the resize keeps a bad header from forcing an allocation above 16
    // MiB.
    if (r.kind < kRequestPost || r.kind > kRequestIsIconic || count > kMaxCopyData) return std::nullopt;
    if (r.kind != kRequestCopyData && count != 0) return std::nullopt;
    r.data.resize(static_cast<size_t>(count));
    return r;
}

std::string EncodeReply(int64_t result, ReplyStatus status) {
    std::string reply;
    Put64(reply, static_cast<uint64_t>(result));
    Put32(reply, static_cast<uint32_t>(status));
    return reply;
}

std::optional<Reply> DecodeReply(std::span<const uint8_t> reply) {
    if (reply.size() < kReplySize) return std::nullopt;
    const uint64_t status = Get(reply, 8, 4);
    // Statuses run from 0 to 2 without gaps, so one upper bound suffices: 3 gives null.
    if (status > static_cast<uint32_t>(ReplyStatus::kRefused)) return std::nullopt;
    return Reply{static_cast<ReplyStatus>(status), static_cast<int64_t>(Get(reply, 0, 8))};
}

}  // namespace px::win
