#include "window_request.h"

#include "little_endian.h"

namespace px::win {
namespace {

constexpr uint32_t kMagic = 0x4D575850;  // "PXWM"

void put32(std::string& b, uint32_t v) { px::LeWriter(b).U32(v); }
void put64(std::string& b, uint64_t v) { px::LeWriter(b).U64(v); }
uint64_t get(std::span<const uint8_t> b, size_t at, int bytes) {
    return bytes == 8 ? px::GetLe64(&b[at]) : px::GetLe32(&b[at]);
}

}  // namespace

std::string EncodeRequest(const WindowRequest& r) {
    std::string frame;
    put32(frame, kMagic);
    put32(frame, r.kind);
    put32(frame, r.hwnd);
    put32(frame, r.message);
    put64(frame, r.wParam);
    put64(frame, static_cast<uint64_t>(r.lParam));
    put64(frame, r.dwData);
    put32(frame, static_cast<uint32_t>(r.data.size()));
    frame.append(r.data.begin(), r.data.end());
    return frame;
}

std::optional<WindowRequest> DecodeRequestHeader(std::span<const uint8_t> h) {
    if (h.size() < kRequestHeaderSize || get(h, 0, 4) != kMagic) return std::nullopt;
    WindowRequest r;
    r.kind = static_cast<uint32_t>(get(h, 4, 4));
    r.hwnd = static_cast<HWND>(get(h, 8, 4));
    r.message = static_cast<UINT>(get(h, 12, 4));
    r.wParam = static_cast<WPARAM>(get(h, 16, 8));
    r.lParam = static_cast<LPARAM>(get(h, 24, 8));
    r.dwData = static_cast<ULONG_PTR>(get(h, 32, 8));
    uint64_t count = get(h, 40, 4);
    if (r.kind < kRequestPost || r.kind > kRequestIsIconic || count > kMaxCopyData) return std::nullopt;
    if (r.kind != kRequestCopyData && count != 0) return std::nullopt;
    r.data.resize(static_cast<size_t>(count));
    return r;
}

std::string EncodeReply(int64_t result, ReplyStatus status) {
    std::string reply;
    put64(reply, static_cast<uint64_t>(result));
    put32(reply, static_cast<uint32_t>(status));
    return reply;
}

std::optional<Reply> DecodeReply(std::span<const uint8_t> reply) {
    if (reply.size() < kReplySize) return std::nullopt;
    const uint64_t status = get(reply, 8, 4);
    if (status > static_cast<uint32_t>(ReplyStatus::kRefused)) return std::nullopt;
    return Reply{static_cast<ReplyStatus>(status), static_cast<int64_t>(get(reply, 0, 8))};
}

}  // namespace px::win
